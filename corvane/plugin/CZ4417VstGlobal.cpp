// The 32 global rows: master tuning, the sixteen scales and the scale key,
// the MIDI receive switches and the four controller sources. They belong to
// the instrument, travel with the bank and never mark the program modified.
#include <cstdio>
#include <cstring>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417EditorLink.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "corvane/plugin/CzSharedWords.h"
#include "paramvalues/ParamValues.h"

namespace {

constexpr int kRowMasterTune = 0;
constexpr int kRowScale = 1;
constexpr int kRowFirstOffset = 2;
constexpr int kRowLastOffset = 13;
constexpr int kRowFirstSwitch = 14;
constexpr int kRowLastSwitch = 21;
constexpr int kRowFirstSource = 22;
constexpr int kRowFirstPolarity = 26;
constexpr int kRowLastPolarity = 29;
constexpr int kRowScaleKey = 30;
constexpr int kNumRows = 32;

const char* const kScaleNames[kCzNumScales] = {"Equal Temp", "Pure Major", "Pure Minor", "User 1",  "User 2",
                                               "User 3",     "User 4",     "User 5",     "User 6",  "User 7",
                                               "User 8",     "User 9",     "User 10",    "User 11", "User 12",
                                               "User 13"};
const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

size_t SourceAt(int source) { return offsetof(CzGlobalRecord, sources) + 4 * static_cast<size_t>(source); }
size_t ScaleAt(int scale, int pitchClass)
{
  return offsetof(CzGlobalRecord, scales) + 12 * static_cast<size_t>(scale) + static_cast<size_t>(pitchClass);
}

bool IsOn(float value) { return value >= 0.5f; }

void CopyText(char* dst, int maxLen, const char* src)
{
  if (dst && maxLen > 0) std::snprintf(dst, static_cast<size_t>(maxLen), "%s", src);
}

}  // namespace

void CZ4417Vst::SetGlobalParam(int row, float value)
{
  if (row < 0 || row >= kNumRows || row == kNumRows - 1) return;
  if (!(value >= 0.0f)) value = 0.0f;  // below the range, or not a number
  if (value > 1.0f) value = 1.0f;
  CzGlobalRecord* g = GetGlobalRecord();
  auto notify = [this](int r, float v) {
    if (editorLink_) editorLink_->OnGlobalParameterChanged(r, v, true);
  };

  if (row == kRowMasterTune) {
    cz::StoreFloat(g->masterTune, value);
    if (engine_) engine_->SetTuning(row, value);
    notify(row, value);
  } else if (row == kRowScale) {
    cz::StoreFloat(g->scaleSelect, value);
    if (engine_) engine_->SetTuning(row, value);
    notify(row, value);
    const int scale = GFNormalToIndex(value, kCzNumScales, 0);
    for (int p = 0; p < 12; ++p) {
      const float x = GFStepToNormal(static_cast<int8_t>(cz::LoadByte(g, ScaleAt(scale, p))), 199, -99);
      if (engine_) engine_->SetTuning(kRowFirstOffset + p, x);
      notify(kRowFirstOffset + p, x);
    }
  } else if (row <= kRowLastOffset) {
    // The three fixed scales keep their offsets.
    const int scale = GFNormalToIndex(cz::LoadFloat(g->scaleSelect), kCzNumScales, 0);
    if (scale < kCzNumFixedScales) return;
    const int cents = GFNormalToIndex(value, 199, -99);
    cz::StoreByte(g, ScaleAt(scale, row - kRowFirstOffset), static_cast<uint8_t>(static_cast<int8_t>(cents)));
    const float x = GFStepToNormal(cents, 199, -99);
    if (engine_) engine_->SetTuning(row, x);
    notify(row, x);
  } else if (row <= kRowLastSwitch) {
    cz::StoreFloat(g->switches[row - kRowFirstSwitch], value);
    if (engine_) engine_->SetTuning(row, value);
    notify(row, value);
  } else if (row < kRowFirstPolarity) {
    // No controller feeds two sources: the one that had it gives it up.
    const int source = row - kRowFirstSource;
    int controller = GFNormalToIndex(value, 128, 0) & 127;
    if (controller >= kCzAssignableControllers) controller = kCzNoController;
    for (int j = 0; j < kCzNumControllerSources; ++j) {
      if (j == source) continue;
      const int other = GFNormalToIndex(GetGlobalParam(kRowFirstSource + j), 128, 0);
      if (other < kCzAssignableControllers && other == controller) SetGlobalParam(kRowFirstSource + j, 1.0f);
    }
    cz::StoreByte(g, SourceAt(source), static_cast<uint8_t>(controller));
    notify(row, GFStepToNormal(controller, 128, 0));
  } else if (row <= kRowLastPolarity) {
    const uint8_t bipolar = IsOn(value) ? 1 : 0;
    cz::StoreByte(g, SourceAt(row - kRowFirstPolarity) + 1, bipolar);
    notify(row, bipolar ? 1.0f : 0.0f);
  } else if (row == kRowScaleKey) {
    const float stored = GFStepToNormal(GFNormalToIndex(value, 12, 0), 12, 0);
    cz::StoreFloat(g->scaleKey, stored);
    notify(row, stored);
  }
}

float CZ4417Vst::GetGlobalParam(int row)
{
  const CzGlobalRecord* g = GetGlobalRecord();
  if (row == kRowMasterTune) return cz::LoadFloat(g->masterTune);
  if (row == kRowScale) return cz::LoadFloat(g->scaleSelect);
  if (row >= kRowFirstOffset && row <= kRowLastOffset) {
    const int scale = GFNormalToIndex(cz::LoadFloat(g->scaleSelect), kCzNumScales, 0);
    return GFStepToNormal(static_cast<int8_t>(cz::LoadByte(g, ScaleAt(scale, row - kRowFirstOffset))), 199, -99);
  }
  if (row >= kRowFirstSwitch && row <= kRowLastSwitch) return cz::LoadFloat(g->switches[row - kRowFirstSwitch]);
  if (row >= kRowFirstSource && row < kRowFirstPolarity)
    return GFStepToNormal(cz::LoadByte(g, SourceAt(row - kRowFirstSource)), 128, 0);
  if (row >= kRowFirstPolarity && row <= kRowLastPolarity)
    return cz::LoadByte(g, SourceAt(row - kRowFirstPolarity) + 1) != 0 ? 1.0f : 0.0f;
  if (row == kRowScaleKey) return cz::LoadFloat(g->scaleKey);
  return 0.0f;
}

void CZ4417Vst::GetGlobalParamDisplay(int row, char* text, int maxLen)
{
  if (!text || maxLen <= 0 || row < 0 || row >= kNumRows - 1) return;
  const CzGlobalRecord* g = GetGlobalRecord();
  char out[32] = {};
  if (row == kRowMasterTune) {
    std::snprintf(out, sizeof out, "%6.2f", 420.0 + 40.0 * static_cast<double>(GetGlobalParam(row)));
  } else if (row == kRowScale) {
    GetScaleName(GFNormalToIndex(GetGlobalParam(row), kCzNumScales, 0), out, sizeof out);
  } else if (row <= kRowLastOffset) {
    const int cents = GFNormalToIndex(GetGlobalParam(row), 199, -99);
    std::snprintf(out, sizeof out, cents >= 0 ? "+%02d" : "-%02d", cents >= 0 ? cents : -cents);
  } else if (row <= kRowLastSwitch) {
    std::snprintf(out, sizeof out, "%s", IsOn(GetGlobalParam(row)) ? "DIS" : "ENA");
  } else if (row < kRowFirstPolarity) {
    const int controller = cz::LoadByte(g, SourceAt(row - kRowFirstSource));
    if (maxLen < 16)
      GetControllerShortName(controller, out, sizeof out);
    else
      GetControllerName(controller, out, sizeof out);
  } else if (row <= kRowLastPolarity) {
    std::snprintf(out, sizeof out, "%s", GetGlobalParam(row) != 0.0f ? "+-" : "+ ");
  } else {
    std::snprintf(out, sizeof out, "%s", kNoteNames[GFNormalToIndex(GetGlobalParam(row), 12, 0)]);
  }
  CopyText(text, maxLen, out);
}

void CZ4417Vst::GetScaleName(int scale, char* text, int maxLen)
{
  if (scale >= 0 && scale < kCzNumScales) CopyText(text, maxLen, kScaleNames[scale]);
}

// The stored tuning is what the instrument plays, also right after a bank
// replaced the global record.
void CZ4417Vst::SendTuningToEngine()
{
  SetGlobalParam(kRowMasterTune, GetGlobalParam(kRowMasterTune));
  SetGlobalParam(kRowScale, GetGlobalParam(kRowScale));
}
