// The generated factory image: it passes the content rules, the rules catch
// the faults they are there for, every bank holds the archetypes a user
// browses for, and every ROM performance sounds through the real voice
// engine without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFWaveSeq.h"
#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFWaveCatalog.h"
#include "tools/factorygen/GFFactoryRules.h"

namespace {

const std::vector<uint8_t>& Image()
{
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> data;
    FILE* f = std::fopen(GF_FACTORY_IMAGE_PATH, "rb");
    if (!f) return data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
  }();
  return image;
}

size_t PerfOffset(int bank, int n) { return bank * kGFFactoryBankBytes + n * sizeof(GFPerformance); }
size_t PatchOffset(int bank, int n)
{
  return bank * kGFFactoryBankBytes + sizeof(GFPerformanceBank) + n * sizeof(GFPatch);
}
size_t SeqBankOffset(int bank) { return bank * kGFFactoryBankBytes + sizeof(GFPerformanceBank) + sizeof(GFPatchBank); }

template <class T>
T& At(std::vector<uint8_t>& img, size_t offset)
{
  return *reinterpret_cast<T*>(img.data() + offset);
}

std::unique_ptr<CGFSynth> LoadSynth()
{
  return std::make_unique<CGFSynth>(nullptr, GFFactoryImage{Image().data(), Image().size()});
}

TEST(GfFactoryImage, PassesTheContentRulesAndLoadsUnchanged)
{
  ASSERT_EQ(Image().size(), kGFFactoryImageSize) << "factory image missing at " << GF_FACTORY_IMAGE_PATH;
  std::string why;
  EXPECT_TRUE(GFCheckFactoryImage(Image().data(), Image().size(), &why)) << why;
}

// Each corruption is one a careless generator could make; the rules must
// refuse every one (the generator then fails the build).
TEST(GfFactoryImage, RulesRejectEachKindOfFault)
{
  ASSERT_EQ(Image().size(), kGFFactoryImageSize);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> corrupt;
  };
  const Case cases[] = {
      {"part level above 99", [](auto& img) { At<GFPerformance>(img, PerfOffset(4, 3)).parts[0].level = 120; }},
      {"patch number past the bank", [](auto& img) { At<GFPerformance>(img, PerfOffset(5, 0)).parts[0].patchNum = 35; }},
      {"voice mode 0", [](auto& img) { At<GFPerformance>(img, PerfOffset(6, 1)).parts[0].mode &= 0xF3; }},
      {"inverted key zone",
       [](auto& img) {
         GFPart& p = At<GFPerformance>(img, PerfOffset(7, 2)).parts[0];
         p.keyLow = 70;
         p.keyHi = 60;
       }},
      {"all-zero effect block", [](auto& img) { std::memset(At<GFPerformance>(img, PerfOffset(3, 9)).fxBlock, 0, 21); }},
      {"performance that plays nothing",
       [](auto& img) {
         for (GFPart& p : At<GFPerformance>(img, PerfOffset(8, 4)).parts) p.patchNum = -1;
       }},
      {"two performances with one name",
       [](auto& img) {
         std::memcpy(At<GFPerformance>(img, PerfOffset(9, 1)).name, At<GFPerformance>(img, PerfOffset(9, 0)).name, 16);
       }},
      {"unprintable name", [](auto& img) { At<GFPerformance>(img, PerfOffset(10, 0)).name[2] = '\t'; }},
      {"slope 0", [](auto& img) { At<GFPatch>(img, PatchOffset(3, 0)).osc[0].slope = 0; }},
      {"wave number past the list", [](auto& img) { At<GFPatch>(img, PatchOffset(3, 1)).osc[1].waveHigh = 200; }},
      {"stale mix-envelope slopes", [](auto& img) { At<GFPatch>(img, PatchOffset(4, 22)).pointX[1] ^= 0x40; }},
      {"stale LFO fade", [](auto& img) { At<GFPatch>(img, PatchOffset(4, 0)).osc[0].lfo1.initAmt += 1; }},
      {"structure 3", [](auto& img) { At<GFPatch>(img, PatchOffset(5, 5)).structure = 3; }},
      {"modulation source 13", [](auto& img) { At<GFPatch>(img, PatchOffset(6, 6)).osc[0].filterMod[0] = 13; }},
      {"step wave below the ROM waves",
       [](auto& img) {
         auto& seqs = At<GFPackedWaveSeqBank>(img, SeqBankOffset(3));
         GFWaveSeqStep& s = seqs.steps[GFGetBE16(seqs.headers[0].firstStep)];
         GFSetBE16(s.wave, 20);
         s.semi = 0;
       }},
      {"step duration 0",
       [](auto& img) {
         auto& seqs = At<GFPackedWaveSeqBank>(img, SeqBankOffset(4));
         GFSetBE16(seqs.steps[GFGetBE16(seqs.headers[5].firstStep)].duration, 0);
       }},
      {"step list running into a cycle",
       [](auto& img) {
         auto& seqs = At<GFPackedWaveSeqBank>(img, SeqBankOffset(5));
         const int first = GFGetBE16(seqs.headers[8].firstStep);
         const int second = GFStepNext(seqs.steps[first]);
         GFSetBE16(seqs.steps[second].next, static_cast<uint32_t>(first));
       }},
      {"loop end past the last step", [](auto& img) { At<GFPackedWaveSeqBank>(img, SeqBankOffset(6)).headers[2].loopEnd = 200; }},
      {"template part with a patch",
       [](auto& img) { At<GFPerformance>(img, kGFFactoryTemplatesOffset).parts[0].patchNum = 0; }},
      {"template patch without sustain",
       [](auto& img) { At<GFPatch>(img, kGFFactoryTemplatesOffset + sizeof(GFPerformance)).osc[0].ampLevels[3] = 0; }},
      {"ROM wave name not the list's", [](auto& img) { img[kGFFactoryWaveNamesOffset + 11 * 5] ^= 1; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> img = Image();
    c.corrupt(img);
    std::string why;
    EXPECT_FALSE(GFCheckFactoryImage(img.data(), img.size(), &why)) << c.what;
  }
  std::vector<uint8_t> shorter(Image().begin(), Image().end() - 1);
  EXPECT_FALSE(GFCheckFactoryImage(shorter.data(), shorter.size(), nullptr));
}

// What a user browses for: each bank has every kind of performance, patch
// and sequence, under printable names, and the banks are not copies.
TEST(GfFactoryImage, EveryBankHoldsEveryArchetype)
{
  ASSERT_EQ(Image().size(), kGFFactoryImageSize);
  auto synth = LoadSynth();
  std::set<int> fxTypes;  // over all banks
  for (int b = 0; b < kGFBankCount; ++b) {
    SCOPED_TRACE("bank " + std::to_string(b));
    int layers = 0, splits = 0, velSwitches = 0, echoes = 0, legato = 0, seqPerfs = 0;
    std::set<std::string> names;
    for (int n = 0; n < kGFPerfsPerBank; ++n) {
      char name[32] = {};
      ASSERT_TRUE(synth->getPerfName(b, n, name));
      const std::string s(name);
      EXPECT_FALSE(s.empty());
      EXPECT_LE(s.size(), 15u);
      for (char c : s) EXPECT_TRUE(c >= 32 && c <= 126) << s;
      EXPECT_TRUE(names.insert(s).second) << "duplicate " << s;
      const GFPerformance& p = *synth->GetStoredPerformance(b, n);
      std::vector<const GFPart*> on;
      for (const GFPart& part : p.parts)
        if (part.patchNum >= 0) on.push_back(&part);
      ASSERT_FALSE(on.empty());
      for (const GFPart* part : on) {
        const GFPatch* patch = synth->GetStoredPatch(GFPartBank(*part), part->patchNum);
        if (GFOscWaveNumber(patch->osc[0]) < kGFFirstRomWave) ++seqPerfs;
        if (GFPartVoiceMode(*part) == 3) ++legato;
      }
      if (on.size() == 2) {
        const GFPart &x = *on[0], &y = *on[1];
        if (x.keyHi == 59 && y.keyLow == 60) ++splits;
        else if (x.velHi < y.velLow) ++velSwitches;
        else if (GFPartDelay(y) > 0) ++echoes;
        else if (x.patchNum != y.patchNum) ++layers;  // two sounds on every key
      }
      GFFxSettings fx;
      GFUnpackFxBlock(p.fxBlock, &fx);
      for (int e = 0; e < 2; ++e) {
        EXPECT_GE(fx.code(e), kGFFxCodeOffset);
        EXPECT_LT(fx.code(e), kGFFxCodeOffset + kGFFxTypeCount);
        if (fx.code(e) > kGFFxCodeOffset) fxTypes.insert(fx.code(e) - kGFFxCodeOffset);
      }
    }
    EXPECT_GE(layers, 2);
    EXPECT_GE(splits, 2);
    EXPECT_GE(velSwitches, 2);
    EXPECT_GE(echoes, 2);
    EXPECT_GE(legato, 2);
    EXPECT_GE(seqPerfs, 4);

    int filterEnvLeads = 0, detuned = 0, cornerPads = 0, vibrato = 0, velocity = 0, seqOscs = 0;
    for (int n = 0; n < kGFPatchesPerBank; ++n) {
      const GFPatch& q = *synth->GetStoredPatch(b, n);
      const GFOscillator& a = q.osc[0];
      if (q.structure == 0 && a.filterMod[0] == 6 && a.filterMod[1] > 0) ++filterEnvLeads;
      if (q.structure == 1 && q.osc[0].fine != q.osc[2].fine) ++detuned;
      if (q.structure == 2 && q.loop >= 4 && q.repeats == 127 &&
          GFOscWaveNumber(q.osc[0]) != GFOscWaveNumber(q.osc[3]))
        ++cornerPads;
      if (a.pitchMod[0] == 4 && a.lfo1.initAmt > 0 && a.lfo1.delay > 0) ++vibrato;
      if (a.ampVelEnvAmt > 0 && a.filterMod[2] == 3 && a.filterMod[3] > 0) ++velocity;
      if (GFOscWaveNumber(a) < kGFFirstRomWave) ++seqOscs;
    }
    EXPECT_GE(filterEnvLeads, 6);
    EXPECT_GE(detuned, 3);
    EXPECT_GE(cornerPads, 3);
    EXPECT_GE(vibrato, 3);
    EXPECT_GE(velocity, 6);
    EXPECT_GE(seqOscs, 4);

    int rhythmic = 0, arpeggios = 0, crossfadePads = 0, gated = 0, scans = 0;
    for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
      const GFWaveSeqHeader& h = *synth->getWaveSeqHeader(b, n, 1);
      const GFStepPool& pool = *synth->getWaveSeqStepPool(b, n, 1);
      const int count = GFStepCount(h, pool.steps, kGFStepPoolSize);
      ASSERT_GE(count, 1);
      ASSERT_LE(count, kGFMaxStepsPerSeq);
      std::set<int> waves, semis;
      bool gate = false, fades = true;
      for (int pos = 0; pos < count; ++pos) {
        const GFWaveSeqStep& s = pool.steps[GFStepAtPosition(h, pool.steps, kGFStepPoolSize, pos)];
        ASSERT_NE(GFWaveCatalogEntryOf(GFStepWaveNumber(s)), nullptr);
        EXPECT_EQ(GFStepPrev(s), pos == 0 ? 0 : GFStepAtPosition(h, pool.steps, kGFStepPoolSize, pos - 1));
        waves.insert(GFStepWaveNumber(s));
        semis.insert(GFStepSemitone(s));
        if (GFStepDuration(s) == 500) gate = true;
        if (GFStepXfade(s) < GFStepDuration(s) / 2) fades = false;
      }
      const int src = h.modSource & 0x7F;
      const bool looped = (h.loopDirRepeats & 0x7F) == 127;
      if (src >= 4) ++scans;
      else if (gate) ++gated;
      else if (looped && (h.loopDirRepeats & 0x80) && fades) ++crossfadePads;
      else if (looped && waves.size() == 1 && semis.size() >= 3) ++arpeggios;
      else if (looped && GFStepDuration(pool.steps[GFGetBE16(h.firstStep)]) == 6) ++rhythmic;
    }
    EXPECT_GE(rhythmic, 4);
    EXPECT_GE(arpeggios, 4);
    EXPECT_GE(crossfadePads, 4);
    EXPECT_GE(gated, 4);
    EXPECT_GE(scans, 4);
  }
  // The banks show off the effect section: a good part of its types, each
  // where it suits the sound.
  EXPECT_GE(fxTypes.size(), 24u);
  // Banks share archetypes but not their sounds.
  for (int a = 0; a < kGFBankCount; ++a) {
    for (int b = a + 1; b < kGFBankCount; ++b) {
      int same = 0;
      for (int n = 0; n < kGFPatchesPerBank; ++n) {
        GFPatch x = *synth->GetStoredPatch(a, n), y = *synth->GetStoredPatch(b, n);
        for (int k = 0; k < kGFOscCount; ++k) {  // the bank references differ anyway
          GFSetOscBank(x, k, 0);
          GFSetOscBank(y, k, 0);
        }
        same += std::memcmp(&x, &y, sizeof x) == 0;
      }
      EXPECT_LT(same, kGFPatchesPerBank / 3) << "banks " << a << " and " << b;
    }
  }
}

// Names read whole where the lists show them. The performance grid shows
// "%2d " and 15 characters, the patch list "%03d:" and 15, the sequence edit
// page 7 of the 8 a sequence's name has. A name composed of the names of what it plays
// takes their words whole: a word of it that is only the start of a word of
// its sources ("Triangl" of "Triangle"), or words run together ("HardEP" of
// "Hard EP"), is cut.
std::vector<std::string> NameWords(const std::string& name)
{
  std::vector<std::string> words(1);
  for (char c : name) {
    if (c == ' ' || c == '&' || c == '|' || c == '>' || c == '+') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The first word of `name` that its sources show cut or run together, or "".
// Numbers count variants and stand for themselves.
std::string CutWord(const std::string& name, const std::vector<std::string>& sources)
{
  for (const std::string& w : NameWords(name)) {
    if (std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    bool whole = false, cut = false;
    for (const std::string& source : sources) {
      const std::vector<std::string> sw = NameWords(source);
      for (size_t i = 0; i < sw.size(); ++i) {
        whole = whole || sw[i] == w;
        std::string run;  // the source's words from i on, run together
        for (size_t j = i; j < sw.size(); ++j) run += sw[j];
        cut = cut || run.compare(0, w.size(), w) == 0;
      }
    }
    if (cut && !whole) return w;
  }
  return "";
}

TEST(GfFactoryImage, NamesReadWholeInTheirLists)
{
  ASSERT_EQ(Image().size(), kGFFactoryImageSize);
  auto synth = LoadSynth();
  constexpr size_t kListField = 15;  // characters of a performance's or patch's name a list shows
  for (int b = 0; b < kGFBankCount; ++b) {
    SCOPED_TRACE("bank " + std::to_string(b));
    // A sequence's or a ROM wave's name without the blanks that pad it.
    auto waveName = [&](int wave) {
      std::string text;
      if (wave < kGFFirstRomWave) {
        const char* name = synth->getWaveSeqNameRef(b, wave, 1);
        text.assign(name, strnlen(name, kGFWaveSeqNameSize));
      } else {
        char rom[32] = {};
        EXPECT_TRUE(synth->getStoredWaveName(b, wave, rom));
        text = rom;
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    };
    // A name fits its field, is the only one of its kind in the bank and
    // takes the words of its sources whole.
    std::set<std::string> names[3];
    auto check = [&](int kind, const std::string& name, size_t field, const std::vector<std::string>& sources) {
      static const char* const kKinds[3] = {"sequence", "patch", "performance"};
      EXPECT_LE(name.size(), field) << kKinds[kind] << " \"" << name << "\"";
      EXPECT_TRUE(names[kind].insert(name).second) << "two of kind " << kKinds[kind] << " named \"" << name << "\"";
      EXPECT_EQ(CutWord(name, sources), "") << kKinds[kind] << " \"" << name << "\"";
    };
    for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
      const GFWaveSeqHeader& h = *synth->getWaveSeqHeader(b, n, 1);
      const GFStepPool& pool = *synth->getWaveSeqStepPool(b, n, 1);
      std::vector<std::string> sources;
      const int count = GFStepCount(h, pool.steps, kGFStepPoolSize);
      for (int pos = 0; pos < count; ++pos)
        sources.push_back(waveName(GFStepWaveNumber(pool.steps[GFStepAtPosition(h, pool.steps, kGFStepPoolSize, pos)])));
      check(0, waveName(n), kGFWaveSeqNameSize - 1, sources);
    }
    for (int n = 0; n < kGFPatchesPerBank; ++n) {
      const GFPatch& q = *synth->GetStoredPatch(b, n);
      std::vector<std::string> sources;
      for (const GFOscillator& o : q.osc) sources.push_back(waveName(GFOscWaveNumber(o)));
      check(1, q.name, kListField, sources);
    }
    for (int n = 0; n < kGFPerfsPerBank; ++n) {
      const GFPerformance& p = *synth->GetStoredPerformance(b, n);
      std::vector<std::string> sources;
      for (const GFPart& part : p.parts)
        if (part.patchNum >= 0) sources.push_back(synth->GetStoredPatch(GFPartBank(part), part.patchNum)->name);
      check(2, p.name, kListField, sources);
    }
  }
}

// The engine plays the records of the loaded synthesizer directly.
class SynthRecordsHost : public IGFVoiceHost {
 public:
  explicit SynthRecordsHost(const CGFSynth& s) : synth_(s) {}
  const GFPerformance* perf = nullptr;
  const GFPatch* PartPatch(int part) override
  {
    const GFPart& p = perf->parts[part];
    return p.patchNum >= 0 ? synth_.GetStoredPatch(GFPartBank(p), p.patchNum) : nullptr;
  }
  bool WaveSequence(int bank, int number, const GFWaveSeqHeader** h, const GFWaveSeqStep** pool) override
  {
    return synth_.GetWaveSequence(bank, number, h, pool);
  }

 private:
  const CGFSynth& synth_;
};

TEST(GfFactoryRender, EveryRomPerformanceSoundsAtMiddleCWithoutClipping)
{
  ASSERT_EQ(Image().size(), kGFFactoryImageSize);
  auto synth = LoadSynth();
  SynthRecordsHost host(*synth);
  CGFVoiceEngine keeper;  // holds the shared wave memory for the whole test
  ASSERT_TRUE(keeper.LoadWaveData()) << "wave block resource missing";
  constexpr int kHeld = 31250 / 4;    // 0.25 s at the core rate
  constexpr int kReleased = 31250 / 20;
  int quiet = 0;
  float softest = 1e9f, loudest = 0.0f;
  for (int b = 3; b < kGFBankCount; ++b) {
    for (int n = 0; n < kGFPerfsPerBank; ++n) {
      host.perf = synth->GetStoredPerformance(b, n);
      CGFVoiceEngine engine(&host);
      engine.SetPerformanceSource(&host.perf);
      engine.PostMidi(0x90, 60, 100, 0);
      float peak = 0.0f;
      double energy = 0.0;
      float bus[4][32];
      for (int done = 0; done < kHeld + kReleased; done += 32) {
        if (done == kHeld) engine.PostMidi(0x80, 60, 0, 0);
        engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], 32);
        for (auto& ch : bus)
          for (float v : ch) {
            ASSERT_TRUE(std::isfinite(v)) << host.perf->name;
            peak = std::max(peak, std::fabs(v));
            energy += double(v) * v;
          }
      }
      const double rms = std::sqrt(energy / (4.0 * (kHeld + kReleased)));
      softest = std::min(softest, peak);
      loudest = std::max(loudest, peak);
      EXPECT_LT(peak, 1.0f) << "bank " << b << " performance " << n << " \"" << host.perf->name << "\" clips";
      if (peak < 0.01f || rms < 0.0005) {
        ++quiet;
        ADD_FAILURE() << "bank " << b << " performance " << n << " \"" << host.perf->name << "\" is silent: peak "
                      << peak << " rms " << rms;
      }
    }
  }
  EXPECT_EQ(quiet, 0);
  std::printf("bus peaks of the ROM performances: %.3f .. %.3f\n", softest, loudest);
}

// A lead or a bass speaks as the key goes down: every part of a ROM
// performance that plays a "Lead" or "Bass" patch (and is not delayed on
// purpose) reaches a tenth of its peak within 5 ms of the note, alone, with
// a key and velocity inside its ranges.
TEST(GfFactoryRender, LeadsAndBassesSpeakAtOnce)
{
  ASSERT_EQ(Image().size(), kGFFactoryImageSize);
  auto synth = LoadSynth();
  SynthRecordsHost host(*synth);
  CGFVoiceEngine keeper;
  ASSERT_TRUE(keeper.LoadWaveData()) << "wave block resource missing";
  constexpr int kRate = 31250;
  constexpr int kSpan = kRate / 4;  // the peak is looked for in the first 0.25 s
  constexpr int kLimit = kRate * 5 / 1000;
  int checked = 0;
  double slowest = 0.0;
  for (int b = 3; b < kGFBankCount; ++b) {
    for (int n = 0; n < kGFPerfsPerBank; ++n) {
      const GFPerformance* perf = synth->GetStoredPerformance(b, n);
      for (int p = 0; p < kGFPartCount; ++p) {
        const GFPart& part = perf->parts[p];
        if (part.patchNum < 0 || GFPartDelay(part) > 0) continue;
        const GFPatch* patch = synth->GetStoredPatch(GFPartBank(part), part.patchNum);
        if (std::strncmp(patch->name, "Lead ", 5) != 0 && std::strncmp(patch->name, "Bass ", 5) != 0) continue;
        host.perf = perf;
        CGFVoiceEngine engine(&host);
        engine.SetPerformanceSource(&host.perf);
        engine.SetPartMuteMask(0xFF & ~(1 << p));
        const int key = std::clamp(60, int(part.keyLow), int(part.keyHi));
        const int velocity = std::clamp(100, int(part.velLow), int(part.velHi));
        engine.PostMidi(0x90, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity), 0);
        std::vector<float> level;
        float bus[4][32];
        for (int done = 0; done < kSpan; done += 32) {
          engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], 32);
          for (int k = 0; k < 32; ++k)
            level.push_back(std::fabs(bus[0][k]) + std::fabs(bus[1][k]) + std::fabs(bus[2][k]) + std::fabs(bus[3][k]));
        }
        const float peak = *std::max_element(level.begin(), level.end());
        ASSERT_GT(peak, 0.0f) << perf->name;
        const int onset = static_cast<int>(
            std::find_if(level.begin(), level.end(), [&](float v) { return v >= 0.1f * peak; }) - level.begin());
        const double ms = 1000.0 * onset / kRate;
        slowest = std::max(slowest, ms);
        EXPECT_LE(onset, kLimit) << "bank " << b << " performance " << n << " \"" << perf->name << "\" part " << p
                                 << " (\"" << patch->name << "\") speaks after " << ms << " ms";
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 8 * 12);  // at least the six leads and six basses of every ROM bank
  std::printf("%d lead and bass parts checked, the slowest speaks after %.2f ms\n", checked, slowest);
}

}  // namespace
