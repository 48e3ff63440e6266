#pragma once
// The four graphs of the patch pages, apart from the pages: where their
// points lie, what a press hits, what a drag position stands for, and how they
// are drawn into a page's drawing context (page pixels of the lower display).
//
//  - the pitch ramp: a start offset gliding back to the axis, two handles;
//  - the amplifier and envelope-1 envelopes: five points over four times;
//  - the mix envelope: five X/Y points on the oscillators' vector plane;
//  - the mix-envelope modulation: four bars, two per axis.
//
// Drag positions accumulate in floats; the factors that turn them into
// values are single-precision constants and the products are formed in double
// precision, so the values at the ends of every scale are exact.

class CVruBmp;
class CVruContext;

// ---------------------------------------------------------------------------
// Pitch ramp (amount -127..127, time 0..100).

// The y of the line's start: 167 for +127, 199 for 0, 231 for -127.
int GFRampStartY(int amount);
// The x where the line reaches the axis.
int GFRampEndX(int time);
enum GFRampHandle : int { kGFRampNone = -1, kGFRampAmount = 0, kGFRampTime = 1 };
// The handle at (x, y); a press tests the amount handle first, a double click
// the time handle first.
int GFRampHitTest(int amount, int time, int x, int y, bool timeFirst);
// The amount for a drag y, and the time for a drag x, held in their ranges.
int GFRampAmountFromDrag(float dragY);
int GFRampTimeFromDrag(float dragX);
// Clears the graph area and draws axis, frame and, with a patch, the ramp.
void GFDrawRampGraph(CVruContext* ctx, bool hasPatch, int amount, int time);

// ---------------------------------------------------------------------------
// Envelopes: levels and times 0..99. The amplifier envelope falls to level 0
// at its last point; the envelope-1 envelope has a fifth level and holds it.

struct GFEnvelopeShape {
  int levels[5] = {};
  int times[4] = {};
  bool holdsLastLevel = false;  // envelope 1
};
struct GFGraphPoint {
  int x = 0;
  int y = 0;
};

// y of a level and x of a time sum (page pixels), and the pixel width of a time sum.
int GFEnvLevelY(int level);
int GFEnvTimeX(int sum);
int GFEnvTimePixels(int sum);
// The time sums C1..C4 of the shape (index 0 is 0).
void GFEnvTimeSums(const GFEnvelopeShape& shape, int sums[5]);
void GFEnvVertices(const GFEnvelopeShape& shape, GFGraphPoint vertices[5]);
// The point a press (points 4 down to 0) or a double click (0 up to 4) hits, or -1.
int GFEnvHitTest(const GFEnvelopeShape& shape, int x, int y, bool doubleClick);
// A point's drag frame: its horizontal coordinate is measured from the
// previous point, its vertical one from the page. hasX / hasY tell whether
// the point moves on that axis.
bool GFEnvPointHasX(const GFEnvelopeShape& shape, int point);
bool GFEnvPointHasY(const GFEnvelopeShape& shape, int point);
float GFEnvFrameX(const GFEnvelopeShape& shape, int point, int x);
float GFEnvFrameY(int point, int y);
// A time (horizontal) or level for a drag coordinate, held in 0..99.
int GFEnvValueFromGraph(bool horizontal, float coordinate);
// The width of the strip that a change of level 0 redraws.
int GFEnvPoint0StripWidth(const GFEnvelopeShape& shape);
void GFDrawEnvelopeGraph(CVruContext* ctx, bool hasPatch, const GFEnvelopeShape& shape);
// The graph's rectangle on the page.
constexpr int kGFEnvGraphX = 136, kGFEnvGraphY = 160, kGFEnvGraphW = 333, kGFEnvGraphH = 47;

// ---------------------------------------------------------------------------
// Mix envelope: X and Y 0..255 of five points; structure 0 1osc, 1 2osc, 2 4osc.

// The shares in percent of oscillators A..D at (x, y); -1 for an oscillator
// the structure does not sound. Any other structure writes nothing.
void CalcMixFromXY(int x, int y, int structure, int* a, int* b, int* c, int* d);
// The top-left corner of a point's square.
int GFMixPointPx(int x);
int GFMixPointPy(int y, int structure);
// The corner box (0 A left, 1 B above, 2 C right, 3 D below) at (x, y), or -1.
int HitTestCorner(int x, int y);
// Whether a press at (x, y) hits the point whose square starts at (px, py).
bool GFMixPointHit(int px, int py, int structure, int x, int y);
// The point values for a pointer position, X and Y held in 0..254.
void GFMixValueFromPointer(float fx, float fy, int* x, int* y);
// The pointer positions of the centre and the four corners.
constexpr float kGFMixCentreX = 422.0f, kGFMixCentreY = 79.0f;
void GFMixCornerPosition(int corner, float* fx, float* fy);
// Clears the graph and draws axes and frame; with a structure of 2 or 4
// oscillators the path and the points, and the selected point's highlight
// when highlight >= 0.
void GFDrawMixEnvGraph(CVruContext* ctx, int structure, const int xs[5], const int ys[5], int highlight);
constexpr int kGFMixGraphX = 372, kGFMixGraphY = 29, kGFMixGraphSize = 104;

// ---------------------------------------------------------------------------
// Mix-envelope modulation: rows 0 X1, 1 X2, 2 Y1, 3 Y2, amounts -127..127.

// The bar at (x, y) for the structure; a press tests X1, X2, Y1, Y2, a double
// click Y1, Y2, X1, X2. -1 for none.
int GFModHitTest(int structure, int x, int y, bool doubleClick);
// Whether a row is an X bar (dragged horizontally).
inline bool GFModIsXRow(int row) { return row == 0 || row == 1; }
// The amount for a drag coordinate of a bar (x for X bars, y for Y bars).
int GFModAmountFromGraph(int row, float coordinate);
// Clears the graph and draws axes, frame, the bars the structure uses (with
// a patch) and the bar letters.
void GFDrawModGraph(CVruContext* ctx, bool hasPatch, int structure, const int amounts[4], CVruBmp* letterFont);
constexpr int kGFModGraphX = 372, kGFModGraphY = 29, kGFModGraphSize = 104;
