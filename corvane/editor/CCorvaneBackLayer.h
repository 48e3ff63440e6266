#pragma once
// What the two sound panels (main and edit) share: the rows that tie each
// control to its parameter, tool-tip anchor and flags, the controller-assign
// displays with the learn state, and the tempo-sync state that decides which
// parameter the speed knobs edit.
#include <cstdint>
#include <new>

#include "corvane/editor/CZ4417LayerBase.h"
#include "platform/vst2/vst2.h"

class CCorvaneVst;
class CZ4417CtrlCCDisplay;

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

class CCorvaneBackLayer : public CZ4417PanelLayer {
 public:
  CCorvaneBackLayer(CZ4417CtrlCCDisplay** displays, int count);

  virtual int GetLearnDisplayParameter(int display) = 0;
  virtual int GetLearnDisplayCount() = 0;
  virtual void SetLearnDisplayText(int display, const char* text);

  void ShowControllerAssign() override;
  void HideControllerAssign() override;
  void SetLearnParameter(int parameter) override;
  int GetLearnParameter() override;
  void OnControlChange(int controller, int value) override;
  void OnControllerAssignChanged(int parameter, int controller) override;
  // Over the layer where no control lies: the arrow, no tool tip.
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  int GetLearnIndex() const { return learnIndex_; }
  CZ4417CtrlCCDisplay* GetDisplay(int i) const { return i >= 0 && i < displayCount_ ? displays_[i] : nullptr; }
  bool IsArpSync() const { return arpSync_; }
  bool IsMgSync() const { return mgSync_; }

 protected:
  // How a parameter's notification moves its control: a knob by the knob's
  // range, a stepped control by GFNormalToStep or GFNormalToIndex of its
  // steps, a switch on or off.
  enum class Rule : uint8_t { kNone, kKnob, kStep, kIndex, kOnOff };
  void Follow(int parameter, CVruCtrl* ctrl, Rule rule, int steps = 0);
  // The parameter's control takes the value by its rule; false for a
  // parameter without one.
  bool ApplyFollow(int parameter, float value, bool redraw);
  // A knob set from a value 0..1 over its range.
  static void SetKnob(CVruCtrl* knob, float value, bool redraw);
  // A tempo-sync switch moved: the speed knob shows the parameter it edits
  // now, and a tool tip naming the other one names this one.
  void FollowSync(bool on, CVruCtrl* knob, int syncedParameter, int freeParameter, bool redraw);
  // The three KEY ASSIGN buttons: exactly the one of step k lit.
  static void FollowKeyAssign(CVruCtrl* const* buttons, int k, bool redraw);
  // The tool tip follows a parameter it shows.
  void RefreshToolTip(int parameter);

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

  CCorvaneVst* Corvane() const;
  // Every display's text from the controller map.
  void RefreshDisplayTexts();
  // The cursor, anchor and parameter of a hover, applied.
  void Hover(int cursor, int x, int y, int parameter);
  // A display at (x, y) for the controls' layer, its background from the
  // panel background at (bgX, bgY); throws the panel's messages.
  CZ4417CtrlCCDisplay* MakeDisplay(int index, int x, int y, int bgX, int bgY, int backgroundIndex);
  void DestroyDisplays();
  // The tempo-sync switches as the notifications left them.
  void NoteSync(int index, float value);

  CZ4417CtrlCCDisplay** displays_;
  int displayCount_;
  int learnIndex_ = -1;
  bool arpSync_ = false;
  bool mgSync_ = false;

 private:
  struct FollowEntry {
    CVruCtrl* ctrl = nullptr;
    Rule rule = Rule::kNone;
    int steps = 0;
  };
  FollowEntry follow_[96];
};

// Panel parameter numbers the panels treat specially.
namespace czparam {
constexpr int kVolume = 0;
constexpr int kArpeggio = 13;
constexpr int kArpSpeed = 14;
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
