#pragma once
// The 26 effect panels, one per effect group, on one table-driven field
// machinery: each panel is a list of fields (where it sits, which effect
// parameter it shows, the kind of text and entry, the range) and the six
// label lines the page draws around them. A few panels add a rule of their
// own (the pre-delay range that follows the type, a title naming the
// variant, the compressor's control-source menu).
#include <cstdint>

#include "glideformer/editor/GFFxContainer.h"

class CVruCtrlCharEditText;

// How a field shows and takes its value.
enum GFFxFieldKind : int {
  kFxNumber,         // decimal in arg columns
  kFxSigned,         // decimal with "+" before positive values, arg columns
  kFxRate,           // rate table text, arg blanks in front
  kFxDryWet100,      // 0..100 dry/wet text, arg blanks in front
  kFxDryWet11,       // eleven-step dry/wet, arg blanks in front; stored +1 when the range starts at 1
  kFxPhaserDryWet,   // -10..10 signed dry/wet
  kFxShape,          // -21..20 triangle or sine with offset
  kFxFreq,           // frequency table text at index value + arg
  kFxRatio,          // delay ratio 0..42
  kFxManual,         // like kFxNumber, 0 shows "MANUAL"
  kFxFootswitch,     // toggled by a press
  kFxSource,         // modulation-source menu; arg 1 right-aligned
  kFxBus,            // bus A..D menu, arg blanks in front
  kFxCompSource,     // the compressor's control-source menu
  kFxTitle,          // names the variant; never written
};

struct GFFxField {
  int row, column, columns;  // of effect slot 1; slot 2 lies nine rows lower
  int param;                 // effect parameter 0..13 (-1 for a title)
  GFFxFieldKind kind;
  int arg;
  int min, max;              // parameter values the field offers
};

struct GFFxPanelSpec {
  const char* name;        // class name, for traces
  int32_t id;              // the fields' first identifier
  const char* const* labels;  // six lines of 42 characters
  const GFFxField* fields;
  int count;
};

// The group of each effect type (-1 outside 0..55), the first type of each
// group, and the panel description of groups 1..26 (null otherwise).
int GFFxGroupOf(int type);
int GFFxFirstTypeOf(int group);
const GFFxPanelSpec* GFFxPanelSpecOf(int group);
// The six label lines of a group's panel (group 0: "NO EFFECT IS SELECTED").
const char* const* GFFxPanelLabels(int group);
// A new panel object of the group's class; a plain container outside 1..26.
CGFFxContainer* GFNewFxPanel(int group);

// Field texts by kind, for the panels and their tests. buffer holds 32.
void GFFxFieldText(const GFFxField& field, int value, char* buffer);

class CGFFxPanel : public CGFFxContainer {
 public:
  static constexpr int kMaxFields = 12;
  static constexpr uint32_t kColourWord = 0xFFFF0077u;

  explicit CGFFxPanel(const GFFxPanelSpec& spec);
  ~CGFFxPanel() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void EndEdit() override;

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  const GFFxPanelSpec& GetSpec() const { return spec_; }
  CVruCtrlCharEditText* GetField(int i) const { return i >= 0 && i < kMaxFields ? fields_[i] : nullptr; }
  // The highest value typed entry takes into field i.
  int GetTypedMax(int i) const { return i >= 0 && i < spec_.count ? typedMax_[i] : 0; }

 protected:
  bool CreateChrEdtTxt();
  // Before the fields are read (ranges that follow the type).
  virtual void BeforeRefresh() {}
  // The text of a title field.
  virtual void TitleText(char* buffer);
  // The effect type the panel's slot shows (-1 without a page).
  int ShownType() const;
  // The title of a panel shared by two neighbouring types, first and
  // first + 1; other for any other type.
  const char* VariantTitle(int first, const char* firstTitle, const char* secondTitle, const char* other) const;
  // The menu of a menu field.
  virtual CVruPopupMenu* MenuOf(const GFFxField& field);
  // Limits field i to 0..max (dragging and typing).
  void SetFieldMax(int i, int max);
  int FieldOf(CVruCtrl* ctrl) const;

  const GFFxPanelSpec& spec_;
  CVruCtrlCharEditText* fields_[kMaxFields] = {};
  int typedMax_[kMaxFields] = {};

 private:
  void Toggle(int i);
  void RunMenu(int i);
};

// Group 1: the pre-delay range follows the reverb type.
class CGFFxContainerReverbEq : public CGFFxPanel {
 public:
  CGFFxContainerReverbEq();
  int GetPreDelayOffset() const { return preDelayOffset_; }

 protected:
  void BeforeRefresh() override;

 private:
  int preDelayOffset_ = 0;
};

// Group 17: the reverb's pre-delay range follows the type.
class CGFFxContainerDelayReverb : public CGFFxPanel {
 public:
  CGFFxContainerDelayReverb();
  int GetPreDelayOffset() const { return preDelayOffset_; }

 protected:
  void BeforeRefresh() override;

 private:
  int preDelayOffset_ = 0;
};

// Groups 16, 18, 19: a title names the variant.
class CGFFxContainerChorusDelayEq : public CGFFxPanel {
 public:
  CGFFxContainerChorusDelayEq();

 protected:
  void TitleText(char* buffer) override;
};
class CGFFxContainerDelayChorus : public CGFFxPanel {
 public:
  CGFFxContainerDelayChorus();

 protected:
  void TitleText(char* buffer) override;
};
class CGFFxContainerDelayDistortion : public CGFFxPanel {
 public:
  CGFFxContainerDelayDistortion();

 protected:
  void TitleText(char* buffer) override;
};

// Group 24: its own control-source menu.
class CGFFxContainerStereoComp : public CGFFxPanel {
 public:
  CGFFxContainerStereoComp();
  ~CGFFxContainerStereoComp() override;
  bool OnCreate() override;
  bool OnDestroy() override;
  CVruPopupMenu* GetMenuSource() const { return menuSource_; }
  static void GetSourceText(int value, char* buffer);

 protected:
  CVruPopupMenu* MenuOf(const GFFxField& field) override;

 private:
  bool CreateMenuSource();
  void DestroyMenuSource();
  CVruPopupMenu* menuSource_ = nullptr;
};

// The panels that are their table alone.
#define GF_FX_PLAIN_PANEL(name)        \
  class name : public CGFFxPanel {     \
   public:                             \
    name();                            \
  };
GF_FX_PLAIN_PANEL(CGFFxContainerEarlyRef)
GF_FX_PLAIN_PANEL(CGFFxContainerGateRev)
GF_FX_PLAIN_PANEL(CGFFxContainerStDelay)
GF_FX_PLAIN_PANEL(CGFFxContainerMonoDelay)
GF_FX_PLAIN_PANEL(CGFFxContainerMultiTapDelay)
GF_FX_PLAIN_PANEL(CGFFxContainerChorusEq)
GF_FX_PLAIN_PANEL(CGFFxContainerHarmonicChorus)
GF_FX_PLAIN_PANEL(CGFFxContainerFlangerEq)
GF_FX_PLAIN_PANEL(CGFFxContainerExciterEq)
GF_FX_PLAIN_PANEL(CGFFxContainerDistortionFilterEq)
GF_FX_PLAIN_PANEL(CGFFxContainerStereoPhaser)
GF_FX_PLAIN_PANEL(CGFFxContainerRotarySpeaker)
GF_FX_PLAIN_PANEL(CGFFxContainerStereoModPanEq)
GF_FX_PLAIN_PANEL(CGFFxContainerStereoParametricEq)
GF_FX_PLAIN_PANEL(CGFFxContainerDelayPhaser)
GF_FX_PLAIN_PANEL(CGFFxContainerDelayRotarySpeaker)
GF_FX_PLAIN_PANEL(CGFFxContainerStereoPitchShifter)
GF_FX_PLAIN_PANEL(CGFFxContainerModPitchShiftDelay)
GF_FX_PLAIN_PANEL(CGFFxContainerSmallVocoder)
GF_FX_PLAIN_PANEL(CGFFxContainerSteVocDly)
#undef GF_FX_PLAIN_PANEL
