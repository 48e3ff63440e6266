#pragma once
// The editor's state and page manager. It owns the pages on the editor window
// (the background, the upper display, the lower display of the current mode,
// at most one list page and the About page), switches them on its 16 ms
// tick, keeps every piece of editor state that must outlive a page, holds the
// process-wide editor lock and bitmap cache, sends the joystick's
// controllers, relays the core's edit-buffer notifications to the pages and
// runs the file dialogs.
//
// Threads. Pages are created, ticked, drawn and deleted only on the editor's
// thread (the update thread, which also delivers the window's input), inside
// the editor lock. The core calls the edit-buffer relays on whatever thread
// changed sound data, the audio thread included: they only record the latest
// state in atomic slots, and the next tick hands it to the pages. Page
// changes are also held back while a page runs a modal menu or dialog, so a
// handler never returns into a page that was deleted meanwhile.
#include <atomic>
#include <cstdint>

#include "framework/gui/VruFileDialog.h"
#include "glideformer/editor/GFEditorTypes.h"
#include "glideformer/shell/GFEditorLink.h"

class CGFCore;
class CGFSynth;
class CVruBmp;
class CVruFile;
class CVruSemaphore;
class CVruWindow;
class CVruWindowLayer;
class CGFLayerBase;
class CGFLayerBack;
class CGFLayerUpperLcd;
class CGFLayerLowerLcd;
class CGFLayerList;
class CGFLayerAbout;

// Builds the lower page of one mode (the page is created by the editor).
using GFLowerPageCreator = CGFLayerLowerLcd* (*)();

class CGFEditorBase : public CGFEditorLink, public CVruFileDialogListener {
 public:
  static constexpr int kWidth = kGFEditorWidth;
  static constexpr int kHeight = kGFEditorHeight;
  static constexpr int kTitleSize = 32;

  // The first editor of the process creates the editor lock and loads the
  // bitmap cache; the last one frees both.
  CGFEditorBase();
  ~CGFEditorBase() override;
  CGFEditorBase(const CGFEditorBase&) = delete;
  CGFEditorBase& operator=(const CGFEditorBase&) = delete;

  // The page asking is not used; the switch happens at the next tick.
  virtual void RequestMode(CGFLayerBase* page, int mode);
  // Creates the background, upper and lower pages on GetWindow's window.
  virtual bool Initialize();
  // Removes every page from the window and deletes it.
  virtual void Uninitialize();
  virtual void BroadcastPerfNoChanged(int number);
  virtual void BroadcastPerfBankChanged(int bank);
  virtual void BroadcastEditMenuButton(int button, int value);
  virtual void OnJoystickChanged(GFJoystickValue value);
  virtual void SetBankIndex2ShowOnly(int bank) { bankShown_ = bank; }
  virtual int GetBankIndex2ShowOnly() const { return bankShown_; }
  virtual void SetEditorFlagA(uint8_t flag) { flagA_ = flag != 0; }
  virtual void SetEditorFlagB(uint8_t flag) { flagB_ = flag != 0; }
  virtual CVruWindow* GetWindow() = 0;
  // The periodic tick (editor thread, every 16 ms).
  virtual void OnIdle();
  virtual void NotifyWaveListModeChanged(int mode);
  virtual void OpenLoadBankDialog();
  virtual void OpenLoadProgramDialog();
  virtual void OpenSaveBankDialog();
  virtual void OpenSaveProgramDialog();
  virtual void OpenImportSyxDialog();
  virtual void SetWaveListMode(int mode);
  virtual int GetWaveListMode() const { return waveListMode_; }

  // File dialogs.
  void OnVruFileDialogOk(CVruFileDialog* dialog, int ok, int id) override;
  bool OnVruFileDialogBrowseFilterFSRef(CVruFileDialog* dialog, const char* path, bool isFolder,
                                        int id) override;

  // Edit-buffer relays of the core (any thread).
  void OnPerfParamModified(int bank, int number, bool modified) override;
  void OnPatchParamModified(int part, int bank, int number, bool modified) override;
  void OnWaveSeqParamModified(int bank, int number, bool modified) override;
  void OnPitchBendRangeChanged(int semitones) override;

  // Operations the pages use.
  void SetCurrentPart(int part, bool tellUpper);
  void SetCurrentOsc(int osc);
  void SetMixEnvPoint(int point) { mixEnvPoint_ = point; }
  int GetEditableOsc() const;
  bool IsWaveSeqOsc() const;
  void RequestListLayer(const GFListRequest& request);
  // Closes the list page at the next tick (its owner calls this after a choice).
  void RequestCloseListLayer() { pendingListKind_ = kGFListNone; }
  void RequestRefreshAll(bool immediate);
  // Brackets a modal loop (menu, dialog) of a page: no page changes meanwhile.
  void BeginModal() { ++modalDepth_; }
  void EndModal() { --modalDepth_; }
  bool IsModal() const { return modalDepth_ > 0; }

  // The page factory: which class shows each mode. Modes without a creator
  // show the plain lower display.
  void SetLowerPageCreator(int mode, GFLowerPageCreator creator);
  static const char* GetModeTitle(int mode);
  // Shows a message to the user (an OK box; tests record it).
  virtual void ShowMessageBox(const char* text, const char* caption);

  // Links.
  void SetCore(CGFCore* core) { core_ = core; }
  CGFCore* GetCore() const { return core_; }
  CGFSynth* GetSynth() const { return synth_; }
  static CVruBmp** GetBitmaps();
  static CVruSemaphore* EditorLock();
  static int InstanceCount();

  // Pages (null when absent).
  CGFLayerBack* GetBackPage() const { return back_; }
  CGFLayerUpperLcd* GetUpperPage() const { return upper_; }
  CGFLayerLowerLcd* GetLowerPage() const { return lower_; }
  CGFLayerList* GetListPage() const { return list_; }
  CGFLayerAbout* GetAboutPage() const { return about_; }
  const GFListRequest& GetListRequest() const { return listRequest_; }

  // Editor state that outlives the pages. The pages reach most of it through
  // the accessors of CGFLayerBase; these are its storage.
  int mode_ = kGFModeSelectPerf;
  int prevMode_ = kGFModeSelectPerf;
  int requestedMode_ = -1;
  int editMenuMode_ = kGFModeEditPerf;
  int lastPatchMode_ = kGFModeMixEnvPitch;
  int currentPart_ = 0;
  int partHighlighted_ = 7;
  int currentOsc_ = 0;
  int oscHighlighted_ = 3;
  int waveSeqCurStep_ = 0;
  int waveSeqTopStep_ = 0;
  int waveSeqValue_[2] = {0, 0};
  bool waveSeqStepMark_[256] = {};
  bool waveSeqRowMark_[4] = {};
  GFJoystickValue savedJoystick_ = 0;
  bool upperLcdFlag_ = false;
  int previewSwitch_ = 0;
  int previewSong_ = 0;
  int globalUserScale_ = 0;
  int waveSeqZoomLevel_ = 0;
  float waveSeqScrollRatio_ = 0.0f;
  float waveSeqView_[4] = {1.86f, 930.0f, 0.0f, 930.0f};
  int shownFxType_[2] = {0, 0};
  bool patchEditable_ = true;
  bool waveSeqEditable_ = true;
  bool waveSeqButton4_ = false;
  int joystickPolarity_ = 0;
  int mixEnvPoint_ = -1;
  int bankShown_ = 0;
  bool flagA_ = false;
  bool flagB_ = false;
  int pendingListKind_ = kGFListNone;
  int waveListMode_ = kGFWaveListReplace;
  bool showAbout_ = false;

 protected:
  // Sends one controller of the joystick to the synthesizer (caller holds the
  // core lock). Tests watch it.
  virtual void SendJoystickController(int controller, int value);

  CGFCore* core_ = nullptr;
  CGFSynth* synth_ = nullptr;

 private:
  bool CreateBackLayer();
  bool CreateUpperLcdLayer();
  bool CreateLowerLcdLayer(int mode);
  // Takes a page off the window and deletes it; the pointer is cleared.
  template <class Page>
  void DestroyPage(Page*& page)
  {
    DestroyPageNow(page);
    page = nullptr;
  }
  void DestroyPageNow(CVruWindowLayer* page);
  // Destroys a page above the others and has the window draw again what it
  // covered.
  template <class Page>
  void ClosePage(Page*& page);
  // A page of the window made ready: it gets the editor, create(page) puts
  // it on the window, then it sends its requests here, setup(page) gives it
  // what it shows, and it is shown, due for a refresh at the next tick.
  // Throws allocText for a null page and createText when create fails (the
  // page is deleted then).
  template <class Page, class Create, class Setup>
  Page* MakePage(Page* page, const char* allocText, const char* createText, Create create, Setup setup);
  void SwitchMode();
  void CheckAboutLayer();
  void CloseListLayer();
  bool OpenListLayer();
  void DeliverRelays();

  // File operations.
  void ProductName(char* buffer, int size);
  // A file dialog run modally on the editor's window: created, titled,
  // filled by fill, shown; each failure traced behind where, with kind
  // ("open", "save") and the dialog's class name in its text.
  template <class Fill>
  void RunFileDialog(CVruFileDialog* dialog, int id, const char* title, const char* where, const char* kind,
                     const char* className, Fill fill);
  void RunOpenDialog(int id, const char* title, const char* const* filters, int filterCount);
  void RunSaveDialog(int id, const char* title, const char* filter, const char* name);
  // LoadBank / LoadProg and SaveBank / SaveProg of the dialogs.
  void LoadFile(CVruFileDialog* dialog, bool isProgram);
  void SaveFile(CVruFileDialog* dialog, bool isProgram);
  void LoadSyx(CVruFileDialog* dialog, int choice);
  void ReportFileFailure(const char* text);
  bool ImportChoice(CVruFile* file, int choice);
  void CurrentPatchRef(int* bank, int* patch) const;

  CGFLayerBack* back_ = nullptr;
  CGFLayerUpperLcd* upper_ = nullptr;
  CGFLayerLowerLcd* lower_ = nullptr;
  CGFLayerList* list_ = nullptr;
  CGFLayerAbout* about_ = nullptr;
  GFListRequest listRequest_;
  int modalDepth_ = 0;
  GFLowerPageCreator creators_[kGFModeCount] = {};

  // Relay slots: the latest notification of each kind, packed with a valid
  // bit, until the next tick delivers it.
  std::atomic<uint32_t> perfSlot_{0};
  std::atomic<uint32_t> patchSlot_[8] = {};
  std::atomic<uint32_t> waveSeqSlot_{0};
  std::atomic<uint32_t> bendSlot_{0};
};

// Makes performance (bank, number) current. The bank the core remembers for
// the next selection is set under the core lock, as every selection reads it.
void GFSelectPerformance(CGFCore* core, int bank, int number);

// Installs the pages the editor library itself provides (the performance
// select pages, the effect edit page and the global page); products add the
// pages of other libraries.
void GFInstallEditorPages(CGFEditorBase& editor);
