// A small plug-in with a framework editor, loaded by the offline host in the
// editor command test: a swatch that changes colour when clicked, takes
// typing after a right click, and saves a swatch file after a middle click
// (named NAME.swatch where the chosen name has no such end, as products add
// their extension).
#include <cstdio>
#include <string>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruFileDialog.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruVstEditor.h"
#include "framework/gui/VruWindowLayer.h"
#include "platform/vst2/audioeffectx.h"

namespace {

class Swatch : public CVruWindowLayer, public PlatEventSink {
 public:
  ~Swatch() override { delete input_; }
  bool OnCreate() override { return Fill(0xFF2040C0u), true; }
  void Fill(uint32_t colour)
  {
    CVruBmp* bmp = GetOffscreenContext()->GetBitmap();
    for (int i = 0; i < bmp->GetWidth() * bmp->GetHeight(); ++i) bmp->GetPixels()[i] = colour;
    UpdateAll(false);  // shown by the next tick's flush
  }
  bool OnVruMouseLButtonDown(CVruMouse*, int, int, unsigned) override { return Fill(0xFFE0A020u), true; }
  bool OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned) override { return true; }
  bool OnVruMouseRButtonDown(CVruMouse*, int, int, unsigned) override
  {
    if (!input_) input_ = PlatCreateInputWindow(GetWindow()->GetNativeWindow(), this);
    CVruKey::SetFocus(this, input_);
    return true;
  }
  bool OnVruMouseMButtonDown(CVruMouse*, int, int, unsigned) override
  {
    struct Saver : CVruFileDialogListener {
      void OnVruFileDialogOk(CVruFileDialog* d, int, int) override
      {
        char chosen[4096] = {};
        d->GetFilePath(chosen, sizeof chosen - 1);
        std::string path = chosen;
        const std::string end = ".swatch";
        if (path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0) path += end;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
          std::fputs("swatch\n", f);
          std::fclose(f);
        }
      }
    } saver;
    CVruSaveFileDialog dialog;
    dialog.Init(GetWindow(), &saver, 1);
    dialog.AddFilter("Swatch (*.swatch)", "*.swatch");
    dialog.GetOneFile();
    return true;
  }
  bool OnVruKeyChar(CVruKey*, uintptr_t code, intptr_t) override
  {
    if (code == 'g') Fill(0xFF20C040u);
    return true;
  }
  bool OnDestroy() override
  {
    CVruKey::ForgetListener(this);
    return true;
  }
  // The typing window's events.
  void OnPlatChar(int code, unsigned) override
  {
    if (CVruKey* key = CVruKey::GetInstance()) key->OnKeyChar(static_cast<uintptr_t>(code), 0);
  }

 private:
  PlatNativeWindow* input_ = nullptr;
};

class SwatchEditor : public CVruVstEditor {
 public:
  explicit SwatchEditor(AudioEffect* effect) : CVruVstEditor(effect) { SetEditorRect(0, 0, 96, 64); }
  ~SwatchEditor() override { close(); }
  bool OnCreate() override
  {
    if (!CVruVstEditor::OnCreate()) return false;
    swatch_ = new Swatch();
    if (!swatch_->Create(16, 16, 32, 32, this)) return false;
    swatch_->Show(true);
    return true;
  }
  void OnDestroy() override
  {
    if (swatch_) {
      swatch_->Destroy();
      delete swatch_;
      swatch_ = nullptr;
    }
    CVruVstEditor::OnDestroy();
  }
  void OnUpdateTick() override { FlushDirtyRect(); }

 private:
  Swatch* swatch_ = nullptr;
};

class SwatchEffect : public AudioEffectX {
 public:
  explicit SwatchEffect(audioMasterCallback master) : AudioEffectX(master, 1, 0)
  {
    setUniqueID(static_cast<VstInt32>(0x515A4754));  // 'QZGT'
    setNumInputs(0);
    setNumOutputs(2);
    setEditor(new SwatchEditor(this));
  }
};

AEffect* CreateSwatch(audioMasterCallback master) { return (new SwatchEffect(master))->getAeffect(); }

}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateSwatch)
