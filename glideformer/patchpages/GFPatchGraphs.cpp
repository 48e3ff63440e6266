#include "glideformer/patchpages/GFPatchGraphs.h"

#include <cmath>

#include "framework/gui/VruContext.h"

namespace {

constexpr uint32_t kAxisPen = 0xFF6E7CC4u;
constexpr uint32_t kFramePen = 0xFF3345A3u;
constexpr uint32_t kBlack = 0xFF000000u;

// The box of the mix-envelope and modulation graphs, which share their
// place: cleared, with its two centre axes and its frame.
static_assert(kGFMixGraphX == kGFModGraphX && kGFMixGraphY == kGFModGraphY && kGFMixGraphSize == kGFModGraphSize);
void DrawVectorPlane(CVruContext* ctx)
{
  ctx->EraseRect(kGFMixGraphX, kGFMixGraphY, kGFMixGraphSize, kGFMixGraphSize);
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(kAxisPen);
  ctx->MoveTo(372, 80);
  ctx->LineTo(475, 80);
  ctx->MoveTo(423, 29);
  ctx->LineTo(423, 132);
  ctx->SetPenColor(kFramePen);
  ctx->DrawRect(kGFMixGraphX, kGFMixGraphY, kGFMixGraphSize, kGFMixGraphSize);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
bool Within(int v, int centre, int radius) { return v >= centre - radius && v <= centre + radius; }

// A drag product as the value it stands for: formed in double precision from
// a single-precision factor and truncated toward zero. Far-off positions are
// held before the conversion, so no float reaches an int outside its range.
int Truncate(double product)
{
  if (!(product > -100000.0)) return -100000;  // NaN included
  if (product > 100000.0) return 100000;
  return static_cast<int>(product);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pitch ramp.

int GFRampStartY(int amount) { return 167 + ((127 - amount) * 64) / 254; }
int GFRampEndX(int time) { return 233 + time; }

int GFRampHitTest(int amount, int time, int x, int y, bool timeFirst)
{
  const int y0 = GFRampStartY(amount);
  const bool onAmount = x >= 230 && x <= 240 && Within(y, y0, 5);
  const bool onTime = Within(x, 235 + time, 5) && y >= 195 && y <= 205;
  if (timeFirst) {
    if (onTime) return kGFRampTime;
    if (onAmount) return kGFRampAmount;
  } else {
    if (onAmount) return kGFRampAmount;
    if (onTime) return kGFRampTime;
  }
  return kGFRampNone;
}

int GFRampAmountFromDrag(float dragY)
{
  return Clamp(Truncate((167.0 - static_cast<double>(dragY)) * 3.96875 + 127.0), -127, 127);
}

int GFRampTimeFromDrag(float dragX) { return Clamp(Truncate(static_cast<double>(dragX)) - 233, 0, 100); }

void GFDrawRampGraph(CVruContext* ctx, bool hasPatch, int amount, int time)
{
  if (!ctx) return;
  ctx->EraseRect(233, 166, 105, 69);
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(kAxisPen);
  ctx->MoveTo(235, 200);
  ctx->LineTo(335, 200);
  ctx->DrawRect(235, 168, 101, 65);
  if (!hasPatch) return;
  const int y0 = GFRampStartY(amount), xE = GFRampEndX(time);
  ctx->SetPenWidth(1.5f);
  ctx->SetPenColor(kBlack);
  ctx->MoveTo(235, y0 + 1);
  ctx->LineTo(xE + 2, 200);
  ctx->LineTo(335, 200);
  ctx->SetFillColor(kBlack);
  ctx->FillRect(233, y0 - 1, 5, 5);
  ctx->FillRect(xE, 198, 5, 5);
}

// ---------------------------------------------------------------------------
// Envelopes.

int GFEnvLevelY(int level) { return 203 - (level * 42) / 99; }
int GFEnvTimeX(int sum) { return 136 + GFEnvTimePixels(sum); }
int GFEnvTimePixels(int sum) { return (sum * 82) / 99; }

void GFEnvTimeSums(const GFEnvelopeShape& shape, int sums[5])
{
  sums[0] = 0;
  for (int k = 1; k <= 4; ++k) sums[k] = sums[k - 1] + shape.times[k - 1];
}

void GFEnvVertices(const GFEnvelopeShape& shape, GFGraphPoint v[5])
{
  int c[5];
  GFEnvTimeSums(shape, c);
  v[0] = {138, GFEnvLevelY(shape.levels[0]) + 1};
  for (int k = 1; k <= 3; ++k) v[k] = {GFEnvTimeX(c[k]) + 2, GFEnvLevelY(shape.levels[k]) + 1};
  v[4] = {GFEnvTimeX(c[4]) + 2, shape.holdsLastLevel ? GFEnvLevelY(shape.levels[4]) + 1 : 204};
}

namespace {
bool EnvHits(const GFEnvelopeShape& shape, const int c[5], int point, int x, int y)
{
  switch (point) {
    case 0:
      return x >= 133 && x <= 143 && Within(y, GFEnvLevelY(shape.levels[0]) + 1, 5);
    case 1:
      return Within(x, GFEnvTimeX(c[1]) + 1, 5) && Within(y, GFEnvLevelY(shape.levels[1]), 5);
    case 2:
    case 3:
      return Within(x, GFEnvTimeX(c[point]), 5) && Within(y, GFEnvLevelY(shape.levels[point]), 5);
    case 4:
      if (shape.holdsLastLevel) return Within(x, GFEnvTimeX(c[4]), 5) && Within(y, GFEnvLevelY(shape.levels[4]), 5);
      return Within(x, GFEnvTimeX(c[4]), 5) && y >= 198 && y <= 208;
    default:
      return false;
  }
}
}  // namespace

int GFEnvHitTest(const GFEnvelopeShape& shape, int x, int y, bool doubleClick)
{
  int c[5];
  GFEnvTimeSums(shape, c);
  for (int i = 0; i < 5; ++i) {
    const int point = doubleClick ? i : 4 - i;
    if (EnvHits(shape, c, point, x, y)) return point;
  }
  return -1;
}

bool GFEnvPointHasX(const GFEnvelopeShape&, int point) { return point >= 1 && point <= 4; }
bool GFEnvPointHasY(const GFEnvelopeShape& shape, int point)
{
  return (point >= 0 && point <= 3) || (point == 4 && shape.holdsLastLevel);
}

float GFEnvFrameX(const GFEnvelopeShape& shape, int point, int x)
{
  int c[5];
  GFEnvTimeSums(shape, c);
  switch (point) {
    case 1:
      return static_cast<float>(x);
    case 2:
      return static_cast<float>(x + 1 - GFEnvTimePixels(c[1]));
    case 3:
      return static_cast<float>(x - 1 - GFEnvTimePixels(c[2]));
    case 4:
      return static_cast<float>(x - 1 - GFEnvTimePixels(c[3]));
    default:
      return 0.0f;
  }
}

float GFEnvFrameY(int point, int y) { return static_cast<float>(point <= 1 ? y - 1 : y); }

int GFEnvValueFromGraph(bool horizontal, float coordinate)
{
  const double c = coordinate;
  const double v =
      horizontal ? (c - 136.0) * static_cast<double>(1.2073171f) : (203.0 - c) * static_cast<double>(2.357143f);
  return Clamp(Truncate(v), 0, 99);
}

int GFEnvPoint0StripWidth(const GFEnvelopeShape& shape)
{
  const int px = GFEnvTimePixels(shape.times[0]);
  return px < 2 ? 5 : px + 3;
}

void GFDrawEnvelopeGraph(CVruContext* ctx, bool hasPatch, const GFEnvelopeShape& shape)
{
  if (!ctx) return;
  ctx->EraseRect(kGFEnvGraphX, kGFEnvGraphY, kGFEnvGraphW, kGFEnvGraphH);
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(kAxisPen);
  ctx->DrawRect(138, 162, 329, 43);
  if (!hasPatch) return;
  GFGraphPoint v[5];
  GFEnvVertices(shape, v);
  ctx->SetPenWidth(1.5f);
  ctx->SetPenColor(kBlack);
  ctx->MoveTo(v[0].x, v[0].y);
  for (int k = 1; k < 5; ++k) ctx->LineTo(v[k].x, v[k].y);
  // Envelope 1 holds its last level to the right edge.
  if (shape.holdsLastLevel) ctx->LineTo(467, v[4].y);
  ctx->SetFillColor(kBlack);
  for (const GFGraphPoint& p : v) ctx->FillRect(p.x - 2, p.y - 2, 5, 5);
}

// ---------------------------------------------------------------------------
// Mix envelope.

void CalcMixFromXY(int x, int y, int structure, int* a, int* b, int* c, int* d)
{
  if (!a || !b || !c || !d) return;
  switch (structure) {
    case 0:
      *a = 100;
      *b = *c = *d = -1;
      break;
    case 1:
      *a = (255 - x) * 100 / 255;
      *c = 100 - *a;
      *b = *d = -1;
      break;
    case 2: {
      // The plane is a diamond: A at the left, B at the top, C at the right,
      // D at the bottom.
      const int s = Clamp(y - x, -128, 127) + 128;
      const int t = Clamp(x + y - 255, -128, 127) + 128;
      *d = s * t / 645;
      *c = (255 - s) * t / 645;
      *b = (255 - t) * (255 - s) / 645;
      *a = 100 - *b - *c - *d;
      break;
    }
    default:
      break;
  }
}

int GFMixPointPx(int x) { return kGFMixGraphX + x * 100 / 255; }
int GFMixPointPy(int y, int structure) { return structure == 1 ? 78 : kGFMixGraphY + y * 100 / 255; }

int HitTestCorner(int x, int y)
{
  if (x >= 361 && x <= 371 && y >= 69 && y <= 91) return 0;
  if (x >= 412 && x <= 435 && y >= 18 && y <= 28) return 1;
  if (x >= 476 && x <= 486 && y >= 69 && y <= 91) return 2;
  if (x >= 412 && x <= 435 && y >= 133 && y <= 143) return 3;
  return -1;
}

bool GFMixPointHit(int px, int py, int structure, int x, int y)
{
  if (!Within(x, px, 5)) return false;
  return structure == 1 ? (y >= 75 && y <= 85) : Within(y, py, 5);
}

void GFMixValueFromPointer(float fx, float fy, int* x, int* y)
{
  const double k = static_cast<double>(2.55f);
  if (x) *x = Clamp(Truncate((static_cast<double>(fx) - 366.0 - 6.0) * k), 0, 254);
  if (y) *y = Clamp(Truncate((static_cast<double>(fy) - 22.0 - 7.0) * k), 0, 254);
}

void GFMixCornerPosition(int corner, float* fx, float* fy)
{
  static const float kCorners[4][2] = {{372.0f, 79.0f}, {422.0f, 29.0f}, {472.0f, 79.0f}, {422.0f, 129.0f}};
  if (corner < 0 || corner > 3) return;
  if (fx) *fx = kCorners[corner][0];
  if (fy) *fy = kCorners[corner][1];
}

void GFDrawMixEnvGraph(CVruContext* ctx, int structure, const int xs[5], const int ys[5], int highlight)
{
  if (!ctx) return;
  DrawVectorPlane(ctx);
  if (structure != 1 && structure != 2) return;
  int px[5], py[5];
  for (int p = 0; p < 5; ++p) {
    px[p] = GFMixPointPx(xs[p]);
    py[p] = GFMixPointPy(ys[p], structure);
  }
  ctx->SetPenColor(kBlack);
  ctx->MoveTo(px[0] + 2, py[0] + 2);
  for (int p = 1; p < 5; ++p) ctx->LineTo(px[p] + 2, py[p] + 2);
  ctx->SetFillColor(kBlack);
  for (int p = 0; p < 5; ++p) ctx->FillRect(px[p], py[p], 5, 5);
  if (highlight < 0 || highlight > 4) return;
  const int p = highlight;
  if (p >= 1) {
    // The segment leading to the selected point turns almost white.
    ctx->SetPenColor(0xFFF4F4F4u);
    ctx->MoveTo(px[p] + 2, py[p] + 2);
    ctx->LineTo(px[p - 1] + 2, py[p - 1] + 2);
    ctx->FillRect(px[p - 1], py[p - 1], 5, 5);
  }
  ctx->FillRect(px[p], py[p], 5, 5);
  ctx->EraseRect(px[p] + 1, py[p] + 1, 3, 3);
  ctx->SetFillColor(0xFFB8B9E1u);
  ctx->FillRect(px[p] + 1, py[p] + 1, 3, 3);
  ctx->SetFillColor(kBlack);
}

// ---------------------------------------------------------------------------
// Mix-envelope modulation.

namespace {
bool ModHits(int row, int x, int y)
{
  switch (row) {
    case 0:
      return x >= 372 && x <= 476 && y >= 65 && y <= 80;
    case 1:
      return x >= 372 && x <= 476 && y >= 81 && y <= 95;
    case 2:
      return x >= 423 && x <= 441 && y >= 29 && y <= 133;
    case 3:
      return x >= 405 && x <= 422 && y >= 29 && y <= 133;
    default:
      return false;
  }
}
}  // namespace

int GFModHitTest(int structure, int x, int y, bool doubleClick)
{
  static const int kPressOrder[4] = {0, 1, 2, 3};
  static const int kDoubleOrder[4] = {2, 3, 0, 1};
  const int* order = doubleClick ? kDoubleOrder : kPressOrder;
  for (int i = 0; i < 4; ++i) {
    const int row = order[i];
    const bool usable = GFModIsXRow(row) ? (structure == 1 || structure == 2) : structure == 2;
    if (usable && ModHits(row, x, y)) return row;
  }
  return -1;
}

int GFModAmountFromGraph(int row, float coordinate)
{
  const double p = coordinate;
  const double positive = static_cast<double>(2.54f), negative = static_cast<double>(2.4901960f);
  double v;
  if (GFModIsXRow(row))
    v = p >= 423.0 ? (p - 423.0) * positive : (p - 423.0) * negative;
  else
    v = p < 80.0 ? (80.0 - p) * positive : (80.0 - p) * negative;
  return Clamp(Truncate(v), -127, 127);
}

void GFDrawModGraph(CVruContext* ctx, bool hasPatch, int structure, const int amounts[4], CVruBmp* letterFont)
{
  if (!ctx) return;
  DrawVectorPlane(ctx);
  if (hasPatch && (structure == 1 || structure == 2)) {
    // Each bar pair shows the amount's size on both sides; the side its
    // sign points to takes the stronger colour.
    static const uint32_t kFirst[4] = {0xC0050BF3u, 0xC01F41B1u, 0xE00171FCu, 0xE02C6BB9u};
    static const uint32_t kSecond[4] = {0x80050BF3u, 0x801F41B1u, 0xA00171FCu, 0xA02C6BB9u};
    auto lengths = [&](int row, float* longLen, float* shortLen) {
      const float m = static_cast<float>(amounts[row] < 0 ? -amounts[row] : amounts[row]);
      *longLen = m * 0.40157479f;
      *shortLen = m * 0.39370078f;
    };
    if (structure == 2) {
      static const float kYBarX[2] = {424.0f, 418.0f};
      for (int row = 2; row <= 3; ++row) {
        float longLen, shortLen;
        lengths(row, &longLen, &shortLen);
        const bool up = amounts[row] >= 0;
        const float x = kYBarX[row - 2];
        ctx->SetFillColor(up ? kFirst[row] : kSecond[row]);
        ctx->FillRect(x, 80.0f - shortLen, 5.0f, shortLen);
        ctx->SetFillColor(up ? kSecond[row] : kFirst[row]);
        ctx->FillRect(x, 81.0f, 5.0f, longLen);
      }
    }
    static const float kXBarY[2] = {75.0f, 81.0f};
    for (int row = 0; row <= 1; ++row) {
      float longLen, shortLen;
      lengths(row, &longLen, &shortLen);
      const bool right = amounts[row] >= 0;
      const float y = kXBarY[row];
      ctx->SetFillColor(right ? kFirst[row] : kSecond[row]);
      ctx->FillRect(424.0f, y, longLen, 5.0f);
      ctx->SetFillColor(right ? kSecond[row] : kFirst[row]);
      ctx->FillRect(423.0f - shortLen, y, shortLen, 5.0f);
    }
  }
  if (!letterFont) return;
  ctx->DrawCharString(461, 66, "X1", 2, letterFont, 0, 0);
  ctx->DrawCharString(461, 88, "X2", 2, letterFont, 0, 0);
  ctx->DrawCharString(405, 32, "Y2", 2, letterFont, 0, 0);
  ctx->DrawCharString(431, 32, "Y1", 2, letterFont, 0, 0);
}
