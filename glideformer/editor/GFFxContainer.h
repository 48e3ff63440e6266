#pragma once
// The base of the effect panels of the effect edit page: one object per
// effect slot shows and edits the parameters of the slot's effect in the six
// display rows under the slot's type field. A plain container is the panel of
// "No Effect" and of a type without a group: it has no fields.
//
// The panel, not the page, listens to its own fields. It reads and writes
// only through the synthesizer's effect-parameter operations, for the
// current performance and its own slot, and lives only until the page's next
// refresh, which builds a new panel and re-reads everything.
#include <cstdint>

#include "framework/gui/VruCtrl.h"

class CGFLayerEditFx;
class CVruPopupMenu;

// An effect frequency in Hz with its six-character text.
struct GFFxFreq {
  int hz;
  const char* text;
};

class CGFFxContainer : public CVruCtrlListener {
 public:
  static constexpr int kSlotRows = 9;
  static constexpr int kSlotPixels = 108;  // nine display rows of 12 pixels

  // The rate texts (index 0..100; 0 is "FIXED"), five characters each; the
  // effect section keeps the same rates as numbers.
  static const char* const GFFxRateTable[101];
  // The frequencies (index 0..29).
  static const GFFxFreq GFFxFreqTable[30];
  // The eleven dry/wet steps "DRY", "9/1" .. "1/9", "WET".
  static const char* const GFFxDryWet10Table[11];

  CGFFxContainer();
  ~CGFFxContainer() override;
  CGFFxContainer(const CGFFxContainer&) = delete;
  CGFFxContainer& operator=(const CGFFxContainer&) = delete;

  // Prepares the panel for slot 0 or 1 of owner: the common menus, then the
  // panel's fields (OnCreate, whose result is returned).
  bool Create(CGFLayerEditFx* owner, int effect);
  // Destroys the common menus, then the fields (OnDestroy).
  void Destroy();

  virtual bool OnCreate();
  virtual bool OnDestroy();
  virtual void OnIdle(int elapsedMs);
  // Re-reads the slot's parameters and redraws the fields.
  virtual void DoRefresh();
  // Ends typing in every field (no text is applied).
  virtual void EndEdit();
  virtual CVruPopupMenu* GetMenuCmnSrc() { return menuSrc_; }
  virtual CVruPopupMenu* GetMenuCmnABCD() { return menuABCD_; }

  int GetEffect() const { return effect_; }
  int GetYOrigin() const { return yOrigin_; }
  CGFLayerEditFx* GetOwner() const { return owner_; }

  // Text helpers: values outside their tables give "err".
  static void GetSrcText(int source, char* buffer, bool rightAligned);
  static void GetDryWet10Text(int step, char* buffer);
  static void GetFootswitchText(int value, char* buffer);
  static void GetABCDText(int value, char* buffer);
  // The rate index (-1..101; the callers clamp) of a rate in Hz.
  static int RateToIndex(double rate);
  // The index of the highest table frequency not above value (in Hz, or in
  // kHz when !inHz), within 0..29, or 9..27 when restricted.
  static int FreqToIndex(double value, bool inHz, bool restricted);
  // A typed number in the unit that the parameter's current text shows.
  int TypedFreqToIndex(double value, int param, bool restricted);

 protected:
  // The slot's parameter of the current performance (edit state), and a write.
  int FxGet(int param);
  bool FxSet(int param, int value);
  // Runs a menu at a point of the page (page coordinates); the chosen
  // position or -1.
  int TrackMenu(CVruPopupMenu* menu, int x, int y);

  CGFLayerEditFx* owner_ = nullptr;
  int effect_ = 0;
  int yOrigin_ = 0;

 private:
  bool CreateMenuCmnSrc();
  bool CreateMenuCmnABCD();

  CVruPopupMenu* menuSrc_ = nullptr;
  CVruPopupMenu* menuABCD_ = nullptr;
};
