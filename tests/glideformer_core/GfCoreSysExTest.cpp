// SysEx import of every dump kind, built byte by byte from the dump layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "GfCoreTestSupport.h"
#include "glideformer/core/GFSysEx.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutNibbles(Bytes& m, const uint8_t* data, size_t n)
{
  for (size_t i = 0; i < n; ++i) {
    m.push_back(data[i] & 0x0F);
    m.push_back(data[i] >> 4);
  }
}

// F0, ids, function, header bytes, nibble data, checksum over the nibbles, F7.
Bytes Dump(uint8_t function, std::vector<uint8_t> header, const void* data, size_t n)
{
  Bytes m = {0xF0, kGFSysExManufacturer, 0x30 | 5, kGFSysExModel, function};
  m.insert(m.end(), header.begin(), header.end());
  const size_t start = m.size();
  PutNibbles(m, static_cast<const uint8_t*>(data), n);
  unsigned sum = 0;
  for (size_t i = start; i < m.size(); ++i) sum += m[i];
  m.push_back(static_cast<uint8_t>(sum & 127));
  m.push_back(0xF7);
  return m;
}

GFPatch SomePatch()
{
  GFPatch p;
  std::memset(&p, 0, sizeof p);
  std::memcpy(p.name, "Dumped Patch", 12);
  p.structure = 2;
  p.osc[3].cutoff = 42;
  GFSetOscWaveNumber(p.osc[1], 450);
  return p;
}

GFPerformance SomePerf()
{
  GFPerformance p;
  std::memset(&p, 0, sizeof p);
  std::memcpy(p.name, "Dumped Perf", 11);
  p.parts[2].level = 77;
  p.parts[2].patchNum = -1;
  return p;
}

std::unique_ptr<GFPackedWaveSeqBank> SomeSequences()
{
  auto b = std::make_unique<GFPackedWaveSeqBank>();
  std::memset(b.get(), 0, sizeof *b);
  GFSetBE16(b->headers[4].firstStep, 300);
  for (int i = 0; i < 3; ++i) {
    GFWaveSeqStep& s = b->steps[300 + i];
    GFSetBE16(s.next, i < 2 ? 301 + i : 0);
    GFSetBE16(s.prev, i > 0 ? 299 + i : 0);
    GFSetBE16(s.duration, 8);
    GFSetStepWaveNumber(s, 60 + i);
  }
  std::memcpy(b->names[4], "Dumped 4", 8);
  return b;
}

// Exactly the bytes of the message: a read past them is caught by the
// address sanitizer.
int Import(CGFSynth& s, const Bytes& m, size_t size, int bank = -1, int number = -1, bool* ok = nullptr)
{
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  std::memcpy(exact.get(), m.data(), std::min(size, m.size()));
  return s.importSysEx(exact.get(), size, -1, bank, number, ok);
}

std::vector<uint8_t> ChunkOf(CGFSynth& s)
{
  const uint8_t* d;
  const uint32_t n = s.getBankChunk(&d);
  return std::vector<uint8_t>(d, d + n);
}

}  // namespace

TEST(GfCoreSysEx, KindTableAndFraming)
{
  const GFPatch p = SomePatch();
  const Bytes m = Dump(0x40, {1, 20}, &p, sizeof p);
  ASSERT_EQ(m.size(), 861u);
  EXPECT_EQ(GFSysExKindOf(m.data(), m.size()), 0);
  EXPECT_EQ(GFSysExKindOf(m.data(), 4), -1);
  size_t size = 0;
  EXPECT_TRUE(GFSysExValidate(m.data(), m.size(), &size));
  EXPECT_EQ(size, 861u);
  EXPECT_FALSE(GFSysExValidate(m.data(), 860, &size));
  Bytes bad = m;
  bad[100] ^= 1;
  EXPECT_FALSE(GFSysExValidate(bad.data(), bad.size(), &size));
  bad = m;
  bad[3] = 0x11;  // another model
  EXPECT_EQ(GFSysExKindOf(bad.data(), bad.size()), -1);
  EXPECT_TRUE(GFSysExChecksumOk(nullptr, 0, 0));
  EXPECT_FALSE(GFSysExChecksumOk(nullptr, 0, 1));
  const int sizes[16] = {861, 371, 29828, 18108, 75, 47, 25, 17576, 2761, 2761, 7563, 521, 521, 521, 297, 134609};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(GFSysExKindTable(k)->size, static_cast<uint32_t>(sizes[k]));
}

TEST(GfCoreSysEx, EveryImportedKindLandsInARamBank)
{
  SynthRig r;
  CGFSynth& s = r.s();
  const GFPatch patch = SomePatch();
  const GFPerformance perf = SomePerf();

  // Single patch: arguments override the message bytes; (1, -1) takes both from it.
  Bytes m = Dump(0x40, {2, 9}, &patch, sizeof patch);
  EXPECT_EQ(Import(s, m, m.size(), 1, 20), 0);
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(1, 20), &patch, sizeof patch), 0);
  EXPECT_EQ(Import(s, m, m.size(), 1, -1), 0);
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(2, 9), &patch, sizeof patch), 0);
  m = Dump(0x40, {3, 0}, &patch, sizeof patch);
  EXPECT_EQ(Import(s, m, m.size()), -1);  // only banks 0..2 take imports

  m = Dump(0x49, {0, 49}, &perf, sizeof perf);
  EXPECT_EQ(Import(s, m, m.size()), 1);
  EXPECT_EQ(std::memcmp(s.GetStoredPerformance(0, 49), &perf, sizeof perf), 0);

  auto patches = std::make_unique<GFPatchBank>();
  for (GFPatch& p : patches->patch) p = patch;
  patches->patch[34].osc[0].level = 12;
  m = Dump(0x4C, {2}, patches.get(), sizeof *patches);
  ASSERT_EQ(m.size(), 29828u);
  EXPECT_EQ(Import(s, m, m.size()), 2);
  EXPECT_EQ(s.getOscParameter(2, 34, 0, 72, 1), 12);

  auto perfs = std::make_unique<GFPerformanceBank>();
  for (GFPerformance& p : perfs->perf) p = perf;
  m = Dump(0x4D, {1}, perfs.get(), sizeof *perfs);
  ASSERT_EQ(m.size(), 18108u);
  EXPECT_EQ(Import(s, m, m.size(), 0), 3);
  EXPECT_EQ(s.getPartParameter(0, 13, 2, 2, 1), 77);

  auto seqs = SomeSequences();
  m = Dump(0x54, {1}, seqs.get(), sizeof *seqs);
  ASSERT_EQ(m.size(), 17576u);
  EXPECT_EQ(Import(s, m, m.size()), 7);
  EXPECT_EQ(s.getWaveSeqStepCount(1, 4, 1), 3);
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 4, 2, 1, 1), 62);
  EXPECT_EQ(GFGetBE16(s.getWaveSeqHeader(1, 4, 1)->totalLength), 24);  // derived fields rebuilt

  // Global settings: imported, and still answered with -1.
  uint8_t g[34] = {};
  g[2] = static_cast<uint8_t>(-10);
  g[4] = 7;
  g[11] = 20;
  g[12] = 99;  // out of range: kept as it was
  g[19] = 1;
  g[32] = 0;
  m = Dump(0x51, {}, g, sizeof g);
  ASSERT_EQ(m.size(), 75u);
  bool ok = false;
  EXPECT_EQ(Import(s, m, m.size(), -1, -1, &ok), -1);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(s.getMasterTune(), 440.0f - 2.020202f, 1e-4);
  EXPECT_EQ(s.getPitchBendRange(), 7);
  EXPECT_EQ(s.getControllerNumber(0), 20);
  EXPECT_EQ(s.getControllerNumber(1), 2);
  EXPECT_EQ(s.getMidiReceiveFilter(1), 1);
  EXPECT_EQ(s.getWaveSeqSync(), 0);

  uint8_t g2[20] = {};
  g2[2] = 30;
  g2[3] = 31;
  g2[5] = static_cast<uint8_t>(-12);
  m = Dump(0x5C, {}, g2, sizeof g2);
  ASSERT_EQ(m.size(), 47u);
  EXPECT_EQ(Import(s, m, m.size(), -1, -1, &ok), -1);
  EXPECT_TRUE(ok);
  EXPECT_EQ(s.getControllerNumber(2), 30);
  EXPECT_EQ(s.getControllerNumber(3), 31);
  EXPECT_EQ(s.getTranspose(), -12);

  uint8_t tune[145];
  for (int i = 0; i < 145; ++i) tune[i] = static_cast<uint8_t>(i % 2 ? -(i % 50) : i % 50);
  m = Dump(0x5A, {}, tune, sizeof tune);
  ASSERT_EQ(m.size(), 297u);
  EXPECT_EQ(Import(s, m, m.size()), 14);
  EXPECT_EQ(s.getUserScaleNote(0, 3), -3);
  EXPECT_EQ(s.getUserScaleNote(11, 11), -(143 % 50));

  // Kinds that are recognised but not imported.
  uint8_t nine[9] = {};
  m = Dump(0x61, {}, nine, sizeof nine);
  EXPECT_EQ(Import(s, m, m.size(), -1, -1, &ok), -1);
  EXPECT_FALSE(ok);
  // Expected kind out of range.
  m = Dump(0x49, {0, 1}, &perf, sizeof perf);
  EXPECT_EQ(s.importSysEx(m.data(), m.size(), 16, -1, -1), -1);
}

namespace {

// The all-data dump: regions at their offsets, no per-region checksums.
Bytes AllData(const GFPerformance& perf, const GFPatch& patch, const GFPackedWaveSeqBank& seqs)
{
  Bytes m(kGFSysExAllDataSize, 0);
  m[0] = 0xF0;
  m[1] = kGFSysExManufacturer;
  m[2] = 0x30;
  m[3] = kGFSysExModel;
  m[4] = 0x50;
  auto put = [&](size_t at, const void* data, size_t n) {
    Bytes tmp;
    PutNibbles(tmp, static_cast<const uint8_t*>(data), n);
    std::memcpy(m.data() + at, tmp.data(), tmp.size());
  };
  uint8_t g[34] = {};
  g[4] = 12;
  put(5, g, sizeof g);
  uint8_t scales[145] = {};
  scales[13] = 33;  // scale 1, note 1
  put(2827, scales, sizeof scales);
  auto perfs = std::make_unique<GFPerformanceBank>();
  for (GFPerformance& p : perfs->perf) p = perf;
  auto patches = std::make_unique<GFPatchBank>();
  for (GFPatch& p : patches->patch) p = patch;
  for (int b = 0; b < 2; ++b) {
    put(3631 + 18100 * b, perfs.get(), sizeof *perfs);
    put(39831 + 29820 * b, patches.get(), sizeof *patches);
    put(99471 + 17568 * b, &seqs, sizeof seqs);
  }
  m[134608] = 0xF7;
  return m;
}

}  // namespace

TEST(GfCoreSysEx, AllDataAndChainedMessages)
{
  SynthRig r;
  CGFSynth& s = r.s();
  const GFPatch patch = SomePatch();
  const GFPerformance perf = SomePerf();
  auto seqs = SomeSequences();
  Bytes all = AllData(perf, patch, *seqs);
  const Bytes single = Dump(0x40, {2, 3}, &patch, sizeof patch);

  // A damaged message behind the all-data dump refuses the whole import.
  {
    Bytes chain = all;
    Bytes broken = single;
    broken[500] ^= 1;
    chain.insert(chain.end(), broken.begin(), broken.end());
    const auto before = ChunkOf(s);
    EXPECT_EQ(Import(s, chain, chain.size()), -1);
    EXPECT_EQ(ChunkOf(s), before);
    // So does a tail cut short.
    chain = all;
    chain.insert(chain.end(), single.begin(), single.begin() + 100);
    EXPECT_EQ(Import(s, chain, chain.size()), -1);
    EXPECT_EQ(ChunkOf(s), before);
  }

  // Chained messages that hold together but are not taken are passed over:
  // a patch aimed at a ROM bank, and a dump kind this synthesizer does not
  // import; the patch behind them still lands.
  GFPatch other = patch;
  std::memcpy(other.name, "Behind The ROM ", 15);
  const Bytes rom = Dump(0x40, {4, 3}, &patch, sizeof patch);
  const uint8_t unused[9] = {};
  const Bytes notImported = Dump(0x61, {}, unused, sizeof unused);
  const Bytes behind = Dump(0x40, {2, 7}, &other, sizeof other);
  Bytes chain = all;
  for (const Bytes* m : {&single, &rom, &notImported, &behind}) chain.insert(chain.end(), m->begin(), m->end());
  const GFPatch romBefore = *s.GetStoredPatch(4, 3);
  bool ok = false;
  GFSysExReport report;
  EXPECT_EQ(s.importSysEx(chain.data(), chain.size(), -1, -1, -1, &ok, &report), 15);
  EXPECT_TRUE(ok);
  EXPECT_EQ(report.kind, 15);
  EXPECT_EQ(report.messages, 5);
  EXPECT_EQ(report.taken, 3);
  EXPECT_EQ(report.skipped, 2);
  EXPECT_EQ(std::memcmp(s.GetStoredPerformance(1, 49), &perf, sizeof perf), 0);
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(0, 0), &patch, sizeof patch), 0);
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(2, 3), &patch, sizeof patch), 0);  // the chained dump
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(2, 7), &other, sizeof other), 0);  // behind the passed-over ones
  EXPECT_EQ(std::memcmp(s.GetStoredPatch(4, 3), &romBefore, sizeof romBefore), 0);
  EXPECT_EQ(s.getWaveSeqStepCount(1, 4, 1), 3);
  EXPECT_EQ(s.getPitchBendRange(), 12);
  EXPECT_EQ(s.getUserScaleNote(1, 1), 33);
}

// Preparing reads nothing of the synthesizer and changes nothing; the commit
// brings exactly what importSysEx brings.
TEST(GfCoreSysEx, PrepareThenCommitIsTheImport)
{
  const GFPatch patch = SomePatch();
  const GFPerformance perf = SomePerf();
  auto seqs = SomeSequences();
  Bytes chain = AllData(perf, patch, *seqs);
  const Bytes single = Dump(0x40, {2, 3}, &patch, sizeof patch);
  chain.insert(chain.end(), single.begin(), single.end());
  SynthRig direct, staged;
  ASSERT_EQ(direct.s().importSysEx(chain.data(), chain.size(), -1, -1, -1), 15);
  const auto before = ChunkOf(staged.s());
  GFSysExImport prepared;
  ASSERT_TRUE(CGFSynth::prepareSysEx(chain.data(), chain.size(), -1, -1, -1, &prepared));
  EXPECT_EQ(ChunkOf(staged.s()), before);
  staged.s().commitSysEx(prepared);
  EXPECT_EQ(ChunkOf(staged.s()), ChunkOf(direct.s()));
}

TEST(GfCoreSysEx, EveryKindCutShortIsRefusedWithoutReadingPastIt)
{
  const GFPatch patch = SomePatch();
  const GFPerformance perf = SomePerf();
  auto seqs = SomeSequences();
  auto patches = std::make_unique<GFPatchBank>();
  auto perfs = std::make_unique<GFPerformanceBank>();
  std::memset(patches.get(), 0, sizeof *patches);
  std::memset(perfs.get(), 0, sizeof *perfs);
  uint8_t g[34] = {}, g2[20] = {}, tune[145] = {};
  const std::vector<Bytes> dumps = {
      Dump(0x40, {0, 1}, &patch, sizeof patch), Dump(0x49, {0, 1}, &perf, sizeof perf),
      Dump(0x4C, {0}, patches.get(), sizeof *patches), Dump(0x4D, {0}, perfs.get(), sizeof *perfs),
      Dump(0x51, {}, g, sizeof g), Dump(0x5C, {}, g2, sizeof g2),
      Dump(0x54, {0}, seqs.get(), sizeof *seqs), Dump(0x5A, {}, tune, sizeof tune),
      AllData(perf, patch, *seqs),
  };
  SynthRig r;
  const auto before = ChunkOf(r.s());
  for (const Bytes& m : dumps) {
    for (size_t cut : {size_t{0}, size_t{3}, size_t{5}, size_t{7}, m.size() / 2, m.size() - 2, m.size() - 1}) {
      bool ok = true;
      EXPECT_EQ(Import(r.s(), m, cut, -1, -1, &ok), -1) << "function " << int(m[4]) << " cut " << cut;
      EXPECT_FALSE(ok);
    }
    // A wrong checksum (the all-data dump carries none of its own).
    if (m[4] != 0x50) {
      Bytes bad = m;
      bad[bad.size() - 2] ^= 1;
      bool ok = true;
      EXPECT_EQ(Import(r.s(), bad, bad.size(), -1, -1, &ok), -1);
      EXPECT_FALSE(ok);
    }
  }
  EXPECT_EQ(ChunkOf(r.s()), before);
}

TEST(GfCoreSysEx, ImportedSequencesWithBadLinksAreRepaired)
{
  auto seqs = SomeSequences();
  GFSetBE16(seqs->steps[302].next, 300);  // cycle
  GFSetBE16(seqs->headers[5].firstStep, 9000);
  GFSetBE16(seqs->headers[6].firstStep, 10);
  GFSetBE16(seqs->steps[10].next, 10);  // self loop
  const Bytes m = Dump(0x54, {0}, seqs.get(), sizeof *seqs);
  SynthRig r;
  EXPECT_EQ(Import(r.s(), m, m.size()), 7);
  EXPECT_EQ(r.s().getWaveSeqStepCount(0, 4, 1), 3);
  EXPECT_EQ(r.s().getWaveSeqStepCount(0, 5, 1), 0);
  EXPECT_EQ(r.s().getWaveSeqStepCount(0, 6, 1), 1);
}
