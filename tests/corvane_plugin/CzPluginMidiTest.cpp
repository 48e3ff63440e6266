// MIDI input: notes and the damper, controllers through the map, learning a
// controller, program changes, pressure and bend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paramvalues/ParamValues.h"
#include "tests/corvane_plugin/CzPluginFixture.h"

using cztest::EngineCall;
using cztest::Host;
using cztest::Instance;

TEST(CzPluginMidi, ControllerValuesMapOntoParameters)
{
  Instance in;
  struct Case { int value; float cutoff; };
  for (const Case& c : {Case{127, 1.0f}, Case{1, 0.0f}, Case{0, 0.0f}, Case{64, 63.0f / 126.0f}}) {
    in.Midi(0xB0, 74, static_cast<uint8_t>(c.value));
    EXPECT_FLOAT_EQ(in.Get(7), c.cutoff) << c.value;
  }
  // The channel does not matter to the map.
  in.Midi(0xB5, 74, 127);
  EXPECT_FLOAT_EQ(in.Get(7), 1.0f);
  EXPECT_EQ(in.vst->GetControllerValue(74), 127);
  // Unassigned controllers move nothing.
  const std::vector<uint8_t> before = cztest::GetChunk(in, true);
  in.Midi(0xB0, 3, 90);
  EXPECT_EQ(cztest::GetChunk(in, true), before);
}

TEST(CzPluginMidi, TempoSyncRedirectsRateControllers)
{
  Instance in;
  in.Locked([&] { in.vst->AssignControllerToParam(20, 30); });
  in.Set(57, 0.0f);
  in.Midi(0xB0, 30, 127);
  EXPECT_FLOAT_EQ(in.Get(20), 1.0f);
  in.Set(57, 1.0f);  // MG TEMPO SYNC: the controller moves MG TIMES instead
  in.Midi(0xB0, 30, 1);
  EXPECT_FLOAT_EQ(in.Get(20), 1.0f);
  EXPECT_EQ(in.Display(59), "16");
  // ARP SPEED (controller 21) likewise moves ARP TIMES under ARP TEMPO SYNC.
  in.Set(61, 1.0f);
  const float speed = in.Get(14);
  in.Midi(0xB0, 21, 127);
  EXPECT_EQ(in.Get(14), speed);
  EXPECT_EQ(in.Display(63), "01");
}

TEST(CzPluginMidi, IgnoredChannelKeepsModulationButSkipsTheMap)
{
  Host().product = "Quorumrack";
  Instance in;
  Host().product = "Nimbra Test Host";
  in.Set(95, GFStepToNormal(0, 17, -1));  // channel 0 (the rack sends that)
  ASSERT_EQ(in.vst->GetIgnoredControlChannel(), 0);
  in.Locked([&] { in.vst->SetParam(74, GFStepToNormal(5, 9, 0), 0, false); });  // ext mod 1 from source 0 (CC 1)
  in.editor->controlChanges.clear();
  in.engine->calls.clear();
  const float cutoff = in.Get(7);
  in.Midi(0xB0, 74, 12);
  in.Midi(0xB0, 1, 127);
  EXPECT_EQ(in.Get(7), cutoff);
  EXPECT_FLOAT_EQ(in.Get(31), 1.0f);                 // MODULATION still moves
  const auto ext = in.engine->Of(EngineCall::kExtModValue);
  ASSERT_EQ(ext.size(), 1u);                         // and the source still feeds
  EXPECT_EQ(ext[0].a, 0);
  EXPECT_FLOAT_EQ(ext[0].value, 1.0f);               // unipolar: 0.5 + 0.5 x
  EXPECT_TRUE(in.editor->controlChanges.empty());
  // Another channel is mapped.
  in.Midi(0xB1, 74, 127);
  EXPECT_FLOAT_EQ(in.Get(7), 1.0f);
  EXPECT_EQ(in.editor->controlChanges.size(), 1u);
}

TEST(CzPluginMidi, ReceiveSwitchesDropMessages)
{
  Instance in;
  in.Locked([&] { in.vst->SetGlobalParam(14, 1.0f); });
  in.engine->calls.clear();
  in.Midi(0x90, 60, 100);
  in.Midi(0xB0, 64, 127);   // the damper is dropped too
  in.Midi(0x80, 60, 0);
  in.Midi(0xB0, 123, 0);    // and all notes off
  in.Midi(0xB0, 74, 0);
  EXPECT_EQ(in.vst->GetControllerValue(64), 0);
  EXPECT_EQ(in.engine->Of(EngineCall::kNoteOff).size(), 1u);  // the key's own note-off
  EXPECT_TRUE(in.engine->Of(EngineCall::kAllNotesOff).empty());
  EXPECT_FLOAT_EQ(in.Get(7), 1.0f);

  in.Locked([&] { in.vst->SetGlobalParam(15, 1.0f); });
  in.Midi(0xC0, 4, 0);
  EXPECT_EQ(in.vst->getProgram(), 0);
  in.Locked([&] { in.vst->SetGlobalParam(15, 0.0f); });
  in.Midi(0xC0, 4, 0);
  EXPECT_EQ(in.vst->getProgram(), 4);
}

TEST(CzPluginMidi, DamperHoldsNoteOffsUntilItComesUp)
{
  Instance in;
  in.engine->calls.clear();
  in.Midi(0x90, 60, 100, 3);
  in.Midi(0xB0, 64, 127, 5);
  in.Midi(0x80, 60, 0, 9);
  in.Midi(0x90, 62, 90, 10);
  in.Midi(0x90, 62, 0, 11);   // a note-on with velocity 0 is a note-off
  in.Midi(0x90, 62, 80, 12);  // the same key again under the damper
  in.Midi(0x80, 62, 0, 13);
  EXPECT_TRUE(in.engine->Of(EngineCall::kNoteOff).empty());
  in.Midi(0xB0, 64, 0, 37);
  const auto offs = in.engine->Of(EngineCall::kNoteOff);
  ASSERT_EQ(offs.size(), 3u);
  EXPECT_EQ(offs[0].a, 60);
  EXPECT_EQ(offs[1].a, 62);
  EXPECT_EQ(offs[2].a, 62);
  for (const EngineCall& c : offs) EXPECT_EQ(c.frame, 37);
  // Notes reach the engine with their own frames.
  const auto ons = in.engine->Of(EngineCall::kNote);
  ASSERT_EQ(ons.size(), 3u);
  EXPECT_EQ(ons[0].frame, 3);
  EXPECT_EQ(ons[2].frame, 12);
  // A key held through the pedal is not released by it.
  in.engine->calls.clear();
  in.Midi(0x90, 64, 100);
  in.Midi(0xB0, 64, 127);
  in.Midi(0xB0, 64, 0);
  EXPECT_TRUE(in.engine->Of(EngineCall::kNoteOff).empty());
}

TEST(CzPluginMidi, ChannelModeMessages)
{
  Instance in;
  in.engine->calls.clear();
  in.Midi(0xB0, 120, 0, 4);
  ASSERT_EQ(in.engine->Of(EngineCall::kResetVoices).size(), 1u);
  EXPECT_EQ(in.engine->Of(EngineCall::kResetVoices)[0].frame, 4);
  for (int c = 123; c <= 127; ++c) in.Midi(0xB0, static_cast<uint8_t>(c), 0);
  EXPECT_EQ(in.engine->Of(EngineCall::kAllNotesOff).size(), 5u);

  // Reset all controllers: wheel down, damper up, bend centred.
  in.Midi(0xB0, 1, 100);
  in.Midi(0xE0, 0, 127);
  in.Midi(0xB0, 64, 127);
  in.Midi(0xB0, 121, 0);
  EXPECT_EQ(in.Get(31), 0.0f);
  EXPECT_EQ(in.vst->GetControllerValue(64), 0);
  EXPECT_FLOAT_EQ(in.Get(30), 8191.0f / 16382.0f);
}

TEST(CzPluginMidi, ProgramChanges)
{
  Instance in;
  Host().Clear();
  in.Midi(0xC0, 31, 0);
  EXPECT_EQ(in.vst->getProgram(), 31);
  in.Midi(0xC0, 32, 0);
  EXPECT_EQ(in.vst->getProgram(), 31);
  // Two changes inside one request make one display update.
  Host().Clear();
  VstMidiEvent e[2] = {};
  VstEvents list{};
  list.numEvents = 2;
  for (int i = 0; i < 2; ++i) {
    e[i].type = kVstMidiType;
    e[i].midiData[0] = static_cast<char>(0xC0);
    e[i].midiData[1] = static_cast<char>(3 + i);
    list.events[i] = reinterpret_cast<VstEvent*>(&e[i]);
  }
  in.Dispatch(effProcessEvents, 0, 0, &list);
  EXPECT_EQ(in.vst->getProgram(), 4);
  EXPECT_EQ(Host().Count(audioMasterUpdateDisplay), 1);
  // A program request outside the programs changes nothing but still flushes.
  in.vst->RequestDisplayUpdate(false);
  in.Dispatch(effSetProgram, 0, 40);
  EXPECT_EQ(in.vst->getProgram(), 4);
  EXPECT_EQ(Host().Count(audioMasterUpdateDisplay), 2);
  in.Dispatch(effSetProgram, 0, 40);
  EXPECT_EQ(Host().Count(audioMasterUpdateDisplay), 2);
}

TEST(CzPluginMidi, PressureBendAndControllerSourcesFeedTheExternalModulations)
{
  Instance in;
  in.Locked([&] {
    in.vst->SetParam(74, GFStepToNormal(3, 9, 0), 0, false);  // ext 1: pressure
    in.vst->SetParam(75, GFStepToNormal(4, 9, 0), 0, false);  // ext 2: pitch bend
  });
  in.engine->calls.clear();
  in.Midi(0xD0, 127, 0);
  in.Midi(0xE0, 0, 64);
  auto ext = in.engine->Of(EngineCall::kExtModValue);
  ASSERT_EQ(ext.size(), 2u);
  EXPECT_EQ(ext[0].a, 0);
  EXPECT_FLOAT_EQ(ext[0].value, 1.0f);
  EXPECT_EQ(ext[1].a, 1);
  EXPECT_FLOAT_EQ(ext[1].value, 8191.0f / 16382.0f);
  EXPECT_FLOAT_EQ(in.Get(30), 8191.0f / 16382.0f);

  // Source 2 (controller 16) is bipolar: its value goes on as it is.
  in.Locked([&] { in.vst->SetParam(74, GFStepToNormal(7, 9, 0), 0, false); });
  in.engine->calls.clear();
  in.Midi(0xB0, 16, 64);
  ext = in.engine->Of(EngineCall::kExtModValue);
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_FLOAT_EQ(ext[0].value, 63.0f / 126.0f);
  // With the channel-pressure switch on, pressure is dropped.
  in.Locked([&] {
    in.vst->SetParam(74, GFStepToNormal(3, 9, 0), 0, false);
    in.vst->SetGlobalParam(16, 1.0f);
  });
  in.engine->calls.clear();
  in.Midi(0xD0, 127, 0);
  EXPECT_TRUE(in.engine->Of(EngineCall::kExtModValue).empty());
}

TEST(CzPluginMidi, LearnTakesTheNextController)
{
  Instance in;
  // The panel arms VCO OCTAVE; controller 74 (VCF CUTOFF in the built-in map) comes in.
  in.editor->learnParameter = 2;
  in.editor->assigns.clear();
  const float cutoff = in.Get(7);
  in.Midi(0xB0, 74, 127);
  ASSERT_EQ(in.editor->assigns.size(), 3u);
  EXPECT_EQ(in.editor->assigns[0].parameter, 7);
  EXPECT_EQ(in.editor->assigns[0].controller, 255);
  EXPECT_EQ(in.editor->assigns[1].parameter, 2);
  EXPECT_EQ(in.editor->assigns[1].controller, 255);
  EXPECT_EQ(in.editor->assigns[2].parameter, 2);
  EXPECT_EQ(in.editor->assigns[2].controller, 74);
  EXPECT_EQ(in.vst->GetControllerOfParam(2), 74);
  EXPECT_EQ(in.vst->GetControllerOfParam(7), -1);
  EXPECT_EQ(in.vst->GetParamOfController(22), 255);
  // The learning controller moves its new parameter at once, not the old one.
  EXPECT_FLOAT_EQ(in.Get(2), 1.0f);
  EXPECT_EQ(in.Get(7), cutoff);
  in.Midi(0xB0, 74, 1);
  EXPECT_FLOAT_EQ(in.Get(2), 0.0f);
}

TEST(CzPluginMidi, MapOperations)
{
  Instance in;
  in.editor->assigns.clear();
  // "None" frees the parameter and tells the editor once more.
  in.Locked([&] { in.vst->AssignControllerToParam(7, 255); });
  ASSERT_EQ(in.editor->assigns.size(), 2u);
  EXPECT_EQ(in.editor->assigns[0].parameter, 7);
  EXPECT_EQ(in.editor->assigns[1].parameter, 7);
  EXPECT_EQ(in.editor->assigns[1].controller, 255);
  EXPECT_EQ(in.vst->GetParamOfController(74), 255);
  EXPECT_EQ(in.vst->GetParamOfController(22), 2);  // nothing else changed

  // Controllers 96 and up, and parameters outside 0..95, are not assigned.
  EXPECT_EQ(in.vst->GetParamOfController(96), -1);
  EXPECT_EQ(in.vst->GetControllerOfParam(96), -1);
  in.Locked([&] { in.vst->SetControllerMapEntry(100, 3); });
  in.Locked([&] { in.vst->AssignControllerToParam(96, 5); });
  EXPECT_EQ(in.vst->GetParamOfController(5), 255);

  // A map entry takes its parameter from any other controller.
  in.Locked([&] { in.vst->SetControllerMapEntry(40, 2); });
  EXPECT_EQ(in.vst->GetParamOfController(40), 2);
  EXPECT_EQ(in.vst->GetParamOfController(22), 255);
  in.Locked([&] { in.vst->SetControllerMapEntry(40, 200); });
  EXPECT_EQ(in.vst->GetParamOfController(40), 255);
}

TEST(CzPluginMidi, ControllerNames)
{
  struct Case { int controller; const char* longName; const char* shortName; };
  const Case cases[] = {{10, "CC10:Pan", "Pan"},           {64, "CC64:Damper Pedal", "Damper"},
                        {0, "CC 0:Bank Select", "Bank Select"}, {3, "CC 3", "CC 3"},
                        {100, "CC100", "CC100"},           {127, "No Assign", "No Assign"},
                        {255, "No Assign", "No Assign"},   {95, "CC95:FX 5 Depth", "FX 5 Depth"},
                        {66, "CC66:Sostenuto Pedal", "Sostenuto"}};
  for (const Case& c : cases) {
    char text[32];
    CZ4417Vst::GetControllerName(c.controller, text, sizeof text);
    EXPECT_STREQ(text, c.longName) << c.controller;
    CZ4417Vst::GetControllerShortName(c.controller, text, sizeof text);
    EXPECT_STREQ(text, c.shortName) << c.controller;
  }
  char small[6];
  CZ4417Vst::GetControllerName(10, small, sizeof small);
  EXPECT_STREQ(small, "CC10:");
}

