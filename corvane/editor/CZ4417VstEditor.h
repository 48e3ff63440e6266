#pragma once
// The editor of a plug-in of the six-voice synthesizer's framework: the
// framework's editor window (child window, back buffer, update thread) with
// the layers of a framework plug-in on it. It switches between the views a
// product defines, ticks every layer, keeps the footer, the tool tip, the
// program list and the About layer, builds its three popup menus, runs the
// six file dialogs and the program clipboard, and receives every
// notification of the plug-in. The product supplies the window size, the
// bitmaps, the clipboard format's name and the views.
//
// Threads. Layers are created, ticked, drawn and deleted only on the
// editor's thread, which also delivers the window's input; the ticks of all
// editors of the process take turns under one editor lock. The plug-in's
// notifications arrive on whichever thread changed its state, with the
// plug-in lock held (the audio thread among them): they only record the
// latest state in lock-free slots, which the editor's thread hands to the
// layers at its next tick (or right after its own change of the plug-in).
// Nothing on the editor's thread holds the plug-in lock while layer code
// runs, so every read of plug-in state from there takes it for the read.
#include <atomic>
#include <cstdint>

#include "corvane/plugin/CZ4417EditorLink.h"
#include "framework/gui/VruFileDialog.h"
#include "framework/gui/VruVstEditor.h"

class CVruBmp;
class CVruFile;
class CVruPopupMenu;
class CVruSemaphore;
class CZ4417Vst;
class CZ4417LayerBase;
class CZ4417PanelLayer;
class CZ4417FooterLayer;
class CZ4417ToolTipLayer;
class CZ4417ProgListLayer;
class CZ4417AboutLayer;

// Request ids of the file dialogs.
enum CzFileRequest : int {
  kCzLoadBank = 0,
  kCzLoadProgram = 1,
  kCzSaveBank = 2,
  kCzSaveProgram = 3,
  kCzLoadControllerMap = 4,
  kCzSaveControllerMap = 5,
};

// Command ids of the controller list and control menus.
constexpr int kCzMenuNone = 0x1FF;
constexpr int kCzMenuController = 0x100;
constexpr int kCzMenuLearn = 0x200;

class CZ4417VstEditor : public CVruVstEditor, public CVruFileDialogListener, public CZ4417EditorLink {
 public:
  explicit CZ4417VstEditor(CZ4417Vst* plugin);
  ~CZ4417VstEditor() override;
  CZ4417VstEditor(const CZ4417VstEditor&) = delete;
  CZ4417VstEditor& operator=(const CZ4417VstEditor&) = delete;

  // The plug-in calls Initialize right after creating the editor and
  // Uninitialize before it deletes it (the window is closed first if the
  // host left it open).
  virtual bool Initialize();
  void Uninitialize() override;
  CZ4417Vst* GetPlugin() const { return plugin_; }
  virtual CVruBmp** GetBitmaps() { return nullptr; }

  // --- Notifications of the plug-in (any thread, plug-in lock held) --------
  bool IsWindowOpen() override { return windowOpen_.load(std::memory_order_acquire); }
  void SuspendUpdateThread() override { CVruVstEditor::SuspendUpdateThread(); }
  void ResumeUpdateThread() override { CVruVstEditor::ResumeUpdateThread(); }
  void SetProgram(int program, bool redraw) override;
  void OnProgramNameChanged(const char* name, bool redraw) override;
  void OnProgramWritten(int program) override;
  void OnParameterChanged(int index, float value, bool redraw) override;
  void OnGlobalParameterChanged(int row, float value, bool redraw) override;
  void OnControllerAssignChanged(int parameter, int controller) override;
  void OnModifiedChanged(bool modified) override;
  void OnTempoChanged(float bpm) override;
  void OnNoteOn(int key, int velocity) override;
  void OnNoteOff(int key) override;
  void OnControlChange(int controller, int value) override;
  void OnAllSoundOff() override { OnAllNotesOff(); }
  void OnAllNotesOff() override;
  void CancelPopupMenu(int ignored) override;
  void OnChunkLoaded(bool isPreset) override;
  void SetLayersFrozen(bool frozen) override;
  void RequestRefreshAll(bool immediate) override;

  // Hands what the notifications recorded to the layers (editor thread).
  void DeliverNotifications();

  // --- Views and layers (editor thread) --------------------------------------
  virtual bool ChangeView(int view, int ignored);
  void RequestView(int view) { wantedView_ = view; }
  int GetCurrentView() const { return currentView_; }
  int GetWantedView() const { return wantedView_; }
  void WriteToSelection();
  void OpenProgramList(int mode);
  void CloseProgramList();
  int GetProgListMode() const { return progListMode_; }
  int GetProgListPrevMode() const { return progListPrevMode_; }
  bool IsProgListWanted() const { return progListWanted_; }
  void SetAboutWanted(bool wanted) { aboutWanted_ = wanted; }
  bool IsAboutWanted() const { return aboutWanted_; }

  // The tool tip: both texts null hide it; the next tick applies the change.
  void SetToolTipText(const char* line1, const char* line2);
  void SetToolTipPosition(int x, int y);
  bool IsToolTipWanted() const { return toolTipWanted_; }
  int toolTipParameter = -1;

  // The parameter a panel's controller-assign display learns (-1 none); the
  // panel keeps it here so that a control change on any thread finds it.
  void SetLearnTarget(int parameter) { learnTarget_.store(parameter, std::memory_order_release); }
  int GetLearnTarget() const { return learnTarget_.load(std::memory_order_acquire); }

  // --- Menus -----------------------------------------------------------------
  virtual bool CreateProgramMenu();
  void DestroyProgramMenu();
  void TrackProgramMenu(int x, int y);
  bool CreateCCListMenu();
  bool CreateCtrlRButtonMenu();
  CVruPopupMenu* GetCCListMenu() const { return ccListMenu_; }
  CVruPopupMenu* GetProgramMenu() const { return programMenu_; }
  CVruPopupMenu* GetControlMenu() const { return controlMenu_; }

  // --- Clipboard and files -------------------------------------------------------
  void RegisterClipboardFormat(const char* name);
  uint32_t GetClipboardFormat() const { return clipboardFormat_; }
  bool CopyProgramToClipboard();
  bool PasteProgramFromClipboard();
  void OpenLoadControllerMapDialog();
  void OpenSaveControllerMapDialog();
  void OpenLoadBankDialog();
  void OpenSaveBankDialog();
  void OpenLoadProgramDialog();
  void OpenSaveProgramDialog();
  void OnVruFileDialogOk(CVruFileDialog* dialog, int result, int request) override;
  bool OnVruFileDialogWin32BrowseFilter(CVruFileDialog* dialog, const char* path, bool isFolder,
                                        int request) override;

  // --- Layers ------------------------------------------------------------------
  CZ4417PanelLayer* GetPanelLayer() const { return panelLayer_; }
  CZ4417FooterLayer* GetFooterLayer() const { return footerLayer_; }
  CZ4417ToolTipLayer* GetToolTipLayer() const { return toolTipLayer_; }
  CZ4417ProgListLayer* GetProgListLayer() const { return progListLayer_; }
  CZ4417AboutLayer* GetAboutLayer() const { return aboutLayer_; }
  void DestroyPanelLayer();
  bool CreateFooterLayer();
  void DestroyFooterLayer();
  bool CreateToolTipLayer(CVruBmp* font);
  void DestroyToolTipLayer();
  bool CreateProgListLayer();
  void DestroyProgListLayer();
  bool CreateAboutLayer();
  void DestroyAboutLayer();
  bool AreLayersFrozen() const { return layersFrozen_.load(std::memory_order_acquire); }

  // --- Process-wide ------------------------------------------------------------
  static int GetEditorCount();
  static CVruSemaphore* GetEditorLock();

  // --- Framework hooks -------------------------------------------------------------
  void OnUpdateTick() override;
  bool SetBusy(bool busy) override;
  bool OnCreate() override;
  void OnDestroy() override;
  bool setKnobMode(VstInt32 mode) override;
  int GetElapsedMs() const { return elapsedMs_; }

  virtual bool LoadBitmaps() = 0;
  virtual void FreeBitmaps() = 0;

 protected:
  // The panel layer of the current view (set by ChangeView).
  void SetPanelLayer(CZ4417PanelLayer* panel) { panelLayer_ = panel; }
  void SetCurrentView(int view) { currentView_ = view; }
  // The product's name ("Corvane"), for menu texts, titles and captions.
  void ProductString(char* text, int size);
  // The layers above the panel, moved to the top in their order.
  void RaiseOverlays();

 private:
  void ToolTipTick();
  void ClearNotifications();
  // File handlers of the dialogs.
  void LoadBank(CVruFileDialog* dialog);
  void LoadProg(CVruFileDialog* dialog);
  void ReportSaveFailure(const char* text);
  void SaveBank(CVruFileDialog* dialog);
  void SaveProg(CVruFileDialog* dialog);
  void LoadControllerMap(CVruFileDialog* dialog);
  void SaveControllerMap(CVruFileDialog* dialog);
  void RunOpenDialog(const char* traceName, int request, const char* what, const char* filterText);
  void RunSaveDialog(const char* traceName, int request, const char* what, const char* filterText,
                     const char* pattern, const char* proposed);

  CZ4417Vst* plugin_;
  int currentView_ = -1;
  int wantedView_ = 0;
  CZ4417PanelLayer* panelLayer_ = nullptr;
  CZ4417FooterLayer* footerLayer_ = nullptr;
  CZ4417ToolTipLayer* toolTipLayer_ = nullptr;
  bool toolTipWanted_ = false;
  bool toolTipMovePending_ = false;
  int toolTipX_ = 0;
  int toolTipY_ = 0;
  CZ4417ProgListLayer* progListLayer_ = nullptr;
  bool progListWanted_ = false;
  int progListMode_ = -1;
  int progListPrevMode_ = -1;
  CZ4417AboutLayer* aboutLayer_ = nullptr;
  bool aboutWanted_ = false;
  int elapsedMs_ = 0;
  uint32_t lastTickTime_ = 0;
  CVruPopupMenu* ccListMenu_ = nullptr;
  CVruPopupMenu* programMenu_ = nullptr;
  CVruPopupMenu* controlMenu_ = nullptr;
  uint32_t clipboardFormat_ = 0;
  bool initialized_ = false;

  // Notification slots: the latest state of each kind with a dirty bit.
  std::atomic<bool> windowOpen_{false};
  std::atomic<bool> layersFrozen_{false};
  std::atomic<uint64_t> paramDirty_[2] = {};
  std::atomic<float> paramValue_[128] = {};
  std::atomic<uint32_t> globalDirty_{0};
  std::atomic<float> globalValue_[32] = {};
  std::atomic<uint64_t> assignDirty_[2] = {};
  std::atomic<int> assignController_[128] = {};
  std::atomic<uint64_t> keyDirty_[2] = {};
  std::atomic<bool> keyDown_[128] = {};
  std::atomic<int> pendingProgram_{-1};
  std::atomic<bool> nameChanged_{false};
  std::atomic<int> pendingModified_{-1};
  std::atomic<bool> tempoChanged_{false};
  std::atomic<float> tempo_{120.0f};
  std::atomic<bool> programWritten_{false};
  std::atomic<bool> chunkLoaded_{false};
  std::atomic<bool> refreshAll_{false};
  std::atomic<bool> cancelPopup_{false};
  std::atomic<int> learnTarget_{-1};
  std::atomic<int> learnConsumed_{-1};
};

// Holds the plug-in lock for a scope (the editor's reads and changes of
// plug-in state; never around layer code).
class CzPluginLock {
 public:
  explicit CzPluginLock(CZ4417Vst* plugin);
  ~CzPluginLock();
  CzPluginLock(const CzPluginLock&) = delete;
  CzPluginLock& operator=(const CzPluginLock&) = delete;

 private:
  CZ4417Vst* plugin_;
  bool held_;
};
