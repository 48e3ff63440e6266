// The global rows: tuning, scales, receive switches and controller sources.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "paramvalues/ParamValues.h"
#include "tests/corvane_plugin/CzPluginFixture.h"

using cztest::EngineCall;
using cztest::Instance;

namespace {

std::string Row(Instance& in, int row, int maxLen = 24)
{
  char text[64];
  std::memset(text, 'x', sizeof text);
  text[63] = '\0';
  text[0] = '\0';
  in.vst->GetGlobalParamDisplay(row, text, maxLen);
  return text;
}

void SetRow(Instance& in, int row, float value)
{
  in.Locked([&] { in.vst->SetGlobalParam(row, value); });
}

float Scale(int scale) { return GFStepToNormal(scale, 16, 0); }

}  // namespace

TEST(CzPluginGlobal, MasterTune)
{
  Instance in;
  EXPECT_EQ(in.vst->GetNumGlobalParams(), 32);
  EXPECT_EQ(Row(in, 0), "440.00");
  in.engine->calls.clear();
  SetRow(in, 0, 1.5f);
  EXPECT_EQ(in.vst->GetGlobalParam(0), 1.0f);
  EXPECT_EQ(Row(in, 0), "460.00");
  const auto tuning = in.engine->Of(EngineCall::kTuning);
  ASSERT_EQ(tuning.size(), 1u);
  EXPECT_EQ(tuning[0].a, 0);
  EXPECT_EQ(tuning[0].value, 1.0f);
  ASSERT_FALSE(in.editor->globals.empty());
  EXPECT_EQ(in.editor->globals.back(), (std::pair<int, float>{0, 1.0f}));
  SetRow(in, 0, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(in.vst->GetGlobalParam(0), 0.0f);
  EXPECT_EQ(Row(in, 0), "420.00");
  // Global rows never mark the program modified.
  EXPECT_FALSE(in.vst->IsModified());
}

TEST(CzPluginGlobal, ScalesAndTheirOffsets)
{
  Instance in;
  EXPECT_EQ(Row(in, 1), "Equal Temp");
  // Choosing a scale sends its twelve offsets and tells the editor rows 2..13.
  in.engine->calls.clear();
  in.editor->globals.clear();
  SetRow(in, 1, Scale(2));
  EXPECT_EQ(Row(in, 1), "Pure Minor");
  const int minor[12] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
  const auto tuning = in.engine->Of(EngineCall::kTuning);
  ASSERT_EQ(tuning.size(), 13u);
  for (int p = 0; p < 12; ++p) {
    EXPECT_EQ(tuning[1 + p].a, 2 + p);
    EXPECT_FLOAT_EQ(tuning[1 + p].value, (minor[p] + 99) / 198.0f) << p;
  }
  ASSERT_EQ(in.editor->globals.size(), 13u);
  EXPECT_EQ(in.editor->globals[12].first, 13);
  EXPECT_EQ(Row(in, 3), "+33");
  EXPECT_EQ(Row(in, 6), "-14");

  // The fixed scales keep their offsets ...
  SetRow(in, 1, Scale(1));
  SetRow(in, 5, 0.0f);
  EXPECT_EQ(Row(in, 5), "+15");
  // ... user scales take them.
  SetRow(in, 1, Scale(3));
  EXPECT_EQ(Row(in, 1), "User 1");
  SetRow(in, 5, 0.0f);
  EXPECT_EQ(Row(in, 5), "-99");
  SetRow(in, 6, 1.0f);
  EXPECT_EQ(Row(in, 6), "+99");
  SetRow(in, 7, GFStepToNormal(-30, 199, -99));
  EXPECT_EQ(Row(in, 7), "-30");
  EXPECT_EQ(in.vst->GetGlobalRecord()->scales[3][3], -99);
  // The scale key is stored and shown.
  SetRow(in, 30, GFStepToNormal(6, 12, 0));
  EXPECT_EQ(Row(in, 30), "F#");
  SetRow(in, 30, 0.0f);
  EXPECT_EQ(Row(in, 30), "C ");
  char name[32] = {};
  CZ4417Vst::GetScaleName(15, name, sizeof name);
  EXPECT_STREQ(name, "User 13");
}

TEST(CzPluginGlobal, SwitchesAndControllerSources)
{
  Instance in;
  EXPECT_EQ(Row(in, 14), "ENA");
  SetRow(in, 14, 0.5f);
  EXPECT_EQ(Row(in, 14), "DIS");
  EXPECT_EQ(Row(in, 21), "ENA");

  EXPECT_EQ(Row(in, 22, 15), "Modulation");
  EXPECT_EQ(Row(in, 22, 24), "CC 1:Modulation");
  EXPECT_EQ(Row(in, 24, 24), "CC16");
  // A controller goes to one source only: taking row 22's sets row 22 to none.
  SetRow(in, 23, GFStepToNormal(1, 128, 0));
  EXPECT_EQ(Row(in, 23, 15), "Modulation");
  EXPECT_EQ(Row(in, 22, 15), "No Assign");
  EXPECT_EQ(in.vst->GetGlobalParam(22), GFStepToNormal(127, 128, 0));
  // Controllers above 95 cannot be used.
  SetRow(in, 22, GFStepToNormal(100, 128, 0));
  EXPECT_EQ(in.vst->GetGlobalRecord()->sources[0].controller, 127);

  EXPECT_EQ(Row(in, 26), "+ ");
  EXPECT_EQ(Row(in, 28), "+-");
  SetRow(in, 26, 0.7f);
  EXPECT_EQ(Row(in, 26), "+-");
  EXPECT_EQ(in.vst->GetGlobalParam(26), 1.0f);

  // Row 31 and rows outside do nothing.
  SetRow(in, 31, 1.0f);
  EXPECT_EQ(in.vst->GetGlobalParam(31), 0.0f);
  EXPECT_EQ(Row(in, 31), "");
  EXPECT_EQ(in.vst->GetGlobalParam(40), 0.0f);
  EXPECT_EQ(Row(in, -1), "");
}

// A bank carries its own tuning and scale, and they are heard at once.
TEST(CzPluginGlobal, ALoadedBankTunesTheEngine)
{
  std::vector<uint8_t> bank;
  {
    Instance in;
    SetRow(in, 1, Scale(4));
    SetRow(in, 2, GFStepToNormal(25, 199, -99));
    SetRow(in, 0, 0.75f);
    bank = cztest::GetChunk(in, false);
  }
  Instance in;
  in.engine->calls.clear();
  ASSERT_EQ(cztest::SetChunk(in, bank, false), 1);
  bool tune = false, offset = false;
  for (const EngineCall& c : in.engine->Of(EngineCall::kTuning)) {
    if (c.a == 0 && c.value == 0.75f) tune = true;
    if (c.a == 2 && c.value == GFStepToNormal(25, 199, -99)) offset = true;
  }
  EXPECT_TRUE(tune);
  EXPECT_TRUE(offset);
  EXPECT_EQ(Row(in, 1), "User 2");
  EXPECT_EQ(Row(in, 2), "+25");
}
