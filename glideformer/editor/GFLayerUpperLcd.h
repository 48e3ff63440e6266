#pragma once
// The upper display (487 x 53 at 277,20): the title of the current page, the
// current bank, performance number and name, a modified mark and the master
// volume, and the eleven mode buttons below them. It runs the mode changes
// that belong to no lower page: the select, edit and global pages, write mode
// (storing a performance, a patch or a wave sequence into a RAM bank), file
// mode (bank load and save, SysEx import) and the demo-song preview, and it
// edits the plug-in's one host parameter, the master volume, through the
// host's automation.
#include <initializer_list>

#include "glideformer/editor/GFLayerBase.h"
#include "glideformer/editor/GFLayerList.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruCtrlCharStaticText;
class CVruPopupMenu;

enum GFModeButton : int {
  kGFButtonSelect = 0,
  kGFButtonEdit,
  kGFButtonGlobal,
  kGFButtonWrite,
  kGFButtonFile,
  kGFButtonPreview,
  kGFButtonLoadAll,
  kGFButtonSaveAll,
  kGFButtonImport,
  kGFButtonOk,
  kGFButtonCancel,
  kGFModeButtonCount,
};

// The text fields of the upper display.
enum GFUpperField : int { kGFFieldBank = 0, kGFFieldNumber, kGFFieldName, kGFFieldVolume, kGFFieldModified };

class CGFLayerUpperLcd : public CGFLayerBase, public CGFLayerListListener {
 public:
  CGFLayerUpperLcd();
  ~CGFLayerUpperLcd() override;

  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnPerfParamModified(int bank, int number, bool modified) override;
  int GetLayerWidth() override { return kGFUpperWidth; }
  int GetLayerHeight() override { return kGFUpperHeight; }
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;

  virtual void OnPerfNoChanged(int number);
  virtual void OnPerfBankChanged(int bank);
  virtual void OnEditMenuButton(int button, int value);
  virtual bool OnUpperHook(int a, int b);
  virtual void ModeButtonSelectProc(int value);
  virtual void ModeButtonEditProc(int value);
  virtual void ModeButtonGlobalProc(int value);
  virtual void ModeButtonWriteProc(int value);
  virtual void ModeButtonFileProc(int value);
  virtual void ModeButtonPreviewProc(int value);
  virtual void ModeButtonLoadAllProc(int value);
  virtual void ModeButtonSaveAllProc(int value);
  virtual void ModeButtonImportProc(int value);
  virtual void ModeButtonSaveProgramProc(int value);
  virtual void ModeButtonOkProc(int value);
  virtual void ModeButtonCancelProc(int value);

  // Controls.
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // The write lists.
  void OnLayerListBankButton(CGFLayerList* list, int bank) override;
  void OnLayerListItemPressed(CGFLayerList* list, int bank, int index) override;
  void OnLayerListFill(CGFLayerList* list, int bank) override;
  void OnLayerListClosed(CGFLayerList* list) override;

  void SetMode(int mode);
  void EnableWriteButton();

  bool IsWriteMode() const { return writeMode_; }
  CVruCtrlButton* GetModeButton(int index) const;
  CVruCtrlCharEditText* GetField(int index) const;
  CVruCtrlCharStaticText* GetTitle() const { return title_; }
  CVruPopupMenu* GetBankMenu() const { return bankMenu_; }
  CVruPopupMenu* GetPreviewMenu() const { return previewMenu_; }
  // A number typed the way the display reads it: leading blanks, a sign,
  // digits (0 when there are none), limited to minimum..maximum.
  static int ParseTyped(const char* text, int minimum, int maximum);

 protected:
  void HandleParameterSet(int part, int index, float value) override;
  void HandleProgramChanged(int program) override;
  void HandleProgramNameChanged() override;
  void HandleBankChanged(int bank) override;

 private:
  // The performance the core plays, read at once under its lock.
  struct PerfState {
    int bank = 0, number = 0;
    float volume = 0.0f;
    bool unchanged = true;
    char name[16] = {};
  };
  PerfState ReadPerfState();
  // Keeps the performance's name and shows it without its trailing blanks.
  void ShowPerfName(const char* name, bool redraw);
  bool CreateModeButtons();
  void DestroyModeButtons();
  bool CreateUpperChrEdtTxt();
  void DestroyUpperChrEdtTxt();
  bool CreateMenuUpperLcd();
  bool CreateMenuPreview();
  void ShowButton(int index, bool shown);
  void ShowButtons(std::initializer_list<int> indices, bool shown);
  void EnableProgramChanges(bool enable);
  void SetButton(int index, int value);
  void RefreshPerfFields();
  void SetStepField(int index, int step, bool redraw);
  void SetVolumeField(int step);
  void SetNumberField(int number);
  void SetBankField(int bank);
  void OnPerfNoEntered(int number);
  void TrackPreviewMenu();
  void TrackBankMenu();
  void LeaveWriteMode();
  void LeaveFileMode();
  // Opens a file dialog of the editor (open(editor)) and leaves file mode;
  // changesSound refreshes every page after it.
  template <class Open>
  void RunFileDialog(Open open, bool changesSound);
  // Leaving the performance write page: back where WRITE came from, or
  // dropped by another mode button.
  void ReturnFromPerfWrite();
  void AbandonPerfWrite();
  void ShowWriteFailure(const char* text);
  void RequestWriteList(int kind, int bank, int number, int count);
  void EnableRomBankItems(bool enable);
  void EnterWriteMode();
  void OpenPatchWriteList(int bank, int number);
  void OpenWaveSeqWriteList(int bank, int number);
  void WritePatchTo(int bank, int number);
  void WriteWaveSeqTo(int bank, int number);
  void CancelWrite(bool listClosing);
  void CurrentPatch(int* bank, int* patch);
  int FieldValue(int index) const;
  bool WaitingForList() const;

  CVruCtrlCharStaticText* title_ = nullptr;
  CVruCtrlButton* buttons_[kGFModeButtonCount] = {};
  CVruCtrlCharEditText* fields_[5] = {};
  CVruPopupMenu* bankMenu_ = nullptr;
  CVruPopupMenu* previewMenu_ = nullptr;
  int typedNumber_ = 0;
  bool writeMode_ = false;
  bool writeFromPerfEdit_ = false;
  bool targetToRam1_ = false;
  char perfName_[16] = {};
  bool listening_ = false;
};
