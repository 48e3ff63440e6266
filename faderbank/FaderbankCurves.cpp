#include "faderbank/FaderbankCurves.h"

#include <cmath>
#include <cstdio>

namespace {

// dB of the fader curve's points 1..127 (point 0 is silence).
constexpr double kFaderDb[kFaderbankCurvePoints] = {
    0.0,   -72.2, -69.8, -67.4, -65.0, -62.5, -60.1, -57.6, -55.1, -52.5, -50.0, -47.5, -45.0, -42.5, -40.0, -39.0,
    -38.0, -37.0, -36.0, -35.0, -34.0, -33.0, -32.0, -31.0, -30.0, -29.1, -28.2, -27.3, -26.4, -25.5, -24.6, -23.6,
    -22.7, -21.8, -20.9, -20.0, -19.5, -19.1, -18.6, -18.2, -17.7, -17.3, -16.8, -16.4, -15.9, -15.5, -15.0, -14.5,
    -14.1, -13.6, -13.2, -12.7, -12.3, -11.8, -11.4, -10.9, -10.5, -10.0, -9.8,  -9.6,  -9.3,  -9.1,  -8.9,  -8.6,
    -8.4,  -8.2,  -8.0,  -7.7,  -7.5,  -7.3,  -7.1,  -6.8,  -6.6,  -6.4,  -6.1,  -5.9,  -5.7,  -5.5,  -5.2,  -5.0,
    -4.8,  -4.6,  -4.3,  -4.1,  -3.9,  -3.6,  -3.4,  -3.2,  -3.0,  -2.7,  -2.5,  -2.3,  -2.0,  -1.8,  -1.6,  -1.4,
    -1.1,  -0.9,  -0.7,  -0.5,  -0.2,  0.0,   0.2,   0.5,   0.7,   0.9,   1.1,   1.4,   1.6,   1.8,   2.1,   2.3,
    2.5,   2.8,   3.0,   3.2,   3.5,   3.7,   3.9,   4.2,   4.4,   4.6,   4.8,   5.1,   5.3,   5.5,   5.8,   6.0,
};

// The send curve is the fader curve 6 dB down, except at these points.
struct SendPoint {
  int point;
  double db;
};
constexpr SendPoint kSendExceptions[] = {{13, -48.6}, {30, -30.1}, {50, -19.1}, {103, -5.6}, {116, -2.6}, {119, -1.9}};

// Right gain of pan points 0..63; 1.0 from the centre on.
constexpr float kPanRight[kFaderbankPanCentre + 1] = {
    0.0000f, 0.0225f, 0.0450f, 0.0674f, 0.0899f, 0.1124f, 0.1348f, 0.1573f,
    0.1798f, 0.2023f, 0.2248f, 0.2472f, 0.2697f, 0.2922f, 0.3147f, 0.3371f,
    0.3597f, 0.3823f, 0.4049f, 0.4272f, 0.4496f, 0.4722f, 0.4946f, 0.5169f,
    0.5394f, 0.5620f, 0.5845f, 0.6069f, 0.6293f, 0.6518f, 0.6743f, 0.6967f,
    0.7119f, 0.7199f, 0.7279f, 0.7360f, 0.7443f, 0.7526f, 0.7607f, 0.7688f,
    0.7772f, 0.7859f, 0.7947f, 0.8035f, 0.8125f, 0.8216f, 0.8304f, 0.8392f,
    0.8485f, 0.8579f, 0.8676f, 0.8772f, 0.8870f, 0.8969f, 0.9065f, 0.9161f,
    0.9263f, 0.9366f, 0.9471f, 0.9576f, 0.9684f, 0.9792f, 0.9896f, 1.0000f,
};

float GainOfDb(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

FaderbankCurves BuildCurves()
{
  FaderbankCurves c{};
  for (int i = 1; i < kFaderbankCurvePoints; ++i) {
    c.fader[i] = GainOfDb(FaderbankFaderPointDb(i));
    c.send[i] = GainOfDb(FaderbankSendPointDb(i));
  }
  c.fader[0] = 0.0f;
  c.send[0] = 0.0f;
  for (int i = 0; i < kFaderbankPanPoints; ++i) c.panRight[i] = i <= kFaderbankPanCentre ? kPanRight[i] : 1.0f;
  for (int i = 0; i < kFaderbankPanPoints; ++i) c.panLeft[i] = c.panRight[kFaderbankPanPoints - 1 - i];
  return c;
}

}  // namespace

double FaderbankFaderPointDb(int point)
{
  return point > 0 && point < kFaderbankCurvePoints ? kFaderDb[point] : 0.0;
}

double FaderbankSendPointDb(int point)
{
  if (point <= 0 || point >= kFaderbankCurvePoints) return 0.0;
  for (const SendPoint& e : kSendExceptions)
    if (e.point == point) return e.db;
  return kFaderDb[point] - 6.0;
}

const FaderbankCurves& FaderbankGetCurves()
{
  static const FaderbankCurves curves = BuildCurves();
  return curves;
}

void FormatDb(double db, char* text, std::size_t size)
{
  if (!text || size == 0) return;
  if (!(db > -99.95)) {  // also NaN
    std::snprintf(text, size, "-oo");
    return;
  }
  const bool negative = db < 0.0;
  // Levels stay far below this; the limit only keeps the integer conversion defined.
  const double magnitude = std::fmin(std::fabs(db), 999.0);
  int whole = static_cast<int>(magnitude);
  const int hundredths = static_cast<int>((magnitude - whole) * 100.0);
  int tenth;
  if (hundredths >= 95) {
    ++whole;
    tenth = 0;
  } else {
    tenth = (hundredths + 5) / 10;
  }
  const char sign = negative && (whole != 0 || tenth != 0) ? '-' : ' ';
  std::snprintf(text, size, "%c%2d.%d", sign, whole, tenth);
}

void FormatPan(int index, char* text, std::size_t size)
{
  if (!text || size == 0) return;
  if (index < 0) index = 0;
  if (index == kFaderbankPanCentre) {
    std::snprintf(text, size, "Center");
  } else if (index < kFaderbankPanCentre) {
    std::snprintf(text, size, "L%02d", kFaderbankPanCentre - index);
  } else {
    int right = index - kFaderbankPanCentre;
    if (right > kFaderbankPanCentre) right = kFaderbankPanCentre;
    std::snprintf(text, size, "R%02d", right);
  }
}
