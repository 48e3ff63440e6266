#pragma once
// The graph of the wave-sequence edit page: every step of the sequence on a
// time axis, as a trapezoid whose width follows its duration, whose height
// follows its level and whose sloped sides follow the crossfades into and
// out of it, with three handles per step (level, duration, crossfade). This
// object holds the graph's scale, zoom and the bookkeeping of the last draw,
// draws into a page's context (page coordinates, inside the frame at 6,116
// 475 x 112) and does the arithmetic of presses, drags, zoom and scrolling.
// It knows nothing of the synthesizer: the page hands it the steps.
#include <cstdint>

class CVruContext;
class CVruBmp;

// One step as the page reads it from the synthesizer.
struct GFSeqStep {
  int bank = 2;
  int wave = 32;
  int semi = 0;
  int fine = 0;
  int duration = 1;   // 1..500, 500 "Gate"
  int crossfade = 0;  // 0..998
  int level = 0;      // 0..99
};
constexpr int kGFMaxSeqSteps = 255;

enum GFWaveSeqDragKind : int {
  kGFDragNone = -1,
  kGFDragLevel = 0,
  kGFDragDuration = 1,
  kGFDragCrossfade = 2,
  kGFDragStep = 3,  // the step's body or number: selection only
};

// The sizes of one step (floats, page pixels): width W, height H, the half
// widths L of the crossfade into it and R of the one out of it (each less
// one; 0 for no crossfade), and L rounded.
struct GFStepShape {
  float W = 0.0f;
  float H = 0.0f;
  float L = 0.0f;
  float R = 0.0f;
  int rL = 0;
};

// What the page shows the graph with.
struct GFGraphLook {
  const bool* marks = nullptr;  // step marks, index count = the END position
  bool insertMode = false;      // the wave list is open in INSERT mode
  int selectedStep = -1;        // the synthesizer's selected step (1-based), -1 none
  CVruBmp* numberFont = nullptr;          // no selected step (cache 15)
  CVruBmp* selectedNumberFont = nullptr;  // the selected step (14)
  CVruBmp* otherNumberFont = nullptr;     // the other steps (17)
};

// The graph's scroll bar and the editor's graph scroll value, read by a draw
// and updated by it.
struct GFGraphScroll {
  int editorValue = 0;  // the editor's graph scroll value (the origin)
  int barValue = 0;     // the scroll bar's value
  int max = 0;
  int page = 475;
  int lineStep = 0;
  int pageStep = 0;
  bool valueSet = false;  // the draw gave both values a new value
  int zoomInLook = 0;     // the zoom buttons' values (1 unavailable)
  int zoomOutLook = 0;
};

// A press on the graph.
struct GFGraphHit {
  bool hit = false;
  int step = -1;
  int kind = kGFDragNone;
  int insertionPoint = 0;  // INSERT mode: the insertion point nearest the press
};

class CGFWaveSeqGraph {
 public:
  static constexpr int kBaseline = 221;
  static constexpr int kViewWidth = 475;
  static constexpr int kMinZoom = -3;
  static constexpr int kMaxZoom = 7;
  static constexpr float kDefaultA = 1.86f, kDefaultB = 930.0f, kDefaultC = 0.0f, kDefaultD = 930.0f;

  // The pixel width of a duration (or crossfade) value: w(1) = a, w(500) = b.
  float Width(int value) const;
  // The sizes of step i (the crossfade into it is step i - 1's).
  GFStepShape Shape(const GFSeqStep* steps, int i) const;

  // Draws the steps and sizes the scroll bar. context may be null: the
  // bookkeeping and scroll are then updated as by a draw.
  void Draw(CVruContext* context, const GFSeqStep* steps, int count, const GFGraphLook& look, GFGraphScroll* scroll);

  // The target of a press at (px, py) with the graph scrolled by scrollValue.
  GFGraphHit HitTest(const GFSeqStep* steps, int count, int scrollValue, int px, int py) const;

  // The value a drag of step k's handle to (x, y) gives (the drag kind's
  // parameter), already limited: level 0..99, duration 1..500, crossfade 0..998.
  int DragLevel(float y) const;
  int DragDuration(const GFSeqStep* steps, int count, int k, int scrollValue, float x) const;
  int DragCrossfade(const GFSeqStep* steps, int count, int k, int scrollValue, float x) const;

  // The scroll value (0..maximum) that brings step s into view, -1 when it is
  // in view (as the last draw left the bookkeeping). Wide arithmetic: the
  // scroll maximum times a sum of durations exceeds 32 bits at the closest zoom.
  int ScrollForStep(const GFSeqStep* steps, int count, int s) const;

  // One zoom step in (button 0) or out (1) from the editor's view values,
  // which are scaled in place; false when the zoom is at its end.
  bool Zoom(int button, float* views);
  // The scroll value relative to the maximum, kept across zooms.
  void StoreScrollRatio(int value, int maximum);

  // State, public to the page that keeps it in step with the editor.
  float a = kDefaultA, b = kDefaultB, c = kDefaultC, d = kDefaultD;
  int zoom = 0;
  float ratio = 0.0f;
  bool zoomChanged = false;
  int scrollMax = kViewWidth;
  int firstShown = 0;
  int lastShown = 1;
  int lastOfFirstPage = 0;
  int firstOfLastPage = 0;

 private:
  void UpdateScroll(int rightEnd, GFGraphScroll* scroll);
  bool NothingToScrollByBookkeeping() const;
};

// Truncation toward zero and the graph's rounding (a cut-off fraction of 0.5
// or more rounds up).
int GFTrunc(float x);
int GFRound(float x);
