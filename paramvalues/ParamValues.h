#pragma once
// Conversions between a parameter's integer value and the normalized 0..1
// float in which parameters travel at the plug-in boundary (and, in the
// wave-sequencing synthesizer, inside its effect section), and the answer
// both synthesizers give a host's capability question.
// No state, no allocation: safe on the audio thread.

// (v - min) / (max - min), computed in extended precision. No guard against
// max == min: every caller passes a fixed range.
inline float GFNormalize(float v, float min, float max)
{
  const long double num = static_cast<long double>(v) - static_cast<long double>(min);
  const long double den = static_cast<long double>(max) - static_cast<long double>(min);
  return static_cast<float>(num / den);
}

// offset + clamp(trunc(count * x), 0, count - 1). With count = max - min + 1
// and offset = min this turns a normalized value into the integer value.
inline int GFNormalToStep(float x, int count, int offset)
{
  const double scaled = static_cast<double>(count) * static_cast<double>(x);
  int step;
  if (!(scaled > 0.0))  // also catches NaN
    step = 0;
  else if (scaled >= static_cast<double>(count))
    step = count - 1;
  else
    step = static_cast<int>(scaled);
  if (step > count - 1) step = count - 1;
  if (step < 0) step = 0;
  return offset + step;
}

// clamp(value - offset, 0, count - 1) / (count - 1).
inline float GFStepToNormal(int value, int count, int offset)
{
  long long d = static_cast<long long>(value) - offset;
  if (d < 0) d = 0;
  if (d >= count) d = count - 1;
  if (count <= 1) return 0.0f;
  return static_cast<float>(static_cast<double>(d) / static_cast<double>(count - 1));
}

// offset + clamp(trunc(count * x - 1 / (2 * count)), 0, count - 1): rounds
// slightly downward compared with GFNormalToStep.
inline int GFNormalToIndex(float x, int count, int offset)
{
  const double scaled = static_cast<double>(count) * static_cast<double>(x) -
                        1.0 / (2.0 * static_cast<double>(count));
  int idx;
  if (!(scaled > 0.0))
    idx = 0;
  else if (scaled >= static_cast<double>(count))
    idx = count - 1;
  else
    idx = static_cast<int>(scaled);
  if (idx > count - 1) idx = count - 1;
  if (idx < 0) idx = 0;
  return offset + idx;
}

// The synthesizers' answer to a host's capability question: 1 for sending and
// receiving VST events and MIDI and for receiving time information, -1 for
// any other text (or none).
int GFCanDo(const char* text);
