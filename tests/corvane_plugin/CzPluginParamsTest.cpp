// The 96 parameters: storing, display texts, names and labels, the special
// setters and what reaches the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "paramvalues/ParamValues.h"
#include "tests/corvane_plugin/CzPluginFixture.h"

using cztest::EngineCall;
using cztest::Host;
using cztest::Instance;

namespace {

void SetLocked(Instance& in, int index, float value)
{
  in.Locked([&] { in.vst->SetParam(index, value, 0, false); });
}

}  // namespace

TEST(CzPluginParams, StoredValuesAndDisplays)
{
  struct Case {
    int index;
    float value;
    float stored;
    const char* display;
  };
  const Case cases[] = {
      {0, 0.5f, 0.5f, " 5.00"},          {0, 1.0f, 1.0f, "10.00"},        {0, 0.0f, 0.0f, " 0.00"},
      {1, 0.5f, 0.5f, " 0.00"},          {1, 1.0f, 1.0f, "+ 5.00"},       {1, 0.0f, 0.0f, "- 5.00"},
      {1, 0.75f, 0.75f, "+ 2.50"},       {2, 0.9f, 1.0f, " 4'"},          {2, 0.5f, 0.5f, " 8'"},
      {2, 0.3f, 0.0f, "16'"},            {3, 0.0f, 0.0f, "SAW"},          {3, 0.5f, 0.5f, " PW"},
      {3, 1.0f, 1.0f, "PWM"},            {6, 0.0f, 0.0f, "2 OCT"},        {6, 1.0f, 1.0f, "OFF  "},
      {9, 0.25f, 0.25f, "- 2.50"},       {10, 2.0f / 3.0f, 2.0f / 3.0f, "100.0"},
      {10, 1.0f, 1.0f, "150.0"},         {11, 0.4f, 0.0f, "GATE"},        {11, 0.6f, 1.0f, "  EG"},
      {12, 0.5f, 0.5f, "0"},             {12, 0.0f, 0.0f, "-10"},         {12, 1.0f, 1.0f, "+10"},
      {12, 0.1f, 0.1f, "-8"},            {13, 1.0f, 1.0f, "ON"},          {13, 0.2f, 0.0f, "OFF"},
      {15, 1.0f, 1.0f, " FULL"},         {16, 0.0f, 0.0f, "UP/DOWN"},     {16, 1.0f, 1.0f, "     UP"},
      {17, 0.5f, 1.0f, "ON"},            {18, 0.0f, 0.0f, " OFF"},        {18, 0.5f, 0.5f, "LOW "},
      {18, 1.0f, 1.0f, "HIGH"},          {19, 1.0f / 6.0f, 1.0f / 6.0f, "2.00"},
      {19, 1.0f, 1.0f, "12.00"},         {23, 0.5f, 0.5f, "VCF"},         {28, 0.0f, 0.0f, "     OFF"},
      {28, 0.34f, 1.0f / 3.0f, "  CHORUS"}, {28, 0.7f, 2.0f / 3.0f, "   PHASE"},
      {28, 1.0f, 1.0f, "ENSEMBLE"},      {30, 0.5f, 0.5f, " 0.00"},       {31, 1.0f, 1.0f, "10.00"},
      {32, 1.0f, 1.0f, "ON"},            {33, 0.0f, 0.0f, " CHORD"},      {33, 0.5f, 0.5f, "UNISON"},
      {33, 1.0f, 1.0f, "  POLY"},        {34, 0.7f, 0.0f, ""},            {47, 0.7f, 0.0f, ""},
      {48, 0.25f, 0.25f, " 2.50"},       {49, 0.5f, 0.5f, "CENTER"},      {49, 1.0f, 1.0f, "R5.00"},
      {49, 0.0f, 0.0f, "L5.00"},         {49, 0.6f, 0.6f, "R1.00"},
      {50, 124.0f / 380.0f, 124.0f / 380.0f, "144.0"},
      {50, 0.0f, 0.0f, "20.0"},          {50, 1.0f, 1.0f, "400.0"},       {51, 0.0f, 0.0f, "OFF"},
      {52, 0.5f, 0.5f, "+00"},           {52, 0.0f, 0.0f, "-24"},         {52, 1.0f, 1.0f, "+24"},
      {53, 0.3f, 0.3f, ""},              {54, 0.05f, 0.05f, " 0.50"},     {56, 1.0f, 1.0f, "ON"},
      {58, 0.0f, 0.0f, "1/1  "},         {58, 1.0f, 1.0f, "1/32 "},       {58, 7.0f / 9.0f, 7.0f / 9.0f, "1/16 "},
      {58, 0.9f, 8.0f / 9.0f, "1/16T"},  {59, 1.0f, 1.0f, "01"},          {59, 0.0f, 0.0f, "16"},
      {63, 0.5f, 1.0f - 7.0f / 15.0f, "08"}, {64, 0.5f, 0.5f, " 0.00"},   {71, 1.0f, 1.0f, "+ 5.00"},
      {72, 5.0f / 31.0f, 5.0f / 31.0f, "06"}, {72, 1.0f, 1.0f, "32"},    {72, 0.0f, 0.0f, "01"},
      {74, 0.0f, 0.0f, "None"},          {74, 0.125f, 0.125f, "Velocity"}, {74, 0.25f, 0.25f, "KBD Track"},
      {74, 0.375f, 0.375f, "Pressure"},  {74, 0.5f, 0.5f, "Pitch Bend"}, {74, 0.625f, 0.625f, "Modulation"},
      {74, 0.75f, 0.75f, "Breath"},      {74, 0.875f, 0.875f, "CC16"},    {74, 1.0f, 1.0f, "CC17"},
      {76, 1.0f, 1.0f, "10.00"},         {77, 0.0f, 0.0f, " 0.00"},       {80, 0.5f, 0.0f, ""},
      {94, 0.5f, 0.0f, ""},              {95, 0.5f, 0.0f, ""},
  };
  Instance in;
  for (const Case& c : cases) {
    SetLocked(in, c.index, c.value);
    EXPECT_FLOAT_EQ(in.Get(c.index), c.stored) << "parameter " << c.index << " value " << c.value;
    EXPECT_EQ(in.Display(c.index), c.display) << "parameter " << c.index << " value " << c.value;
  }
}

// Every parameter takes back what it gave: the stored value sent again comes
// back unchanged, and every display text ends within the parameter text size.
TEST(CzPluginParams, EveryValueRoundTripsAndEveryTextIsTerminated)
{
  Instance in;
  for (int index = 0; index < 96; ++index) {
    for (float v : {0.0f, 0.13f, 0.37f, 0.5f, 0.61f, 0.88f, 1.0f}) {
      if (index == 73 || index == 72) continue;  // coupled to each other (below)
      SetLocked(in, index, v);
      const float stored = in.Get(index);
      SetLocked(in, index, stored);
      EXPECT_EQ(in.Get(index), stored) << index << " " << v;
      char text[64];
      std::memset(text, 'x', sizeof text);
      in.Dispatch(effGetParamDisplay, index, 0, text);
      EXPECT_LT(strnlen(text, sizeof text), static_cast<size_t>(kCzParamTextSize)) << index;
      std::memset(text, 'x', sizeof text);
      in.Dispatch(effGetParamName, index, 0, text);
      const size_t nameEnd =
          CCorvaneVst::ParamInfo(index).hidden ? 1 + strnlen(text + 1, sizeof text - 1) : strnlen(text, sizeof text);
      EXPECT_LT(nameEnd, static_cast<size_t>(kCzParamTextSize)) << index;
      std::memset(text, 'x', sizeof text);
      in.Dispatch(effGetParamLabel, index, 0, text);
      EXPECT_LT(strnlen(text, sizeof text), static_cast<size_t>(kCzParamTextSize)) << index;
    }
  }
}

TEST(CzPluginParams, NamesAndLabels)
{
  Instance in;
  EXPECT_EQ(in.Name(0), "VOLUME");
  EXPECT_EQ(in.Name(9), "VCF EG INTENSITY");
  EXPECT_EQ(in.Name(77), "VIBRATO INT");
  EXPECT_EQ(in.Name(34), "");
  EXPECT_EQ(in.Name(96), "");

  // Hidden names: an empty text whose second byte starts the name.
  for (int hidden : {18, 30, 31, 33, 64, 71, 72, 73, 74, 75}) {
    char text[64] = {};
    std::memset(text, 'x', sizeof text);
    in.Dispatch(effGetParamName, hidden, 0, text);
    EXPECT_EQ(text[0], '\0') << hidden;
  }
  EXPECT_EQ(in.Name(18), "OUTPUT SWITCH");
  EXPECT_EQ(in.Name(65), "EXT.MOD.1 > VCF CUTOFF");

  // FX SPEED reads as an intensity while the ensemble runs.
  EXPECT_EQ(in.Name(29), "FX SPEED");
  in.Set(28, 1.0f);
  EXPECT_EQ(in.Name(29), "FX INTENSITY");
  in.Set(28, 0.5f);
  EXPECT_EQ(in.Name(29), "FX SPEED");

  struct Label { int index; const char* text; };
  for (const Label& l : {Label{10, "%"}, Label{12, "dB"}, Label{0, ""}, Label{96, "---"}, Label{-1, "---"}}) {
    char label[64];
    std::memset(label, 'x', sizeof label);
    in.Dispatch(effGetParamLabel, l.index, 0, label);
    EXPECT_STREQ(label, l.text) << l.index;
  }
}

TEST(CzPluginParams, HostSetsOnlyAutomatableParameters)
{
  Instance in;
  const float bend = in.Get(30);
  in.Set(30, 0.9f);  // PITCH BEND: not automatable
  EXPECT_EQ(in.Get(30), bend);
  EXPECT_EQ(in.Dispatch(effCanBeAutomated, 30), 0);
  EXPECT_EQ(in.Dispatch(effCanBeAutomated, 7), 1);
  EXPECT_EQ(in.Dispatch(effCanBeAutomated, 40), 1);   // unnamed, automatable, does nothing
  EXPECT_EQ(in.Dispatch(effCanBeAutomated, 80), 0);
  EXPECT_EQ(in.Dispatch(effCanBeAutomated, 96), 0);
  in.Set(7, 0.25f);
  EXPECT_FLOAT_EQ(in.Get(7), 0.25f);
  in.Set(7, 7.0f);  // clamped
  EXPECT_FLOAT_EQ(in.Get(7), 1.0f);
  in.Set(7, std::numeric_limits<float>::quiet_NaN());  // never reaches the engine as such
  EXPECT_EQ(in.Get(7), 0.0f);
  EXPECT_EQ(in.engine->LastParam(ENG_CUTOFF), 0.0f);
  in.Set(7, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(in.Get(7), 0.0f);
}

TEST(CzPluginParams, EngineGetsTheStoredValue)
{
  Instance in;
  in.engine->calls.clear();
  in.Set(7, 0.3f);
  EXPECT_FLOAT_EQ(in.engine->LastParam(ENG_CUTOFF), 0.3f);
  in.Set(2, 0.9f);
  EXPECT_FLOAT_EQ(in.engine->LastParam(ENG_VCO_OCTAVE), 1.0f);
  in.Set(4, 0.2f);  // VCO PWM ADJUST lives in field 5 and drives engine 4
  EXPECT_FLOAT_EQ(in.engine->LastParam(ENG_PWM_ADJUST), 0.2f);
  EXPECT_FLOAT_EQ(in.vst->GetEditBuffer().fields[5], 0.2f);
  in.Set(48, 0.4f);  // FX SPREAD: field 44, engine 68
  EXPECT_FLOAT_EQ(in.engine->LastParam(ENG_FX_SPREAD), 0.4f);
  EXPECT_FLOAT_EQ(in.vst->GetEditBuffer().fields[44], 0.4f);
  in.Set(49, 0.7f);
  EXPECT_FLOAT_EQ(in.engine->LastParam(ENG_PAN), 0.7f);
  in.engine->calls.clear();
  SetLocked(in, 53, 0.7f);  // PITCH FINE is only stored
  EXPECT_FLOAT_EQ(in.Get(53), 0.7f);
  EXPECT_TRUE(in.engine->calls.empty());
}

TEST(CzPluginParams, ArpeggioAndHold)
{
  Instance in;
  in.Set(13, 0.0f);
  in.Set(32, 1.0f);
  EXPECT_EQ(in.Get(32), 1.0f);
  // Turning the arpeggiator on clears the hold.
  in.editor->params.clear();
  in.Set(13, 1.0f);
  EXPECT_EQ(in.Get(13), 1.0f);
  EXPECT_EQ(in.Get(32), 0.0f);
  ASSERT_GE(in.editor->params.size(), 2u);
  EXPECT_EQ(in.editor->params[0], (std::pair<int, float>{32, 0.0f}));
  EXPECT_EQ(in.editor->params[1], (std::pair<int, float>{13, 1.0f}));
  // ... and refuses it while on, telling the editor 0.
  in.editor->params.clear();
  in.Set(32, 1.0f);
  EXPECT_EQ(in.Get(32), 0.0f);
  ASSERT_EQ(in.editor->params.size(), 1u);
  EXPECT_EQ(in.editor->params[0], (std::pair<int, float>{32, 0.0f}));
  // The same switch again does nothing.
  in.engine->calls.clear();
  in.Set(13, 0.9f);
  EXPECT_EQ(in.engine->LastParam(ENG_ARPEGGIO), -1.0f);
}

TEST(CzPluginParams, KeyAssignAlwaysStartsTheMute)
{
  Instance in;
  in.Midi(0x90, 60, 100);  // an instance that has played: there is something to mute
  in.Locked([&] { in.vst->SetParam(33, 1.0f, 0, false); });
  in.Render(4096);  // let any sequence run out
  ASSERT_EQ(in.vst->GetFadeState(), 0);
  in.engine->calls.clear();
  in.Locked([&] { in.vst->SetParam(33, 1.0f, 0, false); });  // its current value
  EXPECT_EQ(in.vst->GetFadeState(), 1);
  EXPECT_EQ(in.engine->Of(EngineCall::kFadeOut).size(), 1u);
  EXPECT_EQ(in.engine->LastParam(ENG_ASSIGN_POLY), -1.0f);  // nothing else changed
  // A new mode goes to the engine at the switch, 20 ms later.
  in.Locked([&] { in.vst->SetParam(33, 0.5f, 0, false); });
  EXPECT_EQ(in.engine->LastParam(ENG_ASSIGN_UNISON), -1.0f);
  in.Render(882);
  EXPECT_EQ(in.vst->GetFadeState(), 2);
  EXPECT_EQ(in.engine->LastParam(ENG_ASSIGN_UNISON), 1.0f);
  EXPECT_EQ(in.Display(33), "UNISON");
}

TEST(CzPluginParams, VoiceCountsStayConsistent)
{
  Instance in;
  EXPECT_EQ(in.Display(72), "06");  // a fresh instance has six voices
  EXPECT_EQ(in.Display(73), "01");
  SetLocked(in, 72, GFStepToNormal(8, 32, 1));
  SetLocked(in, 73, GFStepToNormal(8, 16, 1));
  EXPECT_EQ(in.Display(73), "08");
  // Four voices in all lower eight per key to four first.
  SetLocked(in, 72, GFStepToNormal(4, 32, 1));
  EXPECT_EQ(in.Display(72), "04");
  EXPECT_EQ(in.Display(73), "04");
  // More per key than in all is cut to the total.
  SetLocked(in, 73, 1.0f);
  EXPECT_EQ(in.Display(73), "04");
}

TEST(CzPluginParams, ExternalModulationSourcesNeverShareASource)
{
  Instance in;
  SetLocked(in, 74, GFStepToNormal(1, 9, 0));
  SetLocked(in, 75, GFStepToNormal(3, 9, 0));
  // Setting source 2 to source 1's step moves source 1 to "None".
  SetLocked(in, 75, GFStepToNormal(1, 9, 0));
  EXPECT_EQ(in.Display(74), "None");
  EXPECT_EQ(in.Display(75), "Velocity");
  // And the other way round.
  SetLocked(in, 74, GFStepToNormal(1, 9, 0));
  EXPECT_EQ(in.Display(75), "None");
  // "None" may be shared.
  SetLocked(in, 74, 0.0f);
  EXPECT_EQ(in.Display(74), "None");
  EXPECT_EQ(in.Display(75), "None");
  // Choosing source 1's own step again changes nothing, not even its value.
  SetLocked(in, 74, GFStepToNormal(6, 9, 0));
  in.engine->calls.clear();
  SetLocked(in, 74, GFStepToNormal(6, 9, 0));
  EXPECT_TRUE(in.engine->Of(EngineCall::kExtModValue).empty());
  EXPECT_TRUE(in.engine->Of(EngineCall::kExtModSource).empty());
}

TEST(CzPluginParams, HiddenParametersActOnlyUnderTheRack)
{
  for (bool rack : {false, true}) {
    Host().product = rack ? "Quorumrack" : "Quorumrack Pro";
    Instance in;
    in.Set(7, 0.2f);
    ASSERT_TRUE(in.vst->IsModified());
    in.Set(94, 1.0f);
    EXPECT_EQ(in.vst->IsModified(), !rack) << rack;
    EXPECT_EQ(in.Get(94), 0.0f);
    EXPECT_EQ(in.vst->GetSavedEditBuffer().fields[7] == 0.2f, rack);

    in.Set(95, GFStepToNormal(3, 17, -1));  // channel 3
    EXPECT_EQ(in.vst->GetIgnoredControlChannel(), rack ? 3 : -1);
    EXPECT_FLOAT_EQ(in.Get(95), GFStepToNormal(rack ? 3 : -1, 17, -1));
    in.Set(95, 0.0f);
    EXPECT_EQ(in.vst->GetIgnoredControlChannel(), -1);
  }
  Host().product = "Nimbra Test Host";
}

TEST(CzPluginParams, AutomationFromThePanelsReachesTheHost)
{
  Instance in;
  Host().Clear();
  in.vst->setParameterAutomated(7, 0.625f);
  ASSERT_EQ(Host().Automations().size(), 1u);
  EXPECT_EQ(Host().Automations()[0].first, 7);
  EXPECT_FLOAT_EQ(Host().Automations()[0].second, 0.625f);
  EXPECT_FLOAT_EQ(in.Get(7), 0.625f);
  // Changes from MIDI are not reported as automation.
  in.Midi(0xB0, 74, 127);
  EXPECT_FLOAT_EQ(in.Get(7), 1.0f);
  EXPECT_EQ(Host().Automations().size(), 1u);
}

TEST(CzPluginParams, ModifiedFlagFollowsTheEditBuffer)
{
  Instance in;
  EXPECT_FALSE(in.vst->IsModified());
  in.Set(0, in.Get(0));  // unchanged value
  EXPECT_FALSE(in.vst->IsModified());
  in.Midi(0xE0, 0, 100);  // the bend never marks the program
  EXPECT_FALSE(in.vst->IsModified());
  in.Set(0, 0.3f);
  EXPECT_TRUE(in.vst->IsModified());
  ASSERT_FALSE(in.editor->modified.empty());
  EXPECT_TRUE(in.editor->modified.back());
  char name[32] = "Renamed";
  in.Dispatch(effSetProgram, 0, 3);
  EXPECT_FALSE(in.vst->IsModified());
  in.Dispatch(effSetProgramName, 0, 0, name);
  EXPECT_TRUE(in.vst->IsModified());
  char back[64] = {};
  in.Dispatch(effGetProgramName, 0, 0, back);
  EXPECT_STREQ(back, "Renamed");
}
