// The bank chunk: its three forms, byte-exact round trips, refusals and the
// validation of what it brings in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "GfCoreTestSupport.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

std::vector<uint8_t> Chunk(CGFSynth& s)
{
  const uint8_t* data = nullptr;
  const uint32_t n = s.getBankChunk(&data);
  return std::vector<uint8_t>(data, data + n);
}

// Edits a performance, a patch and a wave sequence through the parameter
// operations, leaving all three edit buffers owned.
void EditEverything(CGFSynth& s)
{
  ASSERT_TRUE(s.selectPerformance(1, 7));
  ASSERT_TRUE(s.setPartParameter(1, 7, 0, 9, 5));
  ASSERT_TRUE(s.setPerfFxParameter(1, 7, 1, 10));
  ASSERT_TRUE(s.setFxParameter(1, 7, 0, 3, 77));
  ASSERT_TRUE(s.setOscParameter(1, 7, 0, 65, 44));
  ASSERT_TRUE(s.setPatchParameter(1, 7, 14, 9));
  ASSERT_TRUE(s.insertWaveSeqStep(2, 5, 0, 120, 30, 10, 80, 0, 0));
  ASSERT_TRUE(s.insertWaveSeqStep(2, 5, 1, 400, 20, 0, 70, 7, -4));
  ASSERT_TRUE(s.setWaveSeqParameter(2, 5, 1, 1));
  ASSERT_TRUE(s.setCurrentPart(0));
  ASSERT_TRUE(s.setCurrentOsc(2));
  ASSERT_TRUE(s.setTranspose(3));
}

}  // namespace

TEST(GfCoreChunk, FullFormLayout)
{
  SynthRig r;
  const std::vector<uint8_t> c = Chunk(r.s());
  ASSERT_EQ(c.size(), kGFChunkFullSize);
  EXPECT_EQ(r.s().getBankChunk(nullptr), kGFChunkFullSize);
  const uint8_t head[12] = {'G', 'F', 'A', 'L', 0x00, 0x07, 0x43, 0x50, 0x01, 0x00, 0x00, 0x05};
  EXPECT_EQ(std::memcmp(c.data(), head, 12), 0);
  EXPECT_EQ(std::memcmp(c.data() + kGFChunkPerfOffset + 9050, r.s().GetStoredPerformance(1, 0), 181), 0);
  EXPECT_EQ(std::memcmp(c.data() + kGFChunkPatchOffset + 2 * 14910, r.s().GetStoredPatch(2, 0), 426), 0);
  // Global block little-endian: master tune 440.0f, controllers 1, 2, 16, 17.
  const uint8_t* g = c.data() + kGFChunkGlobalOffset;
  EXPECT_EQ(GFGetLE32(g + 4), 0x43DC0000u);
  EXPECT_EQ(GFGetLE32(g + 16), 16u);
  EXPECT_EQ(GFGetLE32(g + 48), 2u);
  const uint8_t* sel = c.data() + kGFChunkSelectionOffset;
  EXPECT_EQ(sel[6], 0xFF);   // selected step -1
  EXPECT_EQ(sel[8], 0xFE);   // empty owner
  EXPECT_EQ(sel[29], 1);     // Output 3/4
  for (uint32_t i = kGFChunkSeqEditNameOffset + 8; i < kGFChunkFullSize; ++i) ASSERT_EQ(c[i], 0) << i;
}

TEST(GfCoreChunk, RoundTripIsByteExactAndRestoresTheEditState)
{
  SynthRig a;
  EditEverything(a.s());
  const std::vector<uint8_t> saved = Chunk(a.s());

  SynthRig b;
  b.host.clear();
  ASSERT_TRUE(b.s().setBankChunk(saved.data(), saved.size()));
  EXPECT_EQ(Chunk(b.s()), saved);
  EXPECT_EQ(b.s().getCurrentBank(), 1);
  EXPECT_EQ(b.s().getCurrentPerformance(), 7);
  EXPECT_EQ(b.host.events.back(), (RecordingHost::Event{kGFPerfDiffers, 1, 7, 0}));
  EXPECT_EQ(b.s().getPartParameter(1, 7, 0, 9, 0), 5);
  EXPECT_EQ(b.s().getOscParameter(1, 7, 0, 65, 0), 44);
  EXPECT_EQ(b.s().getWaveSeqStepParameter(2, 5, 1, 1, 0), 400);
  EXPECT_EQ(b.s().getPerfFxParameter(1, 7, 1, 0), 10);
  EXPECT_EQ(b.s().getTranspose(), 3);
  EXPECT_EQ(b.voice.transpose, 3);
  EXPECT_EQ(b.s().getCurrentWaveSeqStep(), -1);
  // The restored chunk is also what the host gets handed back as is.
  const uint8_t* own = nullptr;
  const uint32_t n = b.s().getBankChunk(&own);
  ASSERT_TRUE(b.s().setBankChunk(own, n));
  EXPECT_EQ(Chunk(b.s()), saved);
}

TEST(GfCoreChunk, EditsWrittenSavedAndReadBackIdentical)
{
  SynthRig a;
  ASSERT_TRUE(a.s().setBankChunk(Chunk(a.s()).data(), kGFChunkFullSize));
  EditEverything(a.s());
  ASSERT_TRUE(a.s().writePerformance(0, 3));
  ASSERT_TRUE(a.s().writePatch(2, 34));
  ASSERT_TRUE(a.s().writeWaveSeq(1, 30));
  const std::vector<uint8_t> saved = Chunk(a.s());
  EXPECT_EQ(a.s().getPartParameter(0, 3, 0, 9, 1), 5);
  EXPECT_EQ(a.s().getOscParameter(2, 34, 0, 65, 1), 44);
  EXPECT_EQ(a.s().getWaveSeqStepCount(1, 30, 1), 2);

  SynthRig b;
  ASSERT_TRUE(b.s().setBankChunk(saved.data(), saved.size()));
  EXPECT_EQ(Chunk(b.s()), saved);
  EXPECT_EQ(b.s().getPartParameter(0, 3, 0, 9, 1), 5);
  EXPECT_EQ(b.s().getPatchParameter(2, 34, 14, 1), 9);
  EXPECT_EQ(b.s().getWaveSeqStepParameter(1, 30, 1, 3, 1), -4);
  EXPECT_EQ(b.s().getFxParameter(0, 3, 0, 3, 1), 77);
}

TEST(GfCoreChunk, MiddleAndCompactForms)
{
  SynthRig a;
  EditEverything(a.s());
  ASSERT_TRUE(a.s().writeWaveSeq(0, 9));
  const std::vector<uint8_t> full = Chunk(a.s());

  // Middle form: the full form without the edit state.
  std::vector<uint8_t> middle(full.begin(), full.begin() + kGFChunkMiddleSize);
  SynthRig b;
  ASSERT_TRUE(b.s().setBankChunk(middle.data(), middle.size()));
  EXPECT_EQ(b.s().getCurrentBank(), 0);
  EXPECT_EQ(b.s().getCurrentPerformance(), 0);
  int ob, on;
  b.s().GetPerfEditOwner(&ob, &on);
  EXPECT_EQ(ob, kGFNoOwner);
  EXPECT_EQ(b.s().getWaveSeqStepCount(0, 9, 1), 2);

  // Compact form: packed wave sequences, global block at its own place.
  std::vector<uint8_t> compact(kGFChunkCompactSize, 0);
  std::memcpy(compact.data(), full.data(), kGFChunkWaveSeqOffset);
  for (int bank = 0; bank < 3; ++bank) {
    auto stored = std::make_unique<GFWaveSeqBank>();
    std::memcpy(stored.get(), full.data() + kGFChunkWaveSeqOffset + bank * sizeof(GFWaveSeqBank), sizeof *stored);
    auto packed = std::make_unique<GFPackedWaveSeqBank>();
    ASSERT_TRUE(GFPackWaveSeqBank(*stored, *packed));
    std::memcpy(compact.data() + kGFChunkWaveSeqOffset + bank * sizeof(GFPackedWaveSeqBank), packed.get(),
                sizeof *packed);
  }
  std::memcpy(compact.data() + kGFChunkCompactGlobalOffset, full.data() + kGFChunkGlobalOffset, kGFChunkGlobalSize);
  SynthRig c;
  ASSERT_TRUE(c.s().setBankChunk(compact.data(), compact.size()));
  EXPECT_EQ(c.s().getWaveSeqStepCount(0, 9, 1), 2);
  EXPECT_EQ(c.s().getWaveSeqStepParameter(0, 9, 1, 1, 1), 400);
  EXPECT_EQ(GFGetBE16(c.s().getWaveSeqHeader(0, 9, 1)->totalLength), 50);
  EXPECT_EQ(c.s().getTranspose(), 3);
  // Packed and stored forms expand to the same steps.
  for (int seq = 0; seq < kGFWaveSeqsPerBank; ++seq)
    for (int bank = 0; bank < 3; ++bank)
      ASSERT_EQ(std::memcmp(c.s().getWaveSeqStepPool(bank, seq, 1), b.s().getWaveSeqStepPool(bank, seq, 1),
                            sizeof(GFStepPool)),
                0)
          << bank << " " << seq;
}

TEST(GfCoreChunk, RefusedChunksChangeNothing)
{
  SynthRig r;
  ASSERT_TRUE(r.s().setPartParameter(0, 0, 0, 2, 12));
  const std::vector<uint8_t> before = Chunk(r.s());
  std::vector<uint8_t> bad = before;
  bad[0] = 'X';
  EXPECT_FALSE(r.s().setBankChunk(bad.data(), bad.size()));
  for (size_t n : {size_t{0}, size_t{4}, size_t{98887}, size_t{98889}, size_t{468055}, size_t{475983},
                   size_t{475985}}) {
    std::vector<uint8_t> cut(before.begin(), before.begin() + std::min(n, before.size()));
    cut.resize(n, 0);
    // Exactly n readable bytes, so a read past them is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(exact.get(), cut.data(), n);
    EXPECT_FALSE(r.s().setBankChunk(exact.get(), n)) << n;
  }
  EXPECT_FALSE(r.s().setBankChunk(nullptr, kGFChunkFullSize));
  EXPECT_EQ(Chunk(r.s()), before);
}

TEST(GfCoreChunk, OutOfRangeValuesAreKeptOrRepaired)
{
  SynthRig a;
  std::vector<uint8_t> c = Chunk(a.s());
  uint8_t* g = c.data() + kGFChunkGlobalOffset;
  const float tune = 470.0f;
  uint32_t bits;
  std::memcpy(&bits, &tune, 4);
  GFSetLE32(g + 4, bits);
  GFSetLE32(g + 44, 40);  // transpose out of range
  GFSetLE32(g + 48, 13);  // pitch-bend range out of range
  GFSetLE32(g + 8, 99);   // MIDI Controller 1 out of range
  uint8_t* sel = c.data() + kGFChunkSelectionOffset;
  sel[0] = 11;            // bank
  sel[2] = 9;             // current part
  sel[3] = 0x80;          // current oscillator
  sel[12] = 0;            // patch owner bank without a valid number
  sel[20] = 90;
  // Wave sequences: a link out of the pool, a cycle, a first step far away.
  uint8_t* seqs = c.data() + kGFChunkWaveSeqOffset;
  auto* bank0 = reinterpret_cast<GFWaveSeqBank*>(seqs);
  GFSetBE16(bank0->headers[0].firstStep, 1);
  GFSetBE16(bank0->pools[0].steps[1].next, 2);
  GFSetBE16(bank0->pools[0].steps[2].next, 1);  // cycle
  GFSetBE16(bank0->headers[1].firstStep, 0x7FFF);
  GFSetBE16(bank0->headers[2].firstStep, 3);
  GFSetBE16(bank0->pools[2].steps[3].next, 999);
  // The edit buffer's sequence too.
  GFSetBE16(c.data() + kGFChunkSeqEditHeaderOffset, 254);
  GFSetBE16(c.data() + kGFChunkSeqEditPoolOffset + 16 * 254, 254);

  SynthRig b;
  ASSERT_TRUE(b.s().setBankChunk(c.data(), c.size()));
  // The settings keep what was read (and save it again); the engine and
  // the getters, which answer the engine's copy, keep the values in force.
  const struct {
    const char* what;
    double inForce, getter, engine;
  } held[] = {
      {"master tune", 440.0, b.s().getMasterTune(), b.voice.tuneHz},
      {"transpose", 0, static_cast<double>(b.s().getTranspose()), static_cast<double>(b.voice.transpose)},
      {"bend range", 2, static_cast<double>(b.s().getPitchBendRange()), static_cast<double>(b.voice.bendRange)},
      {"controller 1", 1, static_cast<double>(b.s().getControllerNumber(0)),
       static_cast<double>(b.voice.controllers[0])},
  };
  EXPECT_FLOAT_EQ(b.s().settings().masterTune, 470.0f);
  EXPECT_EQ(b.s().settings().transpose, 40);
  EXPECT_EQ(b.s().settings().pitchBendRange, 13);
  EXPECT_EQ(b.s().settings().controllerNumbers[0], 99);
  for (const auto& h : held) {
    EXPECT_DOUBLE_EQ(h.getter, h.inForce) << h.what;
    EXPECT_DOUBLE_EQ(h.engine, h.inForce) << h.what;
  }
  EXPECT_EQ(GFGetLE32(Chunk(b.s()).data() + kGFChunkGlobalOffset + 4), bits);
  EXPECT_EQ(b.s().getCurrentBank(), 0);
  EXPECT_EQ(b.s().getCurrentPart(), 0);
  EXPECT_EQ(b.s().getCurrentOsc(), 0);
  int ob, on;
  b.s().GetPatchEditOwner(0, &ob, &on);
  EXPECT_EQ(ob, kGFNoOwner);
  EXPECT_EQ(b.s().getWaveSeqStepCount(0, 0, 1), 2);
  EXPECT_EQ(b.s().getWaveSeqStepCount(0, 1, 1), 0);
  EXPECT_EQ(b.s().getWaveSeqStepCount(0, 2, 1), 1);
  EXPECT_TRUE(b.s().writePatch(0, 0));  // the current part indexes safely
  // The repaired sequences stay repaired across a save.
  const std::vector<uint8_t> again = Chunk(b.s());
  SynthRig d;
  ASSERT_TRUE(d.s().setBankChunk(again.data(), again.size()));
  EXPECT_EQ(Chunk(d.s()), again);
}
