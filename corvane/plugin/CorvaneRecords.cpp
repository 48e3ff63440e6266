#include "corvane/plugin/CorvaneRecords.h"

#include <cmath>
#include <cstring>

#include "paramvalues/ParamValues.h"

namespace {

// Versions at which the stored layout or meaning changed.
constexpr uint32_t kStepRuleVersion = 20;        // stepped fields hold normalised steps
constexpr uint32_t kScaleTableVersion = 21;      // scale tables exist
constexpr uint32_t kControllerMapVersion = 589872;
constexpr uint32_t kHoldPedalVersion = 589886;   // HOLD moved off the damper controller
constexpr uint32_t kWheelResetVersion = 591420;  // bend and wheel stored centred
constexpr uint32_t kTrailerVersion = 591422;     // trailer and edit buffer; TIMES counted from the top
constexpr uint32_t kSavedBufferVersion = 592197; // saved edit buffer

constexpr int kFieldPitchBend = 30;
constexpr int kFieldModulation = 31;
constexpr int kFieldMgTimes = 55;
constexpr int kFieldArpTimes = 59;
constexpr uint8_t kParamHold = 32;

CzProgramRecord MakeProgramTemplate()
{
  CzProgramRecord r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.tag, "prog", 4);
  r.size = 2040;
  r.version = kCzTemplateVersion;
  std::strcpy(r.name, "Init Program");
  struct Field { int field; float value; };
  static const Field kFields[] = {
      {0, 1.0f},   {1, 0.5f},           {2, 0.5f},     {4, 1.0f},     {7, 1.0f},     {9, 0.5f},
      {11, 1.0f},  {12, 0.5f},          {14, 0.4f},    {16, 1.0f},    {18, 1.0f},    {19, 1.0f / 6.0f},
      {20, 0.66667f}, {23, 1.0f},       {25, 0.5f},    {26, 1.0f},    {30, 0.5f},    {33, 1.0f},
      {45, 0.5f},  {46, 124.0f / 380.0f}, {47, 1.0f},  {48, 0.5f},    {49, 0.5f},    {50, 0.05f},
      {51, 0.3f},  {54, 1.0f / 3.0f},   {55, 1.0f},    {57, 1.0f},    {58, 7.0f / 9.0f}, {59, 1.0f},
      {60, 0.5f},  {61, 0.5f},          {62, 0.5f},    {63, 0.5f},    {64, 0.5f},    {65, 0.5f},
      {66, 0.5f},  {67, 0.5f},          {68, 0.15625f}, {70, 0.125f}, {71, 0.625f},  {73, 1.0f}};
  for (const Field& f : kFields) r.fields[f.field] = f.value;
  return r;
}

CzGlobalRecord MakeGlobalTemplate()
{
  CzGlobalRecord g;
  std::memset(&g, 0, sizeof g);
  std::memcpy(g.tag, "bolg", 4);
  g.size = 2040;
  g.version = kCzTemplateVersion;
  g.masterTune = 0.5f;
  for (int i = 1; i <= 12; ++i) g.reserved1[i] = 0.5f;  // bytes 32..79
  g.sources[0] = {1, 0, {0, 0}};
  g.sources[1] = {2, 0, {0, 0}};
  g.sources[2] = {16, 1, {0, 0}};
  g.sources[3] = {17, 1, {0, 0}};
  std::memset(g.controllerMap, kCzNoParam, sizeof g.controllerMap);
  static const uint8_t kMap[][2] = {
      {7, 0},   {10, 49}, {11, 12}, {12, 28}, {14, 4},  {15, 5},  {18, 1},  {20, 23}, {21, 14}, {22, 2},
      {23, 15}, {24, 21}, {25, 17}, {26, 16}, {27, 20}, {70, 26}, {71, 8},  {72, 27}, {73, 24}, {74, 7},
      {75, 25}, {76, 22}, {77, 3},  {79, 9},  {82, 6},  {85, 10}, {86, 11}, {87, 32}, {88, 13}, {93, 29}};
  for (const auto& m : kMap) g.controllerMap[m[0]] = m[1];
  static const int8_t kPureMajor[12] = {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12};
  static const int8_t kPureMinor[12] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
  std::memcpy(g.scales[1], kPureMajor, 12);
  std::memcpy(g.scales[2], kPureMinor, 12);
  return g;
}

// A field that is not a finite number can only come from a damaged file; it
// takes the template's value so that nothing downstream sees it.
void ReplaceNonFinite(float& value, float fallback)
{
  if (!std::isfinite(value)) value = fallback;
}

// Reads the old step rule (truncating n x value) and writes the current
// normalised step.
void ToCurrentStep(float& value, int count, int offset = 0)
{
  value = GFStepToNormal(GFNormalToStep(value, count, offset), count, offset);
}

}  // namespace

const CzProgramRecord& CzProgramTemplate()
{
  static const CzProgramRecord t = MakeProgramTemplate();
  return t;
}

const CzGlobalRecord& CzGlobalTemplate()
{
  static const CzGlobalRecord t = MakeGlobalTemplate();
  return t;
}

bool CzCheckProgramRecord(CzProgramRecord& r)
{
  const CzProgramRecord& t = CzProgramTemplate();
  for (int k = 0; k < kCzNumFields; ++k) ReplaceNonFinite(r.fields[k], t.fields[k]);

  if (r.version < kStepRuleVersion) {
    struct Stepped { int field, count, offset; };
    static const Stepped kStepped[] = {{2, 3, 0},   {3, 3, 0},   {4, 3, 0},   {12, 11, 0}, {15, 3, 0},  {16, 3, 0},
                                       {18, 3, 0},  {23, 3, 0},  {28, 4, 0},  {33, 3, 0},  {54, 10, 0}, {55, 16, 1},
                                       {58, 10, 0}, {59, 16, 1}, {68, 32, 1}, {69, 16, 1}, {70, 9, 0},  {71, 9, 0}};
    for (const Stepped& s : kStepped) ToCurrentStep(r.fields[s.field], s.count, s.offset);
    r.version = kStepRuleVersion;
  }
  if (r.version < kWheelResetVersion) {
    r.fields[kFieldPitchBend] = 0.5f;
    r.fields[kFieldModulation] = 0.0f;
  }
  if (r.version < kTrailerVersion) {
    r.fields[kFieldMgTimes] = 1.0f - r.fields[kFieldMgTimes];
    r.fields[kFieldArpTimes] = 1.0f - r.fields[kFieldArpTimes];
  }
  r.version = kCzRecordVersion;
  return true;
}

void CzUpgradeGlobalRecord(CzGlobalRecord& g)
{
  if (g.version < kScaleTableVersion) {
    std::memcpy(g.scales, CzGlobalTemplate().scales, sizeof g.scales);
    g.version = kScaleTableVersion;
  }
}

bool CzCheckGlobalRecord(CzGlobalRecord& g)
{
  const CzGlobalRecord& t = CzGlobalTemplate();
  ReplaceNonFinite(g.masterTune, t.masterTune);
  ReplaceNonFinite(g.scaleSelect, t.scaleSelect);
  ReplaceNonFinite(g.scaleKey, t.scaleKey);
  for (int i = 0; i < 8; ++i) ReplaceNonFinite(g.switches[i], t.switches[i]);

  CzUpgradeGlobalRecord(g);
  if (g.version < kControllerMapVersion) std::memcpy(g.controllerMap, t.controllerMap, sizeof g.controllerMap);
  if (g.version < kHoldPedalVersion && g.controllerMap[64] == kParamHold) {
    g.controllerMap[64] = kCzNoParam;
    if (g.controllerMap[87] == kCzNoParam) g.controllerMap[87] = kParamHold;
  }
  g.version = kCzRecordVersion;
  return true;
}

size_t CzMinimumBankChunkSize(uint32_t globalVersion)
{
  if (globalVersion < kTrailerVersion) return offsetof(CzBankImage, trailer);
  if (globalVersion < kSavedBufferVersion) return offsetof(CzBankImage, storedSavedEditBuffer);
  return sizeof(CzBankImage);
}

namespace {
void SwapWords(void* p, size_t bytes)
{
  auto* w = static_cast<uint32_t*>(p);
  for (size_t i = 0; i < bytes / 4; ++i) w[i] = __builtin_bswap32(w[i]);
}
}  // namespace

void CzSwapProgramRecord(CzProgramRecord& r)
{
  SwapWords(&r.size, 12);
  SwapWords(r.fields, sizeof r.fields);
  SwapWords(r.reserved1, sizeof r.reserved1);
  SwapWords(&r.chordCount, 4);
  SwapWords(r.reserved2, sizeof r.reserved2);
}

void CzSwapGlobalRecord(CzGlobalRecord& g)
{
  SwapWords(&g.size, 12);
  SwapWords(&g.masterTune, 12);
  SwapWords(g.reserved1, sizeof g.reserved1);
  SwapWords(g.switches, sizeof g.switches);
  SwapWords(g.reserved3, sizeof g.reserved3);
}

void CzSwapBankImage(CzBankImage& image)
{
  CzSwapGlobalRecord(image.global);
  for (CzProgramRecord& p : image.programs) CzSwapProgramRecord(p);
  SwapWords(&image.trailer, sizeof image.trailer);
  CzSwapProgramRecord(image.storedEditBuffer);
  CzSwapProgramRecord(image.storedSavedEditBuffer);
}
