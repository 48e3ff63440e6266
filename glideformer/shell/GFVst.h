#pragma once
// The plug-in's VST object: the framework's adapter with a sample-rate
// converter between the host and the 31,250 Hz core, host-tempo following,
// four outputs and the plug-in's capability answers.
#include <atomic>
#include <memory>

#include "framework/core/VruVst.h"
#include "glideformer/shell/GFResampler.h"

class CGFCore;
class CGFEditorLink;

class CGFVst : public CVruVst {
 public:
  CGFVst(audioMasterCallback audioMaster, CGFCore* core);
  ~CGFVst() override;

  // Gives the object its editor (owned from now on, deleted first on
  // destruction) and the core the editor's notification link.
  void AttachEditor(AEffEditor* editorObject, CGFEditorLink* link);

  bool IsValid() const { return resampler_ && resampler_->IsValid(); }

  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  VstInt32 processEvents(VstEvents* events) override;
  void setSampleRate(float rate) override;
  void setBlockSize(VstInt32 frames) override;
  void setBlockSizeAndSampleRate(VstInt32 frames, float rate) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  VstInt32 canDo(char* text) override;

  virtual float GetTempoMin() { return 20.0f; }
  virtual float GetTempoMax() { return 400.0f; }

  void OnVruVstCoreParameterChanged(CVruVstCore* core, int part, int index, float value, int flag) override;

  // The Output 3/4 setting changed or was loaded; applied at the next block.
  void SetOutputsPending(bool on);

  CGFResampler* GetResampler() { return resampler_.get(); }

  // How long after its host frame a note sounds, in host frames at `rate`:
  // the converter schedules it kEventLead core frames ahead (half a frame
  // less on average, as its host frame falls between two core frames), the
  // voice waits for its start, and the output lags the input by the filter's
  // centre. The same at every block size, so hosts can line the track up.
  static VstInt32 FixedDelayFrames(float rate);

 private:
  // The converter drives the core through the adapter's plain forwarding,
  // never through this object's overrides (which lead into the converter).
  class Target : public CGFResamplerTarget {
   public:
    explicit Target(CGFVst* vst) : vst_(vst) {}
    void process(float** in, float** out, VstInt32 n) override { vst_->CVruVst::process(in, out, n); }
    void processReplacing(float** in, float** out, VstInt32 n) override { vst_->CVruVst::processReplacing(in, out, n); }
    VstInt32 processEvents(VstEvents* e) override { return vst_->CVruVst::processEvents(e); }
    void setSampleRate(float r) override { vst_->CVruVst::setSampleRate(r); }
    void setBlockSize(VstInt32 n) override { vst_->CVruVst::setBlockSize(n); }
   private:
    CGFVst* vst_;
  };

  void ApplyPendingAndTempo();
  // The host's rate changed: the delay it is told follows, and a host that
  // was told one already hears that it changed.
  void UpdateInitialDelay(bool tellHost);

  CGFCore* gfCore_;
  Target target_{this};
  std::unique_ptr<CGFResampler> resampler_;
  std::atomic<bool> outputsPending_{false};
  std::atomic<bool> output34_{false};
};
