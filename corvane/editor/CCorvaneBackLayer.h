#pragma once
// What the two sound panels (main and edit) share: the rows that tie each
// control to its parameter, tool-tip anchor and flags; the making of their
// knobs, select knobs, slide switches, switches, lamps and controller-assign
// displays from those rows; how each parameter's notification moves its
// control; the two lamps; the controller-assign displays with the learn
// state; Ctrl+click restore, the controller menu and the hover tool tip; and
// the tempo-sync state that decides which parameter the speed knobs edit.
// Each panel keeps its own tables, the controls only it has and what its own
// controls do when they are moved.
#include <cstdint>
#include <new>

#include "corvane/editor/CZ4417LayerBase.h"
#include "platform/vst2/vst2.h"

class CZ4417CtrlCCDisplay;
class CVruCtrlKnob;
class CVruCtrlSelectKnob;
class CVruCtrlSlideSwitch;
class CVruCtrlSwitch;
class CVruCtrlLed;

// One control's row: parameter (-1 none), tool-tip anchor, flags.
struct PanelControlInfo {
  int32_t parameter;
  int32_t tipX;
  int32_t tipY;
  uint32_t flags;
};

// Flag bytes: byte 0 (with byte 1) the right button opens the controller
// menu, byte 2 the hand cursor shows on hover.
constexpr uint32_t kCzRowMenu = 0x00000101u;
constexpr uint32_t kCzRowHand = 0x00010000u;
constexpr uint32_t kCzRowMenuHand = kCzRowMenu | kCzRowHand;

// Control kinds.
constexpr int32_t kCzKindKnob = VstFourCC("knob");
constexpr int32_t kCzKindWheel = VstFourCC("whee");
constexpr int32_t kCzKindSelectKnob = VstFourCC("selk");
constexpr int32_t kCzKindSlide = VstFourCC("slid");
constexpr int32_t kCzKindSwitchMain = VstFourCC("swtc");
constexpr int32_t kCzKindSwitchEdit = VstFourCC("swit");
constexpr int32_t kCzKindLamp = VstFourCC("led ");
constexpr int32_t kCzKindKeyboard = VstFourCC("kbd ");
constexpr int32_t kCzKindDisplay = VstFourCC("lear");
constexpr int32_t kCzKindText = VstFourCC("etxt");

// The rows of the panels' control tables: the control's top-left corner, its
// strip (an index into the editor's bitmap table) and its record words.
struct CzKnobRow {
  int x, y, bitmap, maximum;
  PanelControlInfo info;
};
struct CzSelectRow {
  int x, y, bitmap, count;
  float start, sweep;  // degrees
  PanelControlInfo info;
};
// Slide switches and switches (count = positions), lamps (count = frames).
struct CzStripRow {
  int x, y, bitmap, count;
  PanelControlInfo info;
};
// A controller-assign display: its parameter, its place and where in the
// panel background its own background comes from (its place unless given).
struct CzDisplayRow {
  constexpr CzDisplayRow(int p, int px, int py) : CzDisplayRow(p, px, py, px, py) {}
  constexpr CzDisplayRow(int p, int px, int py, int bx, int by) : parameter(p), x(px), y(py), bgX(bx), bgY(by) {}
  int parameter, x, y, bgX, bgY;
};

// How a notification of a parameter moves the control that shows it.
enum class CzFollow : uint8_t {
  kNone,
  kKnob,         // by the knob's range: GFNormalToIndex(value, maximum + 1, 0)
  kKnobFromTop,  // counted down from the top of the knob's range
  kStep,         // GFNormalToStep(value, steps, 0)
  kIndex,        // GFNormalToIndex(value, steps, 0)
  kOnOff,        // 1 from 0.5 up, else 0
  kText,         // the parameter's display text
  kCount,        // a count 1..steps: value count x 100, text " <display> "
};

// What a hover over one kind of control shows: the cursor, and the tool tip
// at the row's anchor moved by (dx, dy).
enum class CzHoverCursor : uint8_t {
  kHand,
  kHandOrParameter,  // the hand when the row has the hand flag or a parameter
  kHandFlag,         // the hand when the row has the hand flag
  kArrow,
};
enum class CzHoverTip : uint8_t {
  kEdited,     // the parameter the control edits now (the speed knobs follow the sync switches)
  kRow,        // the row's parameter
  kNoneAtRow,  // none, the anchor still moved to the row's
  kNone,       // none, the anchor at the window's origin
};
struct CzHoverRule {
  int32_t kind;
  CzHoverCursor cursor;
  CzHoverTip tip;
  int dx, dy;
};

// What sets one panel apart, besides its tables.
struct CzPanelLook {
  const char* name;  // the class, as the traces name it
  int background;    // the panel background's index in the bitmap table
  // Every control's record takes its background from the panel background.
  bool backgroundUnderControls;
  int knobFrames;
  // Word 9 of the knob and select-knob records, word 8 of the lamp records.
  int recordWord;
  int lampCursor;  // -1 keeps the default
  // Frames of the modulation-generator lamp per state of its sync switch.
  int mgLampLevels;
  // The select knobs, slide switches and KEY ASSIGN buttons follow their
  // values by kStep or kIndex.
  CzFollow steps;
  int32_t switchKind;
  const char* slideCreateError;
  const char* switchCreateError;
  const char* lampCreateError;
  const CzDisplayRow* displays;
  int displayCount;
  const CzHoverRule* hovers;
  int hoverCount;
};

class CCorvaneBackLayer : public CZ4417PanelLayer {
 public:
  static constexpr int kLamps = 2;  // the arpeggiator's, the modulation generator's

  CCorvaneBackLayer(const CzPanelLook& look, CZ4417CtrlCCDisplay** displays);

  // Builds the controls (and the menus), then shows the assignments when
  // the plug-in shows them; a failure leaves no control behind.
  bool OnCreate() override;
  bool OnDestroy() override;
  // The tool tip leaves with the pointer, the lamps follow the engine, the
  // controls tick.
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnParameterChanged(int index, float value, bool redraw) override;

  virtual int GetLearnDisplayParameter(int display);
  virtual int GetLearnDisplayCount();
  virtual void SetLearnDisplayText(int display, const char* text);

  void ShowControllerAssign() override;
  void HideControllerAssign() override;
  void SetLearnParameter(int parameter) override;
  int GetLearnParameter() override;
  void OnControlChange(int controller, int value) override;
  void OnControllerAssignChanged(int parameter, int controller) override;
  // Over the layer where no control lies: the arrow, no tool tip.
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  // Ctrl+click on a control with a row restores its parameter's saved value.
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  // The controller menu of a row with the menu flag.
  bool OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  // Cursor and tool tip by the hover rule of the control's kind.
  bool OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  int GetLearnIndex() const { return learnIndex_; }
  CZ4417CtrlCCDisplay* GetDisplay(int i) const { return i >= 0 && i < displayCount_ ? displays_[i] : nullptr; }
  CVruCtrlLed* GetLamp(int i) const { return i >= 0 && i < kLamps ? lamps_[i] : nullptr; }
  bool IsArpSync() const { return arpSync_; }
  bool IsMgSync() const { return mgSync_; }

 protected:
  // The row of a control (null for controls without one).
  virtual const PanelControlInfo* GetRow(int32_t kind, int index) const = 0;
  // Makes the panel's controls in order; throws the first failure's message.
  virtual void MakeControls() = 0;
  // Destroys and deletes every control made so far.
  virtual void DestroyControls() = 0;
  virtual bool CreateMenus() { return true; }
  virtual void DestroyMenus() {}
  // What a full refresh sets besides the displays.
  virtual void RefreshPanelState() {}

  // The parameter a control of this row edits now: the speed knobs edit the
  // times while their tempo sync is on.
  int EditedParameter(int rowParameter) const;
  // A press on an on/off button: its parameter the other way, as the host sees it.
  void Toggle(int parameter);
  // A press on KEY ASSIGN button k (0, 1, 2).
  void PressKeyAssign(int k);

  // The notifications of `parameter` move `ctrl` by `rule`.
  void Follow(int parameter, CVruCtrl* ctrl, CzFollow rule, int steps = 0);
  // The three KEY ASSIGN buttons, of which exactly the one of the step is lit.
  void FollowKeyAssign(CVruCtrl* step0, CVruCtrl* step1, CVruCtrl* step2);

  // The controls of a table, made from their rows with this panel's look and
  // following their parameters (the stepped ones by the look's rule).
  void MakeKnobs(CVruCtrlKnob** knobs, const CzKnobRow* rows, int count);
  void MakeSelectKnobs(CVruCtrlSelectKnob** knobs, const CzSelectRow* rows, int count);
  void MakeSlides(CVruCtrlSlideSwitch** slides, const CzStripRow* rows, int count);
  void MakeSwitches(CVruCtrlSwitch** switches, const CzStripRow* rows, int count);
  void MakeLamps(const CzStripRow (&rows)[kLamps]);
  void MakeDisplays();
  void DestroyDisplays();

  // Makes a control of the panel: created from its record, added to the
  // layer (shown, the panel its listener, with the cursor unless -1);
  // throws the kind's messages.
  template <class Ctrl, class Param>
  Ctrl* Make(Ctrl*& slot, const Param& param, int32_t kind, int index, const char* allocError,
             const char* createError, int cursor)
  {
    slot = new (std::nothrow) Ctrl();
    if (!slot) throw allocError;
    if (!slot->Create(&param, kind, index)) throw createError;
    AddCtrl(slot, false);
    if (cursor >= 0) slot->SetCursor(cursor);
    slot->Show(false);
    slot->SetListener(this);
    return slot;
  }
  // Destroys and deletes each existing control of an array.
  template <class Ctrl, int N>
  static void DestroyAll(Ctrl* (&ctrls)[N])
  {
    for (Ctrl*& c : ctrls) {
      if (!c) continue;
      c->Destroy();
      delete c;
      c = nullptr;
    }
  }
  // The cursor, anchor and parameter of a hover, applied.
  void Hover(int cursor, int x, int y, int parameter);
  // The panel background under a control's record, when the look asks for it.
  CVruBmp* RecordBackground() const;
  // A record at its row's place with the row's strip and, when the look asks
  // for it, the panel background at that place beneath (the framework's
  // controls call that background their overlay).
  template <class Param, class Row>
  void PlaceRecord(Param& p, const Row& r) const
  {
    if constexpr (requires { p.overlay; }) {
      p.x = p.overlayX = r.x;
      p.y = p.overlayY = r.y;
      p.overlay = RecordBackground();
    } else {
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.background = RecordBackground();
    }
    p.bitmap = Bitmap(r.bitmap);
  }

  const CzPanelLook& look_;
  int learnIndex_ = -1;
  bool arpSync_ = false;
  bool mgSync_ = false;
  CVruCtrlLed* lamps_[kLamps] = {};

 private:
  struct FollowEntry {
    CVruCtrl* ctrl = nullptr;
    CzFollow rule = CzFollow::kNone;
    int steps = 0;
  };

  bool CreateControls();
  // Every display's text from the controller map.
  void RefreshDisplayTexts();
  void UpdateLamps();
  // The speed knobs show the times only while their tempo sync is on, the
  // speeds only while it is off; every other parameter always shows.
  bool KnobShows(int parameter) const;
  // The parameter's control takes the value by its rule; false for a
  // parameter without one or one its control does not show now.
  bool ApplyFollow(int parameter, float value, bool redraw);
  // A tempo-sync switch moved: the speed knob shows the parameter it edits
  // now, and a tool tip naming the other one names this one.
  void FollowSync(bool on, CVruCtrl* knob, int syncedParameter, int freeParameter, bool redraw);
  // The tool tip follows a parameter it shows.
  void RefreshToolTip(int parameter);
  // The tempo-sync switches as the notifications left them.
  void NoteSync(int index, float value);

  CZ4417CtrlCCDisplay** displays_;
  int displayCount_;
  FollowEntry follow_[96];
  CVruCtrl* keyAssign_[3] = {};
};

// Panel parameter numbers the panels treat specially.
namespace czparam {
constexpr int kVolume = 0;
constexpr int kArpeggio = 13;
constexpr int kArpSpeed = 14;
constexpr int kArpLatch = 17;
constexpr int kMgFrequency = 20;
constexpr int kFxMode = 28;
constexpr int kFxSpeed = 29;
constexpr int kPitchBend = 30;
constexpr int kModulation = 31;
constexpr int kHold = 32;
constexpr int kKeyAssign = 33;
constexpr int kMgTempoSync = 57;
constexpr int kMgBaseNote = 58;
constexpr int kMgTimes = 59;
constexpr int kArpTempoSync = 61;
constexpr int kArpBaseNote = 62;
constexpr int kArpTimes = 63;
constexpr int kVoicesTotal = 72;
constexpr int kVoicesUnison = 73;
constexpr int kExtMod1Source = 74;
constexpr int kExtMod2Source = 75;
}  // namespace czparam
