#pragma once
// The patch page: the common part of the fourteen patch edit pages of the
// lower display. It shows the patch that the current part plays: a header
// (part, patch bank, number and name, oscillator structure, hard sync and the
// patch's modified mark), four oscillator rows A to D (speaker switch,
// letter, wave bank, wave number, wave-sequence mark, wave name,
// wave-sequence modified mark, level), the MIXENV and MIXENVMOD buttons,
// the seven tab buttons and the List button. One row is current; every tab
// body (the panels derived from this class) edits that oscillator. The page
// owns the wave list it opens for the current oscillator.
//
// The class is never created alone: the panels derive from it, and the
// editor creates the pages that join a panel with the mix-envelope or the
// modulation editor. In every event handler a panel asks this class first
// for controls that are not its own.
#include <cstdint>

#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFLayerEditBase.h"
#include "glideformer/editor/GFLayerList.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruCtrlSwitch;
class CVruPopupMenu;

// The tab buttons, in order.
enum GFPatchTab : int {
  kGFTabPitch = 0,
  kGFTabFilter = 1,
  kGFTabAmp = 2,
  kGFTabPan = 3,
  kGFTabEnv1 = 4,
  kGFTabLfo1 = 5,
  kGFTabLfo2 = 6,
  kGFTabList = 7,
  kGFTabCount = 8,
};

// How a number field of a panel shows its value.
enum GFFieldText : int {
  kGFTextPlain = 0,     // right-aligned in the field's width
  kGFTextSigned = 1,    // "+" before positive values, right-aligned
  kGFTextSlope = 2,     // the pitch slope factor
  kGFTextRampTime = 3,  // the pitch ramp time ("  ON" at 100)
};

// The layout record of one text field of a page: position, columns, range and
// step in the field's own units, character and selected-text bitmaps (cache
// positions).
struct GFFieldLayout {
  int x, y, columns;
  int minimum, maximum, step;
  int bitmap, selectedBitmap;
};

// A number field of a panel: its layout, the oscillator parameter it edits,
// the range a typed value is held in, and how it shows its value.
struct GFParamField {
  GFFieldLayout layout;
  int param;
  int typedMin, typedMax;
  int text;  // GFFieldText
  int width;
};

class CGFLayerEditPatch : public CGFLayerEditBase, public CGFLayerListListener {
 public:
  static constexpr int32_t kIdMixEnvButton = GFFourCC("mevb");
  static constexpr int32_t kIdTabButton = GFFourCC("epbt");
  static constexpr int32_t kIdSpeaker = GFFourCC("swsO");
  static constexpr int32_t kIdHeader = GFFourCC("tpap");
  static constexpr int32_t kIdLetter = GFFourCC("tpao");
  static constexpr int32_t kIdWaveBank = GFFourCC("tpab");
  static constexpr int32_t kIdWaveNumber = GFFourCC("tpan");
  static constexpr int32_t kIdWaveSeqMark = GFFourCC("tpaa");
  static constexpr int32_t kIdWaveName = GFFourCC("tpaw");
  static constexpr int32_t kIdWaveSeqModified = GFFourCC("tpam");
  static constexpr int32_t kIdLevel = GFFourCC("tpal");
  // The header fields.
  enum Header : int {
    kHeaderPart = 0,
    kHeaderBank = 1,
    kHeaderNumber = 2,
    kHeaderName = 3,
    kHeaderStructure = 4,
    kHeaderHardSync = 5,
    kHeaderModified = 6,
    kHeaderCount = 7,
  };
  // The columns of an oscillator row.
  enum Column : int {
    kColLetter = 0,
    kColBank,
    kColNumber,
    kColWaveSeqMark,
    kColName,
    kColWaveSeqModified,
    kColLevel,
    kColumnCount,
  };
  static constexpr int kRowCount = 4;
  static constexpr uint32_t kHighlightColour = 0xFF3345A3u;

  CGFLayerEditPatch();
  ~CGFLayerEditPatch() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnPatchParamModified(int part, int bank, int number, bool modified) override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void EndTypingBeforeLeaving() override;
  void OnEditMenuPerform(int value) override;
  void OnEditMenuEffects(int value) override;
  void OnEditMenuWaveSeq(int value) override;
  // The buttons of the page; empty here, the fourteen pages give them their
  // meaning. OnTabList opens and closes the wave list.
  virtual void OnMixEnvButton(int value);
  virtual void OnMixEnvModButton(int value);
  virtual void OnTabPitch(int value);
  virtual void OnTabFilter(int value);
  virtual void OnTabAmp(int value);
  virtual void OnTabPan(int value);
  virtual void OnTabEnv1(int value);
  virtual void OnTabLfo1(int value);
  virtual void OnTabLfo2(int value);
  virtual void OnTabList(int value);
  // Where the seven tab slots lead: nothing here; each page's family decides.
  virtual void OnTabButton(int tab, int value);

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // The wave list's reports.
  void OnLayerListBankButton(CGFLayerList* list, int bank) override;
  void OnLayerListItemPressed(CGFLayerList* list, int bank, int index) override;
  void OnLayerListItemReleased(CGFLayerList* list, int bank, int index) override;
  void OnLayerListClose(CGFLayerList* list) override;
  void OnLayerListButton(CGFLayerList* list, int button, int bank, int index) override;
  void OnLayerListFill(CGFLayerList* list, int bank) override;
  void OnLayerListOpened(CGFLayerList* list) override;
  void OnLayerListClosed(CGFLayerList* list) override;

  // Operations of the panels and pages.
  void SetEditPatchButtonValue(int tab, int value, bool redraw);
  void SetMixEnvButtonValue(int button, int value, bool redraw);
  // Ends typing in the header fields and the typed fields of the rows.
  void EndEditAll();
  // Ends typing in every text field of the page.
  void EndAllTextEdits();
  // Makes osc the current row; the page is refreshed at the next tick.
  void OnSelectOsc(int osc, bool noRefresh);
  void GetOscWave(int osc, int* bank, int* number);
  void SetOscWave(int osc, int bank, int number);
  bool IsOscWaveSeq(int osc);
  // Keeps an open wave list in step with the current oscillator.
  void UpdateWaveList(int ignored, int buttonValue);

  // State read by the panels, the pages and the tests.
  int GetCurOsc() const { return m_iCurOsc; }
  int GetStructure() const { return m_iStructure; }
  bool IsModRowInUse(int row) const { return row >= 0 && row < 4 && m_abModRowInUse[row]; }
  bool IsOscAbsent(int osc) const { return osc >= 0 && osc < kRowCount && m_abOscAbsent[osc]; }
  bool IsNoPatch() const { return m_bNoPatch; }
  CVruCtrlButton* GetTabButton(int tab) const
  {
    return tab >= 0 && tab < kGFTabCount ? m_apEditPatchButton[tab] : nullptr;
  }
  CVruCtrlButton* GetMixEnvButton(int b) const { return b == 0 || b == 1 ? m_apMixEnvButton[b] : nullptr; }
  CVruCtrlSwitch* GetSpeakerSwitch(int osc) const
  {
    return osc >= 0 && osc < kRowCount ? m_apSwitchSpeaker[osc] : nullptr;
  }
  CVruCtrlCharEditText* GetHeaderField(int field) const
  {
    return field >= 0 && field < kHeaderCount ? m_apChrEdtTxtPatch[field] : nullptr;
  }
  CVruCtrlCharEditText* GetRowField(int column, int osc) const;
  CVruPopupMenu* GetPartMenu() const { return m_pMenuPatchPart; }

 protected:
  // The mix-envelope and modulation editors work on the page that carries them.
  friend class CGFEditPatchMixEnvBase;
  friend class CGFEditPatchMixEnvModBase;

  // The current patch: the bank and number that the current part plays
  // (number -1 when it plays none).
  struct PatchRef {
    int bank = -1;
    int number = -1;
    bool Valid() const { return number >= 0 && number < 35; }
  };
  PatchRef CurrentPatchRef();
  bool HasPatch() { return CurrentPatchRef().number != -1; }
  // Oscillator parameters of the current oscillator and patch parameters of
  // the current patch, under the core lock.
  int GetOscParam(int param);
  bool SetOscParam(int param, int value);
  int GetPatchParam(int param);
  // Several oscillator parameters of the current oscillator read at once.
  void ReadOscParams(const int* params, int count, int* values);
  bool SetPatchParam(int param, int value);

  // Runs a menu at a field's top-left corner: the chosen item, or -1.
  int TrackFieldMenu(CVruPopupMenu* menu, CVruCtrl* field);
  // Unchecks every item and checks item (when 0 or more).
  static void CheckOnly(CVruPopupMenu* menu, int item);
  // Makes the text fields of a group in index order (second id = index) and
  // adds them to the page; throws allocText or createText for the first that
  // cannot be made. Fields made before stay in their slots.
  void MakeFields(CVruCtrlCharEditText** fields, const GFFieldLayout* layout, int count, int32_t id,
                  const char* allocText, const char* createText);
  // MakeFields for a group named `group` in its failure texts ("Failed to
  // allocate ChrEdtTxt <group> instance.", "Failed to create ChrEdtTxt
  // <group>."); a failure is caught, traced with trace (a format taking
  // owner, then the message) and gives false.
  bool CreateFieldGroup(CVruCtrlCharEditText** fields, const GFFieldLayout* layout, int count, int32_t id,
                        const char* group, const char* trace, const char* owner);
  static void DestroyFields(CVruCtrlCharEditText** fields, int count);
  static void TickFields(CVruCtrlCharEditText** fields, int count, int elapsedMs);
  static void EndFields(CVruCtrlCharEditText** fields, int count);
  // Panel number fields: shown (value v x 10 and its text); a dragged value
  // written when it differs from the stored one (true then); typed text
  // written through the numeric entry.
  static void FormatParam(const GFParamField& spec, int v, char* buffer);
  static void ShowParam(CVruCtrlCharEditText* field, const GFParamField& spec, int v, bool force);
  bool DragParam(CVruCtrlCharEditText* field, const GFParamField& spec, int reported);
  void TypeParam(CVruCtrlCharEditText* field, const GFParamField& spec, const char* text);
  // A macro parameter set to -1 ("USER") and shown in its field.
  void SetMacroUser(int macroParam, CVruCtrlCharEditText* macroField);
  // The index of ctrl in a group of fields with first id `id`, or -1.
  static int FieldIndex(CVruCtrl* ctrl, int32_t id, int count);
  // Whether this page is the mouse capture target.
  bool HoldsCapture() const;
  // Sets a field's value and text; with force the field is redrawn at once
  // into the page, else it is drawn at its next tick.
  static void ShowField(CVruCtrlCharEditText* field, int value, const char* text, bool force);
  // The text of a value shown as kind in width characters.
  static void FormatField(int kind, int width, int v, char* buffer);
  // Releases the key focus when a control holds it (typing ends).
  static void ReleaseKeyFocus();

  // Program changes end typing and keep the wave list in step.
  void HandleProgramChanged(int program) override;

  int m_iCurOsc = 0;
  int m_iPrevOsc = 3;
  int m_iStructure = 0;
  bool m_abModRowInUse[4] = {};

 private:
  bool CreateMixEnvButtons();
  bool CreateEditPatchButtons();
  bool CreateSwitch();
  bool CreateChrEdtTxtPatch();
  bool CreateChrEdtTxtOsc();
  bool CreateChrEdtTxtBank();
  bool CreateChrEdtTxtNo();
  bool CreateChrEdtTxtAsterisk();
  bool CreateChrEdtTxtWavname();
  bool CreateChrEdtTxtWaveSeqmodify();
  bool CreateChrEdtTxtLev();
  bool CreateMenuPatchPart();
  void DestroyControls();
  bool CreateRowFields(CVruCtrlCharEditText** fields, int column, int32_t id, const char* trace, const char* allocText,
                       const char* createText);
  // Makes a button (second id 0, index kept in its index field); throws
  // allocText or createText.
  CVruCtrlButton* NewButton(int x, int y, int bitmap, int count, int32_t id, int index, const char* allocText,
                            const char* createText);
  void DrawLabels();
  void UpdateAbsentOscs();
  void UpdateModRowsInUse(int patchNumber);
  void HighlightCurrentOscRow();
  void UpdateEditMenuButton(int button);
  void UpdateOscWaveFields(int osc);
  void RefreshAfterPatchChange();
  void OnSwitchSpeaker(int osc, unsigned flags);
  void SetOscBankRom11(int osc);
  void SetOscWaveSeq31(int osc);
  // Which row a control of the rows belongs to, and its column; false for others.
  bool RowOf(CVruCtrl* ctrl, int* column, int* osc) const;
  void OnPartMenu(CVruCtrl* field);
  void OnPatchBankMenu(CVruCtrl* field);
  void OnWaveBankMenu(CVruCtrl* field, int osc);
  void StepStructure();
  void ToggleHardSync();
  void WritePatchNumber(int value);
  void WritePatchName(const char* text);
  // The wave list page when it is ours and open.
  CGFLayerList* OwnWaveList();
  void CloseWaveList();
  void FillWaveList(CGFLayerList* list, int bank);

  CVruCtrlButton* m_apMixEnvButton[2] = {};
  CVruCtrlButton* m_apEditPatchButton[kGFTabCount] = {};
  CVruCtrlSwitch* m_apSwitchSpeaker[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtPatch[kHeaderCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtOsc[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtBank[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtNo[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtAsterisk[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtWavname[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtWaveSeqmodify[kRowCount] = {};
  CVruCtrlCharEditText* m_apChrEdtTxtLev[kRowCount] = {};
  CVruPopupMenu* m_pMenuPatchPart = nullptr;
  bool m_bRefreshPending = true;
  bool m_bNoPatch = false;
  bool m_abOscAbsent[kRowCount] = {};
};
