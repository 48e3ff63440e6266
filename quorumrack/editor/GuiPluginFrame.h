#pragma once
// The place in a form where a hosted plug-in shows its own editor: the frame
// opens the editor as its child, takes the editor's size centred on its own
// place, and closes it again when another plug-in or none is set.
#include "platform/vst2/vst2.h"
#include "quorumrack/editor/GuiControl.h"

class GuiPluginFrame final : public GuiControl {
 public:
  GuiPluginFrame();
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  bool SetEffect(AEffect* effect);
  AEffect* Effect() const { return effect_; }
  bool EditorOpen() const { return editorOpen_; }

 private:
  VstIntPtr Dispatch(AEffect* e, VstInt32 opcode, void* ptr);
  void Size(WsWindowPos* wp);

  AEffect* effect_ = nullptr;
  bool editorOpen_ = false;
};
