#pragma once
// The base of every page of the editor: a layer of the editor window that
// knows the editor object, the core and its synthesizer and the shared
// bitmaps, redraws itself from the sound data through a refresh flag that the
// editor's tick honours, listens to its controls and may listen to the core,
// and reaches every piece of editor state that must outlive it.
//
// Core notifications reach a listening page on the thread that changed the
// core (the audio thread for MIDI program changes, the host's thread, or the
// editor's own). The page records them and acts on them at its next tick on
// the editor thread (the Handle... operations), so page state and controls
// are only ever touched there.
#include <atomic>
#include <cstdint>

#include "framework/core/VruVstCore.h"
#include "framework/gui/VruCtrl.h"
#include "framework/gui/VruWindowLayer.h"
#include "glideformer/editor/GFEditorTypes.h"

class CGFCore;
class CGFSynth;
class CGFEditorBase;
class CVruBmp;
class CVruWindow;
class CVruCtrlButton;
class CVruPopupMenu;
struct CVruCtrlButtonParam;

class CGFLayerBase : public CVruWindowLayer, public CVruCtrlListener, public CVruVstCoreListener {
 public:
  CGFLayerBase();
  ~CGFLayerBase() override;

  // Notifications of the editor (editor thread).
  virtual void OnPerfParamModified(int bank, int number, bool modified);
  virtual void OnPatchParamModified(int part, int bank, int number, bool modified);
  virtual void OnWaveSeqParamModified(int bank, int number, bool modified);
  virtual int GetLayerWidth() = 0;
  virtual int GetLayerHeight() = 0;
  virtual void OnIdle(int elapsedMs);
  virtual void DoRefresh();
  virtual void OnJoystickChanged(GFJoystickValue value);
  virtual void SetThingsAsProgramHasChanged(int value);
  virtual void SetBankIndex2ShowOnly(int bank);
  virtual int GetBankIndex2ShowOnly();
  virtual void SetEditorFlagA(uint8_t flag);
  virtual void SetEditorFlagB(uint8_t flag);

  // Core notifications: recorded, handled at the next tick.
  void OnVruVstCoreParameterSet(CVruVstCore* core, int part, int index, float value, int flag) override;
  void OnVruVstCoreProgramChanged(CVruVstCore* core, int program) override;
  void OnVruVstCoreRefresh(CVruVstCore* core, const void* data, int size) override;
  void OnVruVstCoreProgramNameChanged(CVruVstCore* core, const char* name) override;
  void OnVruVstCoreBankChanged(CVruVstCore* core, int bank) override;
  void OnVruVstCoreChunkLoaded(CVruVstCore* core, const void* data, int size) override;

  // Creates the layer at (x, y) with the page's size; false (traced) on failure,
  // leaving nothing in the window.
  bool Create(int x, int y, CVruWindow* window, CGFCore* core, CVruBmp** bitmaps);
  void RequestMode(int mode);
  // The per-tick step (editor only): pending notifications, refresh, OnIdle.
  void OnTimer();
  void RequestRefresh(bool immediate);
  bool IsRefreshPending() const { return refreshPending_; }
  void InvalidateArea(int x, int y, int width, int height);
  bool IsEditMode(bool current);
  bool IsPatchMode(bool current);
  void ResetWaveSeqEditState();
  void ResetSelections();
  void TrimName(char* buffer, int length);
  void PadName(char* buffer, int length);
  bool IsWaveSeqOsc();
  void NotifyPerfNoChanged(int number);
  void NotifyPerfBankChanged(int bank);
  void NotifyEditMenuButton(int button, int value);

  // Links, set by the editor.
  void SetEditor(CGFEditorBase* editor) { editor_ = editor; }
  CGFEditorBase* GetEditor() const { return editor_; }
  void SetRequestSink(CGFEditorBase* sink) { requestSink_ = sink; }
  CGFCore* GetCore() const { return core_; }
  CGFSynth* GetSynth() const { return synth_; }
  CVruBmp* Bitmap(int position) const;

  // Editor state (see CGFEditorBase).
  int GetMode();
  int GetPrevMode();
  void SetEditMenuMode(int mode);
  int GetEditMenuMode();
  void SetCurrentPart(int part, bool tellUpper);
  int GetCurrentPart();
  void SetPrevPart(int part);
  void SetCurrentOsc(int osc);
  int GetCurrentOsc();
  void SetPrevOsc(int osc);
  int GetPrevOsc();
  void SetMixEnvPoint(int point);
  int GetMixEnvPoint();
  void SetPatchEditable(bool on);
  bool IsPatchEditable();
  void SetWaveSeqEditable(bool on);
  bool IsWaveSeqEditable();
  void SetJoystickPolarity(int polarity);
  int GetJoystickPolarity();
  void SetSavedJoystick(GFJoystickValue value);
  GFJoystickValue GetSavedJoystick();
  void SetWaveSeqCurStep(int step);
  int GetWaveSeqCurStep();
  void SetWaveSeqTopStep(int step);
  int GetWaveSeqTopStep();
  void SetWaveSeqValue(int value, int index);
  int GetWaveSeqValue(int index);
  void SetWaveSeqStepMark(int step, bool on);
  bool GetWaveSeqStepMark(int step);
  void SetWaveSeqRowMark(int row, bool on);
  bool GetWaveSeqRowMark(int row);
  void SetWaveSeqButton4State(bool on);
  bool GetWaveSeqButton4State();
  void SetWaveSeqView1(float v);
  void SetWaveSeqView2(float v);
  void SetWaveSeqView3(float v);
  void SetWaveSeqView4(float v);
  float GetWaveSeqView1();
  float GetWaveSeqView2();
  float GetWaveSeqView3();
  float GetWaveSeqView4();
  void SetUpperLcdFlag(bool on);
  bool GetUpperLcdFlag();
  void SetPreviewSwitch(int on);
  int GetPreviewSwitch();
  void SetPreviewSong(int song);
  int GetPreviewSong();
  void SetGlobalUserScale(int scale);
  int GetGlobalUserScale();
  void SetShownFxType(int type, int effect);
  int GetShownFxType(int effect);

  // Test access: the control with these identifiers (null when none).
  CVruCtrl* FindCtrl(int32_t id1, int32_t id2) const;

 protected:
  // Handlers of the recorded core notifications (editor thread, at the tick).
  virtual void HandleParameterSet(int part, int index, float value);
  virtual void HandleProgramChanged(int program);
  virtual void HandleRefresh();
  virtual void HandleProgramNameChanged();
  virtual void HandleBankChanged(int bank);
  virtual void HandleChunkLoaded();
  // Hands the recorded notifications to the handlers.
  void DeliverCoreNotifications();
  // Keeps the bank shown on the core's bank.
  void SyncBankShown();
  // The core's current bank and program, read under the core lock.
  int CoreBank();
  int CoreProgram();
  // Shows a message to the user through the editor.
  void ShowMessage(const char* text, const char* caption);
  // Runs a popup menu at a point of this page: the chosen item's position, or
  // -1. The editor changes no page while it is open, so the handler that
  // opened it returns into a page that still exists.
  int TrackMenu(CVruPopupMenu* menu, int x, int y);
  // The same, answering the chosen command id (0 for none).
  int TrackMenuCommand(CVruPopupMenu* menu, int x, int y);
  // Creates a filmstrip button on this page with the page as its listener.
  CVruCtrlButton* MakeButton(const CVruCtrlButtonParam& param, int32_t id1, int32_t id2, bool shown);
  // Destroys and deletes a control of the page; null pointers are skipped.
  template <class T>
  static void DestroyCtrl(T*& ctrl)
  {
    if (!ctrl) return;
    ctrl->Destroy();
    delete ctrl;
    ctrl = nullptr;
  }

  CGFEditorBase* requestSink_ = nullptr;
  CGFEditorBase* editor_ = nullptr;
  CGFCore* core_ = nullptr;
  CGFSynth* synth_ = nullptr;
  CVruBmp** bitmaps_ = nullptr;
  bool refreshPending_ = false;
  uint32_t now_ = 0;
  uint32_t lastTick_ = 0;
  uint32_t elapsed_ = 1;

 protected:
  // The layer's own Create takes a size; pages have theirs.
  using CVruWindowLayer::Create;

 private:
  enum : uint32_t {
    kNoteParameter = 1u << 0,
    kNoteProgram = 1u << 1,
    kNoteRefresh = 1u << 2,
    kNoteName = 1u << 3,
    kNoteBank = 1u << 4,
    kNoteChunk = 1u << 5,
  };
  std::atomic<uint32_t> notes_{0};
  std::atomic<int> noteProgram_{0};
  std::atomic<int> noteBank_{0};
  std::atomic<int> noteParamIndex_{0};
  std::atomic<float> noteParamValue_{0.0f};
};
