#include "glideformer/shell/GFVst.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/fx/GFFxTables.h"
#include "paramvalues/ParamValues.h"

CGFVst::CGFVst(audioMasterCallback audioMaster, CGFCore* core) : CVruVst(audioMaster, core), gfCore_(core)
{
  // The vocoders build their parameter names from these labels; the third,
  // " Voicing", reads as empty while the plug-in is loaded.
  GFVocoderGroupLabels[2][0] = '\0';
  resampler_ = std::make_unique<CGFResampler>(&target_);
  setUniqueID(static_cast<VstInt32>(VstFourCC("QZGF")));
  setNumInputs(core->GetNumInputs());
  setNumOutputs(core->GetNumOutputs());
  canMono();
  canProcessReplacing();
  programsAreChunks();
  isSynth();
  setProgram(0);
  suspend();
  UpdateInitialDelay(false);  // the host reads it from the record once it has it
}

void CGFVst::AttachEditor(AEffEditor* editorObject, CGFEditorLink* link)
{
  setEditor(editorObject);
  // Every page of the panel exists: hosts are told there is an editor. Its
  // rectangle is the panel picture's (the editor object sets it).
  SetFlag(effFlagsHasEditor, editorObject != nullptr);
  gfCore_->SetEditor(link);
}

CGFVst::~CGFVst()
{
  // The editor goes first, then the converter; then the object leaves the
  // core's listeners and destroys the core with its synthesizer.
  delete editor;
  editor = nullptr;
  resampler_.reset();
  delete DetachCore();
}

void CGFVst::process(float** inputs, float** outputs, VstInt32 frames)
{
  ApplyPendingAndTempo();
  resampler_->process(inputs, outputs, frames);
}

void CGFVst::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
  ApplyPendingAndTempo();
  resampler_->processReplacing(inputs, outputs, frames);
}

VstInt32 CGFVst::processEvents(VstEvents* events) { return resampler_->processEvents(events); }

void CGFVst::setSampleRate(float rate)
{
  resampler_->setSampleRate(rate);
  UpdateInitialDelay(true);
}

void CGFVst::setBlockSize(VstInt32 frames) { resampler_->setBlockSize(frames); }

void CGFVst::setBlockSizeAndSampleRate(VstInt32 frames, float rate)
{
  resampler_->setSampleRate(rate);
  resampler_->setBlockSize(frames);
  UpdateInitialDelay(true);
}

VstInt32 CGFVst::FixedDelayFrames(float rate)
{
  constexpr double kCoreFrames = CGFResampler::kEventLead - 0.5 + (CGFVoiceEngine::kStartDelay - 1) -
                                 CGFResampler::kFilterCentre;
  if (!(rate > 0.0f) || !std::isfinite(rate)) return 0;
  return static_cast<VstInt32>(std::lround(kCoreFrames * rate / CGFResampler::kCoreRate));
}

void CGFVst::UpdateInitialDelay(bool tellHost)
{
  const VstInt32 frames = FixedDelayFrames(resampler_->GetSampleRate());
  if (frames == cEffect.initialDelay) return;
  setInitialDelay(frames);
  if (tellHost) ioChanged();
}

void CGFVst::ApplyPendingAndTempo()
{
  if (outputsPending_.exchange(false, std::memory_order_acq_rel))
    resampler_->SetChannelCount(output34_.load(std::memory_order_acquire) ? 4 : 2);

  const VstTimeInfo* info = getTimeInfo(kVstTempoValid | kVstTransportChanged);
  if (!info || !(info->flags & kVstTempoValid)) return;
  float tempo = static_cast<float>(info->tempo);
  if (!std::isfinite(tempo)) return;
  if (tempo < GetTempoMin()) tempo = GetTempoMin();
  if (tempo > GetTempoMax()) tempo = GetTempoMax();
  // Passed on in every block: the song player falls back to its own tempo
  // whenever it restarts, and the host's tempo brings it back. Every host
  // tempo passes, 104.5 BPM included.
  gfCore_->GetSynth()->SetTempo(tempo);
  gfCore_->SetSongTempo(tempo);
}

bool CGFVst::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
  if (index < 0 || index > 3 || !properties) return false;
  std::strcpy(properties->label, index < 2 ? "GF Main" : "GF Sub");
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

VstInt32 CGFVst::canDo(char* text) { return GFCanDo(text); }

void CGFVst::OnVruVstCoreParameterChanged(CVruVstCore*, int, int index, float value, int)
{
  setParameterAutomated(index, value);
}

void CGFVst::SetOutputsPending(bool on)
{
  output34_.store(on, std::memory_order_release);
  outputsPending_.store(true, std::memory_order_release);
}
