#pragma once
// Read-only tables of the voice engine, built once before the first engine.
#include <cstdint>

struct GFVoiceTables {
  double semi[177];      // 2^((i - 140) / 12)
  double fine[128];      // 2^(i / 1536)
  float level[100];      // i / 99
  float gain[128];       // (i / 127)^2
  float envCurve[256];   // falling-segment shape
  uint16_t rampRate[100];
  uint16_t rampCurve[256];
  uint16_t lfoRate[100];
  int32_t velCurve[128];
  GFVoiceTables();
};
const GFVoiceTables& GFTables();

extern const float kGFEnvRate[100];
extern const int32_t kGFLfoTime[100];
extern const uint8_t kGFPanK[101];
extern const int8_t kGFPureMajor[12];
extern const int8_t kGFPureMinor[12];

inline int GFClamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float GFClampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Values far below audibility become zero instead of denormal.
inline float GFFlushTiny(float v)
{
  // Without fast-math the compiler keeps both operations.
  return (v + 1.0f) - 1.0f;
}
