// Names, labels and value texts of the three modules, and the two formatters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "faderbank/FaderbankCurves.h"
#include "tests/faderbank/FaderbankTestRig.h"

namespace {

std::string Db(double db)
{
  char text[16];
  std::memset(text, 'x', sizeof text);
  FormatDb(db, text, sizeof text);
  return text;
}

std::string Pan(int index)
{
  char text[16];
  FormatPan(index, text, sizeof text);
  return text;
}

TEST(FaderbankFormatDb, CasesOfTheTextRules)
{
  struct Case {
    double db;
    const char* text;
  };
  const Case cases[] = {
      {6.0, "  6.0"},      {0.0, "  0.0"},      {-72.2, "-72.2"},   {12.3, " 12.3"},
      {-8.5, "- 8.5"},     {0.25, "  0.3"},     {-0.25, "- 0.3"},   {0.14, "  0.1"},
      {0.16, "  0.2"},     {0.97, "  1.0"},     {-9.96, "-10.0"},   {5.955, "  6.0"},
      {-0.04, "  0.0"},    {-0.03, "  0.0"},    {-99.94, "-99.9"},  {-99.95, "-oo"},
      {-120.0, "-oo"},     {-HUGE_VAL, "-oo"},  {NAN, "-oo"},
      // A tenth stored as a float and read back through log10 lands just
      // beside it; either side must show the same text.
      {-0.999999, "- 1.0"}, {-1.000001, "- 1.0"}, {1.099999, "  1.1"}, {1.100001, "  1.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Db(c.db), c.text) << "dB " << c.db;
}

TEST(FaderbankFormatPan, CentreAndBothEnds)
{
  const std::pair<int, const char*> cases[] = {
      {0, "L63"}, {1, "L62"}, {62, "L01"}, {63, "Center"}, {64, "R01"}, {126, "R63"}, {127, "R63"}, {-5, "L63"},
  };
  for (const auto& [index, text] : cases) EXPECT_EQ(Pan(index), text) << "index " << index;
}

TEST(FaderbankCurves, TableEndsAndCentre)
{
  const FaderbankCurves& c = FaderbankGetCurves();
  EXPECT_EQ(c.fader[0], 0.0f);
  EXPECT_FLOAT_EQ(c.fader[101], 1.0f);
  EXPECT_NEAR(c.fader[127], 1.9952620f, 1e-6f);
  EXPECT_FLOAT_EQ(c.fader[1], GainOfDb(-72.2));
  EXPECT_EQ(c.send[0], 0.0f);
  EXPECT_FLOAT_EQ(c.send[127], 1.0f);
  EXPECT_FLOAT_EQ(c.send[101], GainOfDb(-6.0));
  EXPECT_FLOAT_EQ(c.send[13], GainOfDb(-48.6));  // one of the points not simply 6 dB down
  EXPECT_FLOAT_EQ(c.send[12], GainOfDb(-51.0));
  EXPECT_EQ(c.panLeft[63], 1.0f);
  EXPECT_EQ(c.panRight[63], 1.0f);
  EXPECT_EQ(c.panLeft[126], 0.0f);
  EXPECT_EQ(c.panRight[0], 0.0f);
  for (int i = 0; i < kFaderbankPanPoints; ++i) {
    EXPECT_EQ(c.panLeft[i], c.panRight[126 - i]) << i;
    if (i > 0) {
      EXPECT_GE(c.panRight[i], c.panRight[i - 1]) << i;
    }
  }
  for (int i = 1; i < kFaderbankCurvePoints; ++i) EXPECT_GT(c.fader[i], c.fader[i - 1]) << i;
}

std::vector<std::string> Texts(FaderbankEffect& fx, void (FaderbankEffect::*get)(VstInt32, char*))
{
  std::vector<std::string> texts;
  for (VstInt32 i = 0; i < fx.getAeffect()->numParams; ++i) {
    char text[256] = {};
    (fx.*get)(i, text);
    texts.emplace_back(text);
  }
  return texts;
}

TEST(FaderbankParameters, NamesLabelsAndDefaultsOfEachModule)
{
  using V = std::vector<std::string>;
  const std::string blanks(10, ' ');
  struct Case {
    FaderbankModel model;
    V names, labels, displays;
  };
  const Case cases[] = {
      {FaderbankModel::kFaderbank1,
       {"Mute", "Fader", "Pan", "Pre/Post", "Pre/Post", "Send To MFX1", "Send To MFX2", "Mute", "Fader", "Pan",
        "Pre/Post", "Pre/Post", "Send To MFX1", "Send To MFX2"},
       {"", "dB", "", "", "", "dB", "dB", "", "dB", "", "", "", "dB", "dB"},
       {"OFF", "  0.0", "Center", "POST", "POST", "- oo", "- oo", "OFF", "  0.0", "Center", "POST", "POST", "- oo",
        "- oo"}},
      {FaderbankModel::kFaderbank2,
       {"Mute", "Fader", "Pan", "Pre/Post", "Send To MFX2"},
       {"", "dB", "", "", "dB"},
       {"OFF", "  0.0", "Center", "POST", "-oo"}},
      {FaderbankModel::kFaderbank3,
       {"Mute", "Fader", "Pan", "Fader"},
       {blanks, "dB", blanks, "dB"},
       {"OFF", "  0.0", "Center", "  0.0"}},
  };
  for (const Case& c : cases) {
    FaderbankRig rig(c.model);
    SCOPED_TRACE(static_cast<int>(c.model));
    EXPECT_EQ(Texts(rig.fx, &FaderbankEffect::getParameterName), c.names);
    EXPECT_EQ(Texts(rig.fx, &FaderbankEffect::getParameterLabel), c.labels);
    EXPECT_EQ(Texts(rig.fx, &FaderbankEffect::getParameterDisplay), c.displays);
  }
}

// setParameter followed by getParameter and the display text.
TEST(FaderbankParameters, ValueToStoredValueAndText)
{
  using M = FaderbankModel;
  const float floor12 = 3.1622777e-10f;
  struct Case {
    M model;
    VstInt32 index;
    float value;
    float stored;  // what getParameter answers
    const char* text;
  };
  const Case cases[] = {
      // Faders: the ends, 0 dB and an interpolated point rounded to 0.1 dB.
      {M::kFaderbank1, 1, 1.0f, 1.0f, "  6.0"},
      {M::kFaderbank1, 1, 101.0f / 127.0f, 101.0f / 127.0f, "  0.0"},
      {M::kFaderbank1, 1, 0.5f, 0.5f, "- 8.5"},
      {M::kFaderbank1, 8, 1.0f / 127.0f, 1.0f / 127.0f, "-72.2"},
      {M::kFaderbank1, 1, 0.0f, 0.0f, "- oo"},
      {M::kFaderbank1, 1, 1e-10f, 0.0f, "- oo"},  // twice the value is below the off level
      {M::kFaderbank1, 1, -0.5f, 0.0f, "- oo"},
      {M::kFaderbank1, 1, 7.0f, 1.0f, "  6.0"},  // clamped
      {M::kFaderbank2, 1, 0.0f, 0.0f, "-oo"},
      {M::kFaderbank3, 1, 0.0f, 0.0f, "-oo  "},
      {M::kFaderbank3, 3, 0.0f, 0.0f, "-oo  "},
      {M::kFaderbank3, 3, 1.0f, 1.0f, "  6.0"},
      // Sends: 0 dB at the top, point 1 of the send curve, off at 0.
      {M::kFaderbank1, 5, 1.0f, 1.0f, "  0.0"},
      {M::kFaderbank1, 13, 1.0f / 127.0f, 1.0f / 127.0f, "-78.2"},
      {M::kFaderbank1, 6, 101.0f / 127.0f, 101.0f / 127.0f, "- 6.0"},
      {M::kFaderbank1, 12, 0.0f, 0.0f, "- oo"},
      {M::kFaderbank2, 4, 1.0f, 1.0f, "  0.0"},
      {M::kFaderbank2, 4, 0.0f, 0.0f, "-oo"},
      // Switches answer their target.
      {M::kFaderbank1, 0, 0.49f, 0.0f, "ON"},
      {M::kFaderbank1, 7, 0.5f, 1.0f, "OFF"},
      {M::kFaderbank3, 0, 0.2f, 0.0f, "ON"},
      {M::kFaderbank1, 3, 0.2f, floor12, "PRE"},
      {M::kFaderbank1, 11, 0.7f, 1.0f, "POST"},
      {M::kFaderbank2, 3, 0.0f, floor12, "PRE"},
      // Pans: the two index rules.
      {M::kFaderbank1, 2, 0.5f, 0.5f, "Center"},
      {M::kFaderbank1, 2, 1.0f, 1.0f, "R63"},
      {M::kFaderbank1, 9, 0.0f, 0.0f, "L63"},
      {M::kFaderbank1, 2, 0.25f, 0.25f, "L32"},
      {M::kFaderbank2, 2, 0.75f, 0.75f, "R32"},
      {M::kFaderbank3, 2, 0.25f, 0.25f, "L31"},
      {M::kFaderbank3, 2, 1.0f, 1.0f, "R63"},
      {M::kFaderbank3, 2, 0.5f, 0.5f, "Center"},
      // A NaN is taken as 0 before the clamp.
      {M::kFaderbank1, 1, NAN, 0.0f, "- oo"},
      {M::kFaderbank1, 0, NAN, 0.0f, "ON"},
      {M::kFaderbank1, 2, NAN, 0.0f, "L63"},
      {M::kFaderbank1, 1, INFINITY, 1.0f, "  6.0"},
  };
  for (const Case& c : cases) {
    FaderbankRig rig(c.model);
    rig.fx.setParameter(c.index, c.value);
    char text[256] = {};
    rig.fx.getParameterDisplay(c.index, text);
    EXPECT_EQ(rig.fx.getParameter(c.index), c.stored)
        << "model " << static_cast<int>(c.model) << " index " << c.index << " value " << c.value;
    EXPECT_STREQ(text, c.text) << "model " << static_cast<int>(c.model) << " index " << c.index << " value "
                               << c.value;
  }
}

TEST(FaderbankParameters, IndexOutsideTheModuleIsIgnored)
{
  for (FaderbankModel model : {FaderbankModel::kFaderbank1, FaderbankModel::kFaderbank2, FaderbankModel::kFaderbank3}) {
    FaderbankRig rig(model);
    const VstInt32 n = rig.fx.getAeffect()->numParams;
    std::vector<float> before;
    for (VstInt32 i = 0; i < n; ++i) before.push_back(rig.fx.getParameter(i));
    for (VstInt32 bad : {-1, n, kFaderbankMaxParams, 1000, INT32_MAX, INT32_MIN}) {
      rig.fx.setParameter(bad, 0.0f);
      rig.fx.getAeffect()->setParameter(rig.fx.getAeffect(), bad, 0.0f);
      EXPECT_EQ(rig.fx.getParameter(bad), 0.0f);
      char text[256];
      std::memset(text, 'x', sizeof text);
      rig.fx.getParameterName(bad, text);
      EXPECT_STREQ(text, "");
      rig.fx.getParameterDisplay(bad, text);
      EXPECT_STREQ(text, "");
      rig.fx.getParameterLabel(bad, text);
      EXPECT_STREQ(text, "");
    }
    for (VstInt32 i = 0; i < n; ++i) EXPECT_EQ(rig.fx.getParameter(i), before[i]) << i;
  }
}

TEST(FaderbankProgram, OneProgramWithItsNameKeptToTwentyFourCharacters)
{
  FaderbankRig rig(FaderbankModel::kFaderbank2);
  AEffect* e = rig.fx.getAeffect();
  EXPECT_EQ(e->numPrograms, 1);
  char name[256] = {};
  e->dispatcher(e, effGetProgramName, 0, 0, name, 0.0f);
  EXPECT_STREQ(name, "defalut");

  char mine[] = "Live mix";
  e->dispatcher(e, effSetProgramName, 0, 0, mine, 0.0f);
  e->dispatcher(e, effGetProgramName, 0, 0, name, 0.0f);
  EXPECT_STREQ(name, "Live mix");

  char longName[] = "A name far longer than twenty-four characters";
  e->dispatcher(e, effSetProgramName, 0, 0, longName, 0.0f);
  std::memset(name, 'x', sizeof name);
  e->dispatcher(e, effGetProgramName, 0, 0, name, 0.0f);
  EXPECT_STREQ(name, std::string(longName, 24).c_str());
}

}  // namespace
