#pragma once
// The base of every lower-display page that edits sound data (performance,
// patch, effect and wave-sequence edit pages): the row of five edit-menu
// buttons through which the user moves between them, a bank popup menu for
// the pages' bank fields, numeric entry of typed text into part, oscillator,
// patch and wave-sequence parameters, and text helpers.
//
// The control notifications (presses, typed text) run on the window thread
// and write through the synthesizer's set operations under the core lock;
// page changes they ask for are single requests the editor's next tick
// carries out.
#include "glideformer/editor/GFLayerLowerLcd.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruPopupMenu;

// The five edit-menu buttons and their values.
enum GFEditMenuButton : int {
  kGFEditMenuPerform = 0,
  kGFEditMenuPatch = 1,
  kGFEditMenuEffects = 2,
  kGFEditMenuWaveSeq = 3,
  kGFEditMenuBack = 4,
  kGFEditMenuCount = 5,
};
enum GFEditMenuValue : int {
  kGFEditMenuAvailable = 0,
  kGFEditMenuCurrent = 1,
  kGFEditMenuUnavailable = 2,
};

class CGFLayerEditBase : public CGFLayerLowerLcd {
 public:
  static constexpr int32_t kIdEditMenuButton = 0x656D6274;  // 'embt'

  CGFLayerEditBase();
  ~CGFLayerEditBase() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnEditMenuButton(int button, int value) override;
  virtual CVruPopupMenu* GetMenuBankCmn() { return bankMenu_; }
  // Handlers of the edit-menu buttons; a page overrides those of every button
  // but its own. The value is the one the button reported.
  virtual void OnEditMenuPerform(int value);
  virtual void OnEditMenuPatch(int value);
  virtual void OnEditMenuEffects(int value);
  virtual void OnEditMenuWaveSeq(int value);
  // Ends typing in the page's fields before an edit-menu button leaves it;
  // nothing here.
  virtual void EndTypingBeforeLeaving();

  // Edit-menu buttons 0..3 go to the editor; Back only when the previous page
  // was an edit page. Derived pages that override this call it first.
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  void SetEditMenuButtonValue(int button, int value, bool redraw);
  CVruCtrlButton* GetEditMenuButton(int button) const
  {
    return button >= 0 && button < kGFEditMenuCount ? editMenuButtons_[button] : nullptr;
  }

  // Numeric entry: the typed text parsed, clamped (first to max, then to min),
  // written to the synthesizer and shown in field (value x 10, text of the
  // given width, through FormatNumberText when useFormatter).
  void EnterEditNo4Part(const char* text, int min, int max, int part, int param, CVruCtrlCharEditText* field,
                        int width, bool useFormatter);
  void EnterEditNo4Osc(const char* text, int min, int max, int osc, int param, CVruCtrlCharEditText* field,
                       int width, bool useFormatter);
  void EnterEditNo4Patch(const char* text, int min, int max, int param, CVruCtrlCharEditText* field, int width,
                         bool useFormatter);
  void EnterEditNo4WaveSeqStep(const char* text, int min, int max, int step, int param,
                               CVruCtrlCharEditText* field, int width, bool useFormatter);
  // storedOneLower: the field counts from 1, the synthesizer from 0.
  void EnterEditNo4WaveSeqParam(const char* text, int min, int max, int param, CVruCtrlCharEditText* field,
                                bool storedOneLower, int width, bool useFormatter);
  // The menu counterpart: value written to the current patch, shown with text.
  void EnterEditTxt4Patch(const char* text, int value, int param, CVruCtrlCharEditText* field);
  // Starts typing in field with its text; the selected text uses the default
  // inverse font, or the alternate one.
  void BeginEditNo(CVruCtrlCharEditText* field, bool alternate);

  // The current patch (bank and number that the current part plays) and the
  // current wave sequence (of the current oscillator of that patch); -1 when
  // there is none.
  void GetCurrentPatch(int* bank, int* number);
  void GetCurrentWaveSeq(int* bank, int* number);

  // Text helpers (never fail; values outside their tables give "err").
  static void GetBankName(int bank, char* buffer);
  static void GetModSourceName(int source, char* buffer, bool rightAligned);
  static void GetRepeatsText(int value, char* buffer);
  static void StripWaveSeqMark(char* name, int waveNumber);
  // count blanks in front of text; at most 31 characters are kept.
  static void PadLeft(char* text, int count);
  static void FormatNumberByWidth(char* buffer, int width, int value);

  // Typed text as a decimal integer: leading blanks, one optional sign, the
  // digits up to the first non-digit; 0 without digits. Reads no further than
  // the terminator, and saturates instead of overflowing.
  static int ParseTypedInt(const char* text);
  // Typed text as a decimal number: leading blanks, one optional sign, digits
  // with an optional point and exponent; 0 without digits. Always finite.
  static double ParseTypedNumber(const char* text);
  // Clamps first to at most max, then to at least min (min wins).
  static int ClampTyped(int v, int min, int max) { return v > max ? (v < min ? min : max) : (v < min ? min : v); }

 protected:
  // The page base's reactions, then a refresh of the page.
  void HandleProgramChanged(int program) override;
  void HandleBankChanged(int bank) override;
  bool CreateEditMenuButtons();
  void DestroyEditMenuButtons();
  bool CreateMenuBankCmn();
  // Shows v in a number field: value v x 10 and its text, both redrawn.
  void ShowNumber(CVruCtrlCharEditText* field, int v, int width, bool useFormatter);
  // An edit-menu button's way out: typing ends, then the mode is asked for.
  void LeaveFor(int mode);
  // The PATCH button follows whether the current part plays a patch, and so
  // does the editor's patch-editable flag.
  void UpdatePatchButton(bool hasPatch);

 private:
  // Runs write(synthesizer) under the core lock: its answer, false without a core.
  template <class Write>
  bool WriteToSynth(Write write);

  CVruCtrlButton* editMenuButtons_[kGFEditMenuCount] = {};
  CVruPopupMenu* bankMenu_ = nullptr;
};
