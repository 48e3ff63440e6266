#pragma once
// The bases of the editor's layers. CZ4417LayerBase ties a layer to the
// editor, the plug-in and the bitmap table, ticks it and refreshes it from the
// plug-in's state on request; CZ4417PanelLayer is the full-window base of the
// panels and the global page, with the parameter tool tip, the restore of a
// saved value and the controller assignment.
#include <cstdint>

#include "framework/gui/VruCtrl.h"
#include "framework/gui/VruWindowLayer.h"

class CVruBmp;
class CZ4417Vst;
class CZ4417VstEditor;

class CZ4417LayerBase : public CVruWindowLayer, public CVruCtrlListener {
 public:
  CZ4417LayerBase();
  ~CZ4417LayerBase() override;

  using CVruWindowLayer::Create;
  // Creates the layer of GetLayerWidth x GetLayerHeight at (x, y) in the
  // editor's window; false (traced) when that fails.
  virtual bool Create(int x, int y, CZ4417VstEditor* editor, CZ4417Vst* plugin, CVruBmp** bitmaps);
  virtual void OnIdle(int elapsedMs);
  // Redraws all the layer's content.
  virtual void DoRefresh();
  virtual void OnParameterChanged(int index, float value, bool redraw);
  virtual void OnGlobalParameterChanged(int row, float value, bool redraw);
  virtual void OnControllerAssignChanged(int parameter, int controller);
  virtual void SetProgram(int program, bool redraw);
  virtual void OnModifiedChanged(bool modified);
  virtual void OnProgramNameChanged(const char* name, bool redraw);
  virtual void OnTempoChanged(float bpm);
  virtual void OnReserved();
  virtual void OnNoteOn(int key, int velocity);
  virtual void OnNoteOff(int key);
  virtual void OnControlChange(int controller, int value);
  virtual void OnAllNotesOff();
  virtual void SetView(int view);
  virtual int GetLayerWidth() = 0;
  virtual int GetLayerHeight() = 0;

  // A press outside the controls ends text entry and captures the mouse.
  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;

  // The tick: a pending refresh, then OnIdle; nothing while frozen.
  void OnTimer(int elapsedMs);
  // Every parameter and global row through the notifications, then DoRefresh.
  void Refresh();
  void RequestRefresh(bool immediate);
  bool IsRefreshPending() const { return refreshPending_; }
  void SetFrozen(bool frozen) { frozen_ = frozen; }
  bool IsFrozen() const { return frozen_; }

  // A control of the layer by its identifiers (null when there is none).
  CVruCtrl* FindCtrl(int32_t id1, int32_t id2) const;
  CZ4417VstEditor* GetEditor() const { return editor_; }
  CZ4417Vst* GetPlugin() const { return plugin_; }

 protected:
  // Bitmap i of the table, null when missing.
  CVruBmp* Bitmap(int index) const;
  // Hides the tool tip when the pointer is inside the layer (inside) or
  // outside it. Nothing happens while something holds the mouse, and
  // nothing is asked while no tip is shown or named, so an editor at rest
  // does not query the pointer on every tick.
  void HideToolTipWithPointer(bool inside);

  // Reads of plug-in state, each under the plug-in lock.
  float ReadParameter(int index);
  float ReadGlobalParam(int row);
  void ReadGlobalParamDisplay(int row, char* text, int maxLen);
  void ReadParamDisplay(int index, float value, char* text);
  void ReadParameterDisplay(int index, char* text);
  int ReadControllerOfParam(int parameter);
  void ReadProgramName(int program, char* text, int maxLen, bool useEditBuffer);
  void ReadCurrentProgramName(char* text, int maxLen);

  CZ4417Vst* plugin_ = nullptr;
  CZ4417VstEditor* editor_ = nullptr;
  CVruBmp** bitmaps_ = nullptr;
  bool frozen_ = false;
  bool refreshPending_ = false;
};

class CZ4417PanelLayer : public CZ4417LayerBase {
 public:
  int GetLayerWidth() override { return 792; }
  int GetLayerHeight() override { return 452; }

  // The tool tip of a parameter (-1 hides it).
  virtual void ShowParameterToolTip(int parameter, int ignored = 0);
  virtual void MoveToolTip(int x, int y, int ignored = 0);
  virtual void ShowControllerAssign();
  virtual void HideControllerAssign();
  virtual void SetLearnParameter(int parameter);
  virtual int GetLearnParameter();

  // The control menu of a control (controller list and Learn); -1 nothing.
  void TrackControlMenu(int x, int y, int parameter);
  // Hides the tool tip when the pointer has left the layer (nothing captures).
  void HideToolTipWhenOutside();
  // Puts a parameter back to its value in the saved copy of the program.
  void RestoreParameter(int parameter);

 protected:
  // A change of a parameter as the host sees it (no lock held), followed by
  // the plug-in's notifications and the tool tip of the parameter.
  void Automate(int parameter, float value, bool toolTip = true);
  // A change through the plug-in's own setter under the plug-in lock (not
  // reported to the host).
  void SetParamLocked(int parameter, float value, bool toolTip);
  // The hand (10) or the arrow (0).
  static void SetCursorIndex(int index);
};
