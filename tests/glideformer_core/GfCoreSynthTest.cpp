// Edit buffers, the edit rule and its notifications, auditions, renames and
// writes of the synthesizer object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "GfCoreTestSupport.h"
#include "platform/vst2/vst2.h"

using K = std::vector<int>;

TEST(GfCoreSynth, ConstructionSelectsTheFirstPerformance)
{
  SynthRig r;
  EXPECT_EQ(r.s().getCurrentBank(), 0);
  EXPECT_EQ(r.s().getCurrentPerformance(), 0);
  ASSERT_NE(r.voice.source, nullptr);
  EXPECT_EQ(*r.voice.source, r.s().GetStoredPerformance(0, 0));
  EXPECT_NE(r.s().GetPartPatch(0), nullptr);
  EXPECT_EQ(r.s().GetPartPatch(1), nullptr);  // patch -1: silent part
  EXPECT_FLOAT_EQ(r.fx.masterLevel, 1.0f);
  char name[16];
  ASSERT_TRUE(r.s().getWaveName(0, 32, name, 1));
  EXPECT_STREQ(name, "Soft EP   ");
  ASSERT_TRUE(r.s().getWaveName(0, 33, name, 1));
  EXPECT_STREQ(name, "Hard EP   ");
  ASSERT_TRUE(r.s().getWaveName(0, 5, name, 1));
  EXPECT_EQ(std::strlen(name), 10u);
  EXPECT_EQ(name[0], '*');
  EXPECT_EQ(name[9], ' ');
}

TEST(GfCoreSynth, EditRuleLoadsOnTheFirstChangeOnly)
{
  SynthRig r;
  CGFSynth& s = r.s();
  r.host.clear();
  // Equal to the stored value while not edited: nothing loads.
  EXPECT_FALSE(s.setPartParameter(0, 0, 0, 2, 99));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfEqual}));
  int b, n;
  s.GetPerfEditOwner(&b, &n);
  EXPECT_EQ(b, kGFNoOwner);

  r.host.clear();
  EXPECT_TRUE(s.setPartParameter(0, 0, 0, 2, 50));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfLoaded, kGFPerfDiffers}));
  s.GetPerfEditOwner(&b, &n);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(*r.voice.source, s.GetCurrentPerformanceRecord());
  EXPECT_NE(s.GetCurrentPerformanceRecord(), s.GetStoredPerformance(0, 0));

  r.host.clear();
  EXPECT_TRUE(s.setPartParameter(0, 0, 0, 2, 60));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfDiffers}));
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 2, 0), 60);
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 2, 1), 99);

  // Back to the stored value: still an edit, now equal.
  r.host.clear();
  EXPECT_TRUE(s.setPartParameter(0, 0, 0, 2, 99));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfEqual}));

  // Editing another performance drops the buffer first.
  ASSERT_TRUE(s.selectPerformance(1, 7));
  r.host.clear();
  EXPECT_TRUE(s.setPartParameter(1, 7, 0, 9, -3));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfDropped, kGFPerfLoaded, kGFPerfDiffers}));
  EXPECT_EQ(r.host.events[0], (RecordingHost::Event{kGFPerfDropped, 0, 0, 0}));
  EXPECT_EQ(s.getPartParameter(1, 7, 0, 9, 0), -3);

  // Refusals.
  EXPECT_FALSE(s.setPartParameter(1, 7, 8, 2, 1));
  EXPECT_FALSE(s.setPartParameter(1, 7, 0, 17, 1));
  EXPECT_FALSE(s.setPartParameter(11, 7, 0, 2, 1));
  EXPECT_EQ(s.getPartParameter(1, 7, 8, 2, 0), kGFBadValue);
  EXPECT_FALSE(s.setPartParameter(2, 3, 0, 2, 1));  // not the current performance
}

TEST(GfCoreSynth, SelectingTheEditedPerformanceShowsTheEdits)
{
  SynthRig r;
  CGFSynth& s = r.s();
  ASSERT_TRUE(s.setPartParameter(0, 0, 0, 5, 36));
  ASSERT_TRUE(s.selectPerformance(2, 2));
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 5, 0), 0);  // not current: stored
  r.host.clear();
  ASSERT_TRUE(s.selectPerformance(0, 0));
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 5, 0), 36);
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfDiffers}));
  EXPECT_FALSE(s.selectPerformance(11, 0));
  EXPECT_FALSE(s.selectPerformance(0, 50));
}

TEST(GfCoreSynth, PatchEditsReachEveryPartPlayingThePatch)
{
  SynthRig r;
  CGFSynth& s = r.s();
  ASSERT_TRUE(s.setPartParameter(0, 0, 1, kPartPatchNum, 0));  // part 1 plays (0, 0) too
  r.host.clear();
  ASSERT_TRUE(s.setPatchParameter(0, 0, 14, 5));
  EXPECT_EQ(r.host.kinds(), (K{kGFPatchLoaded, kGFPatchDiffers, kGFPatchLoaded, kGFPatchDiffers}));
  EXPECT_EQ(r.host.events[1], (RecordingHost::Event{kGFPatchDiffers, 0, 0, 0}));
  EXPECT_EQ(r.host.events[3], (RecordingHost::Event{kGFPatchDiffers, 1, 0, 0}));
  EXPECT_EQ(s.getPatchParameter(0, 0, 14, 0), 5);
  EXPECT_EQ(s.getPatchParameter(0, 0, 14, 1), 0);
  EXPECT_NE(s.GetPartPatch(0), s.GetPartPatch(1));
  EXPECT_EQ(s.GetPartPatch(0)->repeats, 5);
  EXPECT_EQ(s.GetPartPatch(1)->repeats, 5);
  EXPECT_FALSE(s.isPartPatchEditUnchanged(0));
  EXPECT_TRUE(s.isPartPatchEditUnchanged(2));
  EXPECT_FALSE(s.isPartPatchEditUnchanged(8));

  // A second change loads nothing.
  r.host.clear();
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 65, 40));
  EXPECT_EQ(r.host.kinds(), (K{kGFPatchDiffers, kGFPatchDiffers}));

  // Pointing part 1 elsewhere and back finds its kept buffer again.
  ASSERT_TRUE(s.setPartParameter(0, 0, 1, kPartPatchNum, 4));
  EXPECT_EQ(s.GetPartPatch(1), s.GetStoredPatch(0, 4));
  ASSERT_TRUE(s.setPartParameter(0, 0, 1, kPartPatchNum, 0));
  EXPECT_EQ(s.GetPartPatch(1)->osc[0].cutoff, 40);
  // No patch at all.
  ASSERT_TRUE(s.setPartParameter(0, 0, 1, kPartPatchNum, -1));
  EXPECT_EQ(s.GetPartPatch(1), nullptr);
  // A patch no part plays: the patch operation answers true, the oscillator one false.
  EXPECT_TRUE(s.setPatchParameter(0, 9, 14, 3));
  EXPECT_FALSE(s.setOscParameter(0, 9, 0, 65, 3));
  EXPECT_EQ(s.getOscParameter(0, 9, 0, 65, 1), 99);
}

TEST(GfCoreSynth, OscillatorWaveBankAndNumberRules)
{
  SynthRig r;
  CGFSynth& s = r.s();
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 3, 500));
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 2, 0), 10);
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 3, 0), 500);
  r.host.clear();
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 2, 1));  // a RAM bank cannot hold a ROM wave
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 2, 0), 1);
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 3, 0), 31);
  EXPECT_EQ(r.host.kinds(), (K{kGFPatchDiffers, kGFWaveSeqEqual}));
  EXPECT_EQ(r.host.events[1], (RecordingHost::Event{kGFWaveSeqEqual, 1, 31, 0}));
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 2, 0));
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 3, 100));  // ROM wave: moves to ROM11
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 2, 0), 10);
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 3, 0), 100);
  EXPECT_FALSE(s.setOscParameter(0, 0, 0, 2, 11));
  EXPECT_FALSE(s.setOscParameter(0, 0, 0, 3, 516));
  EXPECT_FALSE(s.setOscParameter(0, 0, 0, 3, -1));
}

TEST(GfCoreSynth, EveryParameterRoundTripsThroughItsEncoding)
{
  // Each field kind with values at and beyond the ends of its type.
  struct Kind {
    const char* what;
    std::vector<int> params;
    std::vector<int> values;  // written value; read back as `expect` when given
    bool isSigned;
  };
  SynthRig r;
  CGFSynth& s = r.s();
  const std::vector<int> u8 = {0, 1, 99, 127, 128, 255};
  const std::vector<int> s8 = {-128, -1, 0, 1, 127};
  auto check = [&](auto set, auto get, int param, int v, int expect) {
    ASSERT_TRUE(set(param, v)) << "param " << param << " value " << v;
    EXPECT_EQ(get(param), expect) << "param " << param << " value " << v;
  };
  // Part fields (param 0 bank and 1 patch number are covered elsewhere).
  for (int p : {2, 4, 5, 6, 7, 8, 11, 12, 13})
    for (int v : u8)
      check([&](int pa, int va) { return s.setPartParameter(0, 0, 3, pa, va) || s.getPartParameter(0, 0, 3, pa, 0) == va; },
            [&](int pa) { return s.getPartParameter(0, 0, 3, pa, 0); }, p, v, v);
  for (int p : {3, 9, 10, 14, 15})
    for (int v : s8)
      check([&](int pa, int va) { return s.setPartParameter(0, 0, 3, pa, va) || s.getPartParameter(0, 0, 3, pa, 0) == va; },
            [&](int pa) { return s.getPartParameter(0, 0, 3, pa, 0); }, p, v, v);
  for (int v : {0, 1, 255, 256, 9999, 65535})
    check([&](int pa, int va) { return s.setPartParameter(0, 0, 3, pa, va) || s.getPartParameter(0, 0, 3, pa, 0) == va; },
          [&](int pa) { return s.getPartParameter(0, 0, 3, pa, 0); }, 16, v, v);
  for (int bank = 0; bank < kGFBankCount; ++bank) {
    ASSERT_TRUE(s.setPartParameter(0, 0, 3, 0, bank) || s.getPartParameter(0, 0, 3, 0, 0) == bank);
    EXPECT_EQ(s.getPartParameter(0, 0, 3, 0, 0), bank);
  }
  // Writing the mode byte keeps the bank group in bits 6-7 when the caller
  // writes back what it read.
  ASSERT_TRUE(s.setPartParameter(0, 0, 3, 0, 7));
  const int mode = s.getPartParameter(0, 0, 3, 4, 0);
  ASSERT_TRUE(s.setPartParameter(0, 0, 3, 4, (mode & ~0x0F) | (3 << 2) | 2));
  EXPECT_EQ(s.getPartParameter(0, 0, 3, 0, 0), 7);

  // Patch and oscillator fields, unsigned and signed.
  const std::vector<int> patchSigned = {17, 19, 21, 23, 24};
  for (int p = 0; p < kGFPatchParamCount; ++p) {
    const bool sg = std::find(patchSigned.begin(), patchSigned.end(), p) != patchSigned.end();
    for (int v : sg ? s8 : u8) {
      if (s.getPatchParameter(0, 0, p, 0) == v) continue;
      ASSERT_TRUE(s.setPatchParameter(0, 0, p, v));
      EXPECT_EQ(s.getPatchParameter(0, 0, p, 0), v) << "patch param " << p;
    }
  }
  const std::vector<int> oscUnsigned = {5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                        33, 34, 35, 36, 37, 38, 39, 40, 65, 66, 70, 73};
  for (int p = 0; p < kGFOscParamCount; ++p) {
    if (p == 2 || p == 3) continue;
    const bool un = std::find(oscUnsigned.begin(), oscUnsigned.end(), p) != oscUnsigned.end();
    for (int v : un ? u8 : s8) {
      if (s.getOscParameter(0, 0, 3, p, 0) == v) continue;
      ASSERT_TRUE(s.setOscParameter(0, 0, 3, p, v));
      EXPECT_EQ(s.getOscParameter(0, 0, 3, p, 0), v) << "osc param " << p;
    }
  }
  for (int w : {0, 31, 32, 396, 397, 515}) {
    ASSERT_TRUE(s.setOscParameter(0, 0, 1, 3, w) || s.getOscParameter(0, 0, 1, 3, 0) == w);
    EXPECT_EQ(s.getOscParameter(0, 0, 1, 3, 0), w);
  }
  // Derived companions follow their inputs.
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 6, 127));
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 8, 0));
  EXPECT_EQ(GFGetBE32(s.GetPartPatch(0)->osc[0].lfo1FadeInc), 0x7FFFFFu);
  ASSERT_TRUE(s.setPatchParameter(0, 0, 4, 255));
  ASSERT_TRUE(s.setPatchParameter(0, 0, 5, 0));
  ASSERT_TRUE(s.setPatchParameter(0, 0, 0, 9));
  EXPECT_EQ(GFGetBE32s(s.GetPartPatch(0)->xSlope[0]), -static_cast<int32_t>((255u << 24) / 10u));
}

TEST(GfCoreSynth, EffectSettingsEditAndReachTheProcessor)
{
  SynthRig r;
  CGFSynth& s = r.s();
  EXPECT_EQ(s.getPerfFxParameter(0, 0, 1, 0), 0);  // "No Effect"
  r.fx.values[{0, 21}] = 42;                        // processor default of "Decay Time"
  r.fx.sets.clear();
  ASSERT_TRUE(s.setPerfFxParameter(0, 0, 1, 3));    // FX1 := type 3 (a reverb)
  EXPECT_EQ(s.getPerfFxParameter(0, 0, 1, 0), 3);
  EXPECT_EQ(s.getPerfFxParameter(0, 0, 1, 1), 0);
  EXPECT_NE(std::find(r.fx.sets.begin(), r.fx.sets.end(), std::make_tuple(2, 0, 3)), r.fx.sets.end());
  EXPECT_EQ(s.getFxParameter(0, 0, 0, 5, 0), 42);   // slot 5 feeds parameter 21
  EXPECT_EQ(s.getFxParameter(0, 0, 0, 7, 0), -1);   // kept, unmapped
  r.fx.sets.clear();
  ASSERT_TRUE(s.setFxParameter(0, 0, 0, 3, 200));
  ASSERT_EQ(r.fx.sets.size(), 1u);
  EXPECT_EQ(r.fx.sets[0], std::make_tuple(0, 20, 200));
  EXPECT_FALSE(s.setFxParameter(0, 1, 0, 3, 1));    // not current
  EXPECT_FALSE(s.setFxParameter(0, 0, 2, 3, 1));
  EXPECT_FALSE(s.setPerfFxParameter(0, 0, 9, 1));
  // Written performances carry the packed effect block.
  ASSERT_TRUE(s.writePerformance(0, 0));
  EXPECT_EQ(s.getPerfFxParameter(0, 0, 1, 1), 3);
  EXPECT_EQ(s.getFxParameter(0, 0, 0, 3, 1), 200);
  EXPECT_EQ(s.getFxParameter(0, 0, 0, 5, 1), 42);
}

TEST(GfCoreSynth, AuditionsRestoreThePerformanceEvenWhenNested)
{
  SynthRig r;
  CGFSynth& s = r.s();
  ASSERT_TRUE(s.setPartParameter(0, 0, 0, 2, 70));  // current = edit buffer
  const GFPerformance* before = *r.voice.source;
  const GFPatch* part0 = s.GetPartPatch(0);
  const GFPatch stored = *s.GetStoredPatch(3, 5);

  ASSERT_TRUE(s.auditionPatch(3, 5, 60, 100));
  EXPECT_TRUE(s.isAuditionActive());
  EXPECT_NE(*r.voice.source, before);
  EXPECT_EQ(GFPartBank((*r.voice.source)->parts[0]), 3);
  EXPECT_EQ((*r.voice.source)->parts[0].patchNum, 5);
  EXPECT_EQ(s.GetPartPatch(0)->osc[0].ampTimes[3], 0);
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(3, 5), &stored, sizeof stored), 0);
  // A second note-on before the release must not lose the performance.
  ASSERT_TRUE(s.auditionWave(1, 200, 62, 100));
  // A ROM wave from a RAM bank plays that wave (from ROM11), not sequence 31.
  EXPECT_EQ(GFOscWaveNumber(s.GetPartPatch(0)->osc[0]), 200);
  EXPECT_EQ(GFOscBank(*s.GetPartPatch(0), 0), 10);
  ASSERT_TRUE(s.auditionWave(1, 200, 62, 0));
  EXPECT_FALSE(s.isAuditionActive());
  EXPECT_EQ(*r.voice.source, before);
  EXPECT_EQ(s.GetPartPatch(0), part0);
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 2, 0), 70);
  EXPECT_EQ(r.voice.auditions.back(), std::make_pair(62, 0));
  // A wave sequence of a RAM bank is auditioned from that bank.
  ASSERT_TRUE(s.auditionWave(1, 7, 60, 90));
  EXPECT_EQ(GFOscWaveNumber(s.GetPartPatch(0)->osc[0]), 7);
  EXPECT_EQ(GFOscBank(*s.GetPartPatch(0), 0), 1);
  ASSERT_TRUE(s.auditionWave(1, 7, 60, 0));
  EXPECT_FALSE(s.auditionPatch(3, 35, 60, 100));
  EXPECT_FALSE(s.auditionWave(11, 40, 60, 100));
  EXPECT_FALSE(s.auditionWave(0, 516, 60, 100));
}

TEST(GfCoreSynth, RenamesFollowTheNameRules)
{
  SynthRig r;
  CGFSynth& s = r.s();
  char buf[16];
  r.host.clear();
  EXPECT_FALSE(s.setPerfName(0, 0, "Init Program"));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfEqual}));
  EXPECT_FALSE(s.setPerfName(0, 1, "Other"));  // not current
  ASSERT_TRUE(s.setPerfName(0, 0, "Pad\x01Lead"));
  ASSERT_TRUE(s.getPerfNameWithEdits(0, 0, buf, 0));
  EXPECT_STREQ(buf, "Pad Lead");  // the edit buffer keeps the byte, the read shows a blank
  ASSERT_TRUE(s.getPerfName(0, 0, buf));
  EXPECT_STREQ(buf, "Init Program");

  ASSERT_TRUE(s.setPartParameter(0, 0, 2, kPartPatchNum, 0));  // two parts play (0, 0)
  r.host.clear();
  ASSERT_TRUE(s.setPatchName(0, 0, "Bass\tOne\x80"));
  for (int p : {0, 2}) {
    const GFPatch* e = s.GetPartPatch(p);
    EXPECT_EQ(std::memcmp(e->name, "Bass One       ", 15), 0);
    EXPECT_EQ(e->name[15], '\0');
  }
  EXPECT_EQ(r.host.kinds(), (K{kGFPatchLoaded, kGFPatchDiffers, kGFPatchLoaded, kGFPatchDiffers}));
  ASSERT_TRUE(s.getPatchName(0, 0, buf, 0));
  EXPECT_STREQ(buf, "Bass One       ");
  ASSERT_TRUE(s.getStoredPatchName(0, 0, buf));
  EXPECT_STREQ(buf, "Init Program   ");

  r.host.clear();
  EXPECT_FALSE(s.setWaveSeqName(0, 4, "Init 04 "));
  EXPECT_EQ(r.host.kinds(), (K{kGFWaveSeqEqual}));
  ASSERT_TRUE(s.setWaveSeqName(0, 4, "Arp"));
  EXPECT_EQ(std::memcmp(s.getWaveSeqNameRef(0, 4, 0), "Arp\0\0\0\0\0", 8), 0);
  EXPECT_FALSE(s.setWaveSeqName(0, 32, "x"));
  EXPECT_FALSE(s.getPatchName(0, 35, buf, 0));
  EXPECT_EQ(buf[0], '\0');
  EXPECT_FALSE(s.getPatchName(0, 0, nullptr, 0));
}

TEST(GfCoreSynth, WritesStoreTheEditsAndEmptyTheBuffers)
{
  SynthRig r;
  CGFSynth& s = r.s();
  // Onto its own slot.
  ASSERT_TRUE(s.setPartParameter(0, 0, 0, 10, 12));
  r.host.clear();
  ASSERT_TRUE(s.writePerformance(0, 0));
  EXPECT_EQ(r.host.kinds(), (K{kGFPerfDropped, kGFPerfEqual}));
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 10, 1), 12);
  EXPECT_EQ(*r.voice.source, s.GetStoredPerformance(0, 0));
  // Onto another slot: the source shows its stored version again.
  ASSERT_TRUE(s.setPartParameter(0, 0, 0, 10, 20));
  ASSERT_TRUE(s.writePerformance(2, 49));
  EXPECT_EQ(s.getPartParameter(2, 49, 0, 10, 1), 20);
  EXPECT_EQ(s.getPartParameter(0, 0, 0, 10, 0), 12);
  EXPECT_FALSE(s.writePerformance(3, 0));  // ROM banks take no writes
  EXPECT_FALSE(s.writePerformance(0, 50));

  // Patch of the current part.
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 65, 33));
  r.host.clear();
  ASSERT_TRUE(s.writePatch(1, 34));
  EXPECT_EQ(s.getOscParameter(1, 34, 0, 65, 1), 33);
  EXPECT_EQ(s.getOscParameter(0, 0, 0, 65, 0), 99);
  EXPECT_EQ(r.host.events.front(), (RecordingHost::Event{kGFPatchDropped, 0, 0, 0}));
  EXPECT_TRUE(s.isPartPatchEditUnchanged(0));
  ASSERT_TRUE(s.setCurrentPart(1));  // part 1 plays no patch
  EXPECT_FALSE(s.writePatch(0, 0));
  EXPECT_FALSE(s.setCurrentPart(8));

  // Wave sequence: the edit buffer, else the one the current oscillator plays.
  ASSERT_TRUE(s.insertWaveSeqStep(0, 3, 0, 40, 24, 0, 99, 0, 0));
  r.host.clear();
  ASSERT_TRUE(s.writeWaveSeq(2, 31));
  EXPECT_EQ(r.host.kinds(), (K{kGFWaveSeqDropped, kGFWaveSeqEqual}));
  EXPECT_EQ(s.getWaveSeqStepCount(2, 31, 1), 1);
  EXPECT_EQ(s.getWaveSeqStepCount(0, 3, 0), 0);
  EXPECT_EQ(s.getWaveSeqStepParameter(2, 31, 0, 1, 1), 40);
  ASSERT_TRUE(s.setCurrentPart(0));
  EXPECT_FALSE(s.writeWaveSeq(1, 0));  // the oscillator plays a ROM wave
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 2, 2));
  ASSERT_TRUE(s.setOscParameter(0, 0, 0, 3, 31));
  ASSERT_TRUE(s.writeWaveSeq(1, 0));
  EXPECT_EQ(s.getWaveSeqStepCount(1, 0, 1), 1);
  EXPECT_FALSE(s.writeWaveSeq(3, 0));
}

TEST(GfCoreSynth, GlobalSettingsRanges)
{
  SynthRig r;
  CGFSynth& s = r.s();
  EXPECT_FALSE(s.SetMasterVolume(1.5f));
  EXPECT_FALSE(s.SetMasterVolume(-0.1f));
  EXPECT_TRUE(s.SetMasterVolume(1.0f));
  EXPECT_TRUE(s.setMasterTune(420.0f));
  EXPECT_TRUE(s.setMasterTune(460.0f));
  EXPECT_FALSE(s.setMasterTune(419.9f));
  EXPECT_FALSE(s.setMasterTune(460.1f));
  EXPECT_FLOAT_EQ(r.voice.tuneHz, 460.0f);
  EXPECT_FALSE(s.setControllerNumber(0, 96));
  EXPECT_FALSE(s.setControllerNumber(4, 10));
  EXPECT_EQ(s.getControllerNumber(4), -1);
  const int before = r.voice.allSoundOff;
  EXPECT_TRUE(s.setTranspose(-24));
  EXPECT_EQ(r.voice.allSoundOff, before + 1);
  EXPECT_FALSE(s.setTranspose(25));
  EXPECT_FALSE(s.setPitchBendRange(13));
  EXPECT_FALSE(s.setUserScaleNote(12, 0, 5));
  EXPECT_TRUE(s.setUserScaleNote(11, 11, -7));
  EXPECT_EQ(s.getUserScaleNote(11, 11), -7);
  EXPECT_FALSE(s.setCurrentWaveSeqStep(256));
  EXPECT_TRUE(s.setPartMuteMask(0x1FF));
  EXPECT_EQ(s.getPartMuteMask(), 0xFF);
  ASSERT_TRUE(s.selectPerformance(0, 1));
  EXPECT_EQ(s.getPartMuteMask(), 0);
  EXPECT_EQ(s.getCurrentWaveSeqStep(), -1);
  s.OnBendRangeFromMidi(7);
  EXPECT_EQ(s.getPitchBendRange(), 7);
  EXPECT_EQ(r.host.bendRanges, (std::vector<int>{7}));
}

TEST(GfCoreSynth, MidiEventsReachTheEngineMasked)
{
  SynthRig r;
  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.deltaFrames = 12;
  note.midiData[0] = static_cast<char>(0x90);
  note.midiData[1] = static_cast<char>(0xBC);  // data bytes are masked to 7 bits
  note.midiData[2] = 100;
  VstEvent sysex{};
  sysex.type = kVstMidiType + 5;
  VstEvents list{};
  list.numEvents = 2;
  list.events[0] = reinterpret_cast<VstEvent*>(&sysex);
  list.events[1] = reinterpret_cast<VstEvent*>(&note);
  EXPECT_EQ(r.s().ProcessEvents(&list), 1);
  ASSERT_EQ(r.voice.midi.size(), 1u);
  EXPECT_EQ(r.voice.midi[0], std::make_tuple(0x90, 0x3C, 100, 12u));
  r.s().MidiIn(0xB0, 0x81, 0xFF, 3);
  EXPECT_EQ(r.voice.midi[1], std::make_tuple(0xB0, 1, 127, 3u));
}

TEST(GfCoreSynth, SelectionSendsTheEffectSettingsInOrder)
{
  SynthRig r;
  r.fx.sets.clear();
  ASSERT_TRUE(r.s().selectPerformance(4, 4));
  ASSERT_GE(r.fx.sets.size(), 9u);
  const int order[9] = {2, 0, 1, 4, 5, 6, 8, 9, 10};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(std::get<0>(r.fx.sets[i]), 2);
    EXPECT_EQ(std::get<1>(r.fx.sets[i]), order[i]);
  }
  EXPECT_EQ(std::get<2>(r.fx.sets[1]), 0);   // "No Effect" sent as the type itself
  EXPECT_EQ(std::get<2>(r.fx.sets[6]), 11);  // Mix4 level of the template
  // Nothing to render with: the outputs are silent, not stale.
  auto bare = std::make_unique<CGFSynth>(nullptr, GFBuiltInFactoryImage());
  float out[4][8];
  for (auto& ch : out)
    for (float& v : ch) v = 1.0f;
  float* outs[4] = {out[0], out[1], out[2], out[3]};
  bare->ProcessReplacing(nullptr, outs, 8);
  for (auto& ch : out)
    for (float v : ch) EXPECT_EQ(v, 0.0f);
}
