// The program and global records: templates and the upgrade of older records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "corvane/plugin/CorvaneRecords.h"
#include "paramvalues/ParamValues.h"

namespace {

int Times(float value) { return GFNormalToIndex(1.0f - value, 16, 1); }

}  // namespace

TEST(CzPluginRecords, TemplatesHoldWhatTheInstrumentStartsWith)
{
  const CzProgramRecord& p = CzProgramTemplate();
  EXPECT_EQ(std::memcmp(p.tag, "prog", 4), 0);
  EXPECT_EQ(p.size, 2040);
  EXPECT_EQ(p.version, kCzTemplateVersion);
  EXPECT_STREQ(p.name, "Init Program");
  EXPECT_FLOAT_EQ(p.fields[0], 1.0f);
  EXPECT_FLOAT_EQ(p.fields[46], 124.0f / 380.0f);
  EXPECT_FLOAT_EQ(p.fields[68], 0.15625f);
  EXPECT_EQ(p.chordCount, 0);

  const CzGlobalRecord& g = CzGlobalTemplate();
  EXPECT_EQ(std::memcmp(g.tag, "bolg", 4), 0);
  EXPECT_FLOAT_EQ(g.masterTune, 0.5f);
  EXPECT_FLOAT_EQ(g.reserved1[1], 0.5f);  // byte 32
  EXPECT_FLOAT_EQ(g.reserved1[12], 0.5f); // byte 76
  EXPECT_EQ(g.reserved1[13], 0.0f);
  EXPECT_EQ(g.sources[2].controller, 16);
  EXPECT_EQ(g.sources[2].polarity, 1);
  EXPECT_EQ(g.controllerMap[74], 7);
  EXPECT_EQ(g.controllerMap[87], 32);
  EXPECT_EQ(g.controllerMap[64], kCzNoParam);
  for (int c = 96; c < 128; ++c) EXPECT_EQ(g.controllerMap[c], kCzNoParam) << c;
  const int8_t minor[12] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
  EXPECT_EQ(std::memcmp(g.scales[2], minor, 12), 0);
  for (int s = 3; s < kCzNumScales; ++s)
    for (int pc = 0; pc < 12; ++pc) EXPECT_EQ(g.scales[s][pc], 0);
}

// A version-19 record reads its stepped fields with the old rule and its
// TIMES counted from the bottom.
TEST(CzPluginRecords, OldProgramsAreBroughtToTheCurrentSteps)
{
  CzProgramRecord r = CzProgramTemplate();
  r.fields[30] = 0.9f;
  r.fields[31] = 0.7f;
  ASSERT_TRUE(CzCheckProgramRecord(r));
  EXPECT_EQ(r.version, kCzRecordVersion);
  EXPECT_FLOAT_EQ(r.fields[55], 0.0f);  // MG TIMES 1.0 -> "16"
  EXPECT_EQ(Times(r.fields[55]), 16);
  EXPECT_FLOAT_EQ(r.fields[68], GFStepToNormal(6, 32, 1));  // six voices
  EXPECT_FLOAT_EQ(r.fields[68], 5.0f / 31.0f);
  EXPECT_FLOAT_EQ(r.fields[30], 0.5f);  // bend and wheel at rest
  EXPECT_FLOAT_EQ(r.fields[31], 0.0f);
  EXPECT_FLOAT_EQ(r.fields[2], 0.5f);   // 3 steps: trunc(1.5) = 1 -> 0.5
  EXPECT_FLOAT_EQ(r.fields[12], 0.5f);  // 11 steps: trunc(5.5) = 5 -> 0.5

  // A record of the current version passes unchanged.
  CzProgramRecord again = r;
  ASSERT_TRUE(CzCheckProgramRecord(again));
  EXPECT_EQ(std::memcmp(&again, &r, sizeof r), 0);
}

TEST(CzPluginRecords, ValuesThatAreNotNumbersTakeTheTemplatesValue)
{
  CzProgramRecord r = CzProgramTemplate();
  r.version = kCzRecordVersion;
  r.fields[0] = std::numeric_limits<float>::quiet_NaN();
  r.fields[7] = std::numeric_limits<float>::infinity();
  r.fields[8] = -std::numeric_limits<float>::infinity();
  CzCheckProgramRecord(r);
  EXPECT_FLOAT_EQ(r.fields[0], 1.0f);
  EXPECT_FLOAT_EQ(r.fields[7], 1.0f);
  EXPECT_FLOAT_EQ(r.fields[8], 0.0f);

  CzGlobalRecord g = CzGlobalTemplate();
  g.masterTune = std::numeric_limits<float>::quiet_NaN();
  g.scaleSelect = std::numeric_limits<float>::infinity();
  g.switches[0] = std::numeric_limits<float>::quiet_NaN();
  CzCheckGlobalRecord(g);
  EXPECT_FLOAT_EQ(g.masterTune, 0.5f);
  EXPECT_FLOAT_EQ(g.scaleSelect, 0.0f);
  EXPECT_FLOAT_EQ(g.switches[0], 0.0f);
}

TEST(CzPluginRecords, GlobalUpgradeSteps)
{
  struct Case {
    uint32_t version;
    bool templateMap;    // the whole map replaced by the template's
    bool holdMoved;      // controller 64 freed, HOLD on 87
  };
  const Case cases[] = {{20, true, false}, {589871, true, false}, {589872, false, true},
                        {589885, false, true}, {589886, false, false}, {kCzRecordVersion, false, false}};
  for (const Case& c : cases) {
    CzGlobalRecord g = CzGlobalTemplate();
    g.version = c.version;
    std::memset(g.controllerMap, kCzNoParam, sizeof g.controllerMap);
    g.controllerMap[64] = 32;  // HOLD on the damper
    g.controllerMap[5] = 9;
    ASSERT_TRUE(CzCheckGlobalRecord(g));
    EXPECT_EQ(g.version, kCzRecordVersion);
    if (c.templateMap) {
      EXPECT_EQ(std::memcmp(g.controllerMap, CzGlobalTemplate().controllerMap, 128), 0) << c.version;
    } else if (c.holdMoved) {
      EXPECT_EQ(g.controllerMap[64], kCzNoParam) << c.version;
      EXPECT_EQ(g.controllerMap[87], 32) << c.version;
      EXPECT_EQ(g.controllerMap[5], 9) << c.version;
    } else {
      EXPECT_EQ(g.controllerMap[64], 32) << c.version;
      EXPECT_EQ(g.controllerMap[87], kCzNoParam) << c.version;
    }
  }
  // HOLD does not move onto a controller that already drives something.
  CzGlobalRecord g = CzGlobalTemplate();
  g.version = 589880;
  g.controllerMap[64] = 32;
  g.controllerMap[87] = 3;
  CzCheckGlobalRecord(g);
  EXPECT_EQ(g.controllerMap[64], kCzNoParam);
  EXPECT_EQ(g.controllerMap[87], 3);

  // Before version 21 the scale tables come from the template.
  CzGlobalRecord old = CzGlobalTemplate();
  old.version = 20;
  std::memset(old.scales, 7, sizeof old.scales);
  CzCheckGlobalRecord(old);
  EXPECT_EQ(std::memcmp(old.scales, CzGlobalTemplate().scales, sizeof old.scales), 0);
}

TEST(CzPluginRecords, BankSizeByVersion)
{
  EXPECT_EQ(CzMinimumBankChunkSize(19), 264192u);
  EXPECT_EQ(CzMinimumBankChunkSize(591421), 264192u);
  EXPECT_EQ(CzMinimumBankChunkSize(591422), 266256u);
  EXPECT_EQ(CzMinimumBankChunkSize(592196), 266256u);
  EXPECT_EQ(CzMinimumBankChunkSize(592197), kCzBankChunkSize);
  EXPECT_EQ(CzMinimumBankChunkSize(kCzRecordVersion), 268304u);
}

TEST(CzPluginRecords, SwapsTurnWordsButNotTexts)
{
  CzProgramRecord r = CzProgramTemplate();
  r.chordMemory[3][0] = 0x7F;
  CzProgramRecord s = r;
  CzSwapProgramRecord(s);
  EXPECT_EQ(std::memcmp(s.tag, "prog", 4), 0);
  EXPECT_STREQ(s.name, "Init Program");
  EXPECT_EQ(s.size, static_cast<int32_t>(__builtin_bswap32(2040)));
  EXPECT_EQ(s.chordMemory[3][0], 0x7F);
  CzSwapProgramRecord(s);
  EXPECT_EQ(std::memcmp(&s, &r, sizeof r), 0);

  auto image = std::make_unique<CzBankImage>();
  std::memset(image.get(), 0, sizeof *image);
  image->global = CzGlobalTemplate();
  image->trailer.editOrigin = 5;
  auto copy = std::make_unique<CzBankImage>(*image);
  CzSwapBankImage(*copy);
  EXPECT_EQ(copy->trailer.editOrigin, static_cast<int32_t>(__builtin_bswap32(5)));
  EXPECT_EQ(copy->global.controllerMap[74], 7);
  CzSwapBankImage(*copy);
  EXPECT_EQ(std::memcmp(copy.get(), image.get(), sizeof *image), 0);
}
