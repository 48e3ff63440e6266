// Every factory performance played as a host hears it: the core with its
// engines and the built-in banks behind the host-rate converter, at 48 kHz.
// A held C-E-G chord at velocity 100 peaks inside the level window; where an
// effect on the chord's way widens, the pair is stereo; every slot that
// holds a type changes the sound, and an echo or a room rings on after the
// keys are let go; the tail dies away to silence and stays there; no output
// holds a subnormal sample; the densest demo song stays clear of full scale.
// The held chord carries no DC, and keys, plucked, struck and percussive
// sounds answer velocity as a player expects.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFSynth.h"
#include "tests/glideformer_factory/GfFactoryRig.h"
#include "tools/host/smf.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int64_t kHeld = 96000;                 // the chord is held 2 s
constexpr int64_t kMaxTail = 12 * 48000;         // time a tail has to die away
constexpr int64_t kStaysQuiet = 24000;           // and how long it is watched after
constexpr float kQuiet = 3.16e-5f;               // -90 dBFS
constexpr double kComesBack = -80.0;             // dBFS: more than a reverb's last grains
constexpr double kLevelLow = -10.0, kLevelHigh = -4.0;
constexpr double kSongCeiling = -1.0;
constexpr double kMonoCorrelation = 0.95;        // at or above it the pair sounds as one channel
constexpr int64_t kSettled = 14400;              // 0.3 s: the attack is over, the effects have filled
// Where an echo or a room rings on: 0.1 s more tail, or its energy from
// 50 ms after the keys 0.5 dB up.
constexpr int64_t kLonger = 4800;
constexpr int64_t kTailFrom = 2400;
constexpr double kLouderTail = 1.122;
constexpr double kHeard = 1e-3;                  // -30 dB of change: a slot that does something
constexpr double kMaxDc = 0.005;                 // mean of a channel under the held chord
// From velocity 20 to 127 the chord of a sound played by striking or
// plucking grows by at least this much (RMS while the keys are held).
constexpr double kVelocityRange = 6.0;

// The types whose two outputs differ even where the sound comes in on one
// channel: the reverbs, the stereo, ping-pong and dual delays, the three
// choruses, the second stereo flanger and the second phaser, the rotary
// speaker and every combination with a delay or a pitch shift. The others
// (early reflections, gated reverbs, multi-tap delays, the harmonic chorus,
// the first flanger and the crossover one, the first phaser, the enhancer,
// whose widener only spreads what is already apart, the drives, the
// mod-pans, the equalizer and the compressor) keep a single channel single.
bool Widens(int type)
{
  return (type >= 1 && type <= 9) || (type >= 15 && type <= 17) || (type >= 21 && type <= 23) || type == 26 ||
         type == 32 || type == 33 || (type >= 37 && type <= 48);
}

// The types that go on sounding after their input stops: the reverbs, the
// delays and the combinations with a delay.
bool Rings(int type) { return (type >= 1 && type <= 9) || (type >= 15 && type <= 20) || (type >= 37 && type <= 46); }

bool Covers(const GFPart& part, const std::vector<int>& keys, int velocity)
{
  if (velocity < part.velLow || velocity > part.velHi) return false;
  for (int k : keys)
    if (k >= part.keyLow && k <= part.keyHi) return true;
  return false;
}

// The slots a chord passes on its way to the main pair: bit 0 FX1, bit 1
// FX2. In series routing buses A/B go through both and buses C/D into FX2;
// in parallel routing A/B feed FX1 and C/D feed FX2.
int PathOf(CGFSynth& synth, const GFPerformance& p, bool series, const std::vector<int>& keys, int velocity)
{
  int path = 0;
  for (const GFPart& part : p.parts) {
    if (part.patchNum < 0 || !Covers(part, keys, velocity)) continue;
    bool ab = false, cd = false;
    if (part.fxBus <= 100) ab = true;
    else if (part.fxBus <= 103) cd = true;
    else if (part.fxBus == 104) ab = cd = true;
    else
      for (const GFOscillator& o : synth.GetStoredPatch(GFPartBank(part), part.patchNum)->osc) {
        ab = ab || (o.busMask & 3) != 0;
        cd = cd || (o.busMask & 12) != 0;
      }
    if (ab) path |= series ? 3 : 1;
    if (cd) path |= 2;
  }
  return path;
}

// The demo song with the most notes sounding at once, at host frames.
std::vector<GfRigEvent> DensestSong(int64_t* end)
{
  std::vector<GfRigEvent> densest;
  int most = -1;
  std::stringstream files(GF_SONG_FILES);
  for (std::string file; std::getline(files, file, '|');) {
    SmfSong smf;
    std::string error;
    EXPECT_TRUE(SmfLoadFile(file, &smf, &error)) << file << ": " << error;
    int sounding = 0, peak = 0;
    for (const SmfEvent& e : smf.events) {
      const int kind = e.data[0] & 0xF0;
      if (kind == 0x90 && e.data[2] > 0) peak = std::max(peak, ++sounding);
      if (kind == 0x80 || (kind == 0x90 && e.data[2] == 0)) sounding = std::max(0, sounding - 1);
    }
    if (peak <= most) continue;
    most = peak;
    const SmfTimeMap map(smf, static_cast<uint32_t>(kRate));
    densest.clear();
    for (const SmfEvent& e : smf.events) densest.push_back({map.FrameOf(e.tick), e.data[0], e.data[1], e.data[2]});
    *end = map.FrameOf(smf.endTick);
  }
  EXPECT_GT(most, 0) << "no demo song";
  return densest;
}

// A chord held and let go, played until the main pair has gone quiet; then
// watched a little longer. Bit 0 of `fxOut` takes FX1's type out, bit 1
// FX2's.
struct Ring {
  GfTake take;
  double afterQuiet = 0.0;  // peak after the tail had gone quiet, dBFS
  int64_t tail() const { return take.frames() - kHeld; }
};

Ring PlayChord(int bank, int n, const std::vector<int>& keys, int fxOut = 0)
{
  GfFactoryRig rig(kRate);
  EXPECT_TRUE(rig.IsValid());
  rig.Select(bank, n, fxOut & 1 ? 0 : -1, fxOut & 2 ? 0 : -1);
  std::vector<GfRigEvent> chord;
  for (int k : keys) chord.push_back({0, 0x90, static_cast<uint8_t>(k), 100});
  for (int k : keys) chord.push_back({kHeld, 0x80, static_cast<uint8_t>(k), 0});
  Ring r;
  r.take = rig.Play(chord, kHeld, true, kQuiet, kHeld + kMaxTail);
  r.afterQuiet = GfPeakDb(rig.Play({}, kStaysQuiet));
  return r;
}

// How much of `with` is not in `without`, relative to `with`.
double Change(const GfTake& with, const GfTake& without)
{
  const int64_t n = std::min(with.frames(), without.frames());
  double diff = 0.0, all = 0.0;
  for (int c = 0; c < 2; ++c)
    for (int64_t k = 0; k < n; ++k) {
      const double a = with.out[static_cast<size_t>(c)][static_cast<size_t>(k)];
      const double b = without.out[static_cast<size_t>(c)][static_cast<size_t>(k)];
      diff += (a - b) * (a - b);
      all += a * a;
    }
  return all > 0.0 ? diff / all : 0.0;
}

// The last frame of the main pair above the quiet level.
int64_t LastSound(const GfTake& t)
{
  for (int64_t k = t.frames() - 1; k >= 0; --k)
    for (int c = 0; c < 2; ++c)
      if (std::fabs(t.out[static_cast<size_t>(c)][static_cast<size_t>(k)]) > kQuiet) return k;
  return 0;
}

// Whether `with` rings on where `without` does not: it sounds on for a
// while longer, or its tail after the keys is louder for the sound it
// had while they were held (a short sound is over before its keys go up).
bool RingsOn(const GfTake& with, const GfTake& without)
{
  auto tail = [](const GfTake& t) {
    return GfEnergy(t, kHeld + kTailFrom, -1) / std::max(GfEnergy(t, kSettled, kHeld), 1e-30);
  };
  return LastSound(with) > LastSound(without) + kLonger || tail(with) > tail(without) * kLouderTail;
}

// The mean of each channel of the main pair over [from, to).
std::array<double, 2> Dc(const GfTake& t, int64_t from, int64_t to)
{
  std::array<double, 2> mean{};
  for (int c = 0; c < 2; ++c) {
    double sum = 0.0;
    for (int64_t k = from; k < to; ++k) sum += t.out[static_cast<size_t>(c)][static_cast<size_t>(k)];
    mean[static_cast<size_t>(c)] = sum / static_cast<double>(to - from);
  }
  return mean;
}

// What a patch is played like, by the name the factory gives its kind:
// keys ("... Keys") split into keyboards, plucked strings and struck bars or
// bells; hits and drum-loop sequences are percussive. Others (leads, basses,
// layers, pads, organs and the other sequences) are held sounds, "".
std::string PlayedLike(const std::string& patch)
{
  static const char* const kPlucked[] = {"Harp ", "Nylon ", "Steel ", "Koto ", "Kalimba "};
  static const char* const kMallet[] = {"Vibes ", "Marimba ", "Glock ", "Bell ", "Celesta ", "MusBox "};
  auto starts = [&](const char* s) { return patch.compare(0, std::strlen(s), s) == 0; };
  if (starts("Hit ") || starts("Seq Beat ")) return "percussive";
  if (patch.size() < 5 || patch.compare(patch.size() - 5, 5, " Keys") != 0) return "";
  for (const char* s : kPlucked)
    if (starts(s)) return "plucked";
  for (const char* s : kMallet)
    if (starts(s)) return "mallet";
  return "keys";
}

// The kind of the parts a chord of `keys` sounds softly (velocity 20) and
// hard (127) when all of them are struck or plucked sounds (the first
// part's kind), else ""; *switched tells whether hard playing sounds other
// parts than soft playing (a velocity switch).
std::string StruckChordKind(CGFSynth& synth, const GFPerformance& p, const std::vector<int>& keys, bool* switched)
{
  std::string kind;
  *switched = false;
  for (const GFPart& part : p.parts) {
    if (part.patchNum < 0) continue;
    const bool soft = Covers(part, keys, 20), hard = Covers(part, keys, 127);
    *switched = *switched || soft != hard;
    if (!soft && !hard) continue;
    const std::string k = PlayedLike(synth.GetStoredPatch(GFPartBank(part), part.patchNum)->name);
    if (k.empty()) return "";
    if (kind.empty()) kind = k;
  }
  return kind;
}

// The main pair while a chord at `velocity` is held.
GfTake HeldChord(int bank, int n, const std::vector<int>& keys, int velocity)
{
  GfFactoryRig rig(kRate);
  EXPECT_TRUE(rig.IsValid());
  rig.Select(bank, n);
  std::vector<GfRigEvent> chord;
  for (int k : keys) chord.push_back({0, 0x90, static_cast<uint8_t>(k), static_cast<uint8_t>(velocity)});
  return rig.Play(chord, kHeld);
}

class GfFactorySound : public ::testing::TestWithParam<int> {};

TEST_P(GfFactorySound, EveryPerformanceSoundsAsDesigned)
{
  const int bank = GetParam();
  int64_t songEnd = 0;
  const std::vector<GfRigEvent> song = DensestSong(&songEnd);
  const std::vector<int> upper = {60, 64, 67}, lower = {36, 40, 43};
  for (int n = 0; n < kGFPerfsPerBank; ++n) {
    GfFactoryRig songRig(kRate);
    ASSERT_TRUE(songRig.IsValid());
    songRig.Select(bank, n);
    CGFSynth& synth = *songRig.Core().GetSynth();
    const GFPerformance& p = *synth.GetStoredPerformance(bank, n);
    char name[32] = {};
    synth.getPerfName(bank, n, name);
    SCOPED_TRACE("bank " + std::to_string(bank) + " performance " + std::to_string(n) + " \"" + name + "\"");
    GFFxSettings fx;
    GFUnpackFxBlock(p.fxBlock, &fx);
    const bool series = fx.w[kGFFxRouting] != 0;
    const int types[2] = {fx.code(0) - kGFFxCodeOffset, fx.code(1) - kGFFxCodeOffset};

    const GfTake songTake = songRig.Play(song, songEnd + static_cast<int64_t>(kRate));
    const double songPeak = GfPeakDb(songTake);
    EXPECT_LE(songPeak, kSongCeiling) << "the densest demo song";
    EXPECT_EQ(GfSubnormals(songTake), 0);

    const Ring chord = PlayChord(bank, n, upper);
    const double peak = GfPeakDb(chord.take);
    EXPECT_GE(peak, kLevelLow);
    EXPECT_LE(peak, kLevelHigh);
    EXPECT_LT(chord.tail(), kMaxTail) << "the tail never dies away";
    EXPECT_LT(chord.afterQuiet, kComesBack) << "sound comes back after the tail";
    EXPECT_EQ(GfSubnormals(chord.take), 0);
    const std::array<double, 2> dc = Dc(chord.take, kSettled, kHeld);
    const double dcMax = std::max(std::fabs(dc[0]), std::fabs(dc[1]));
    EXPECT_LE(dcMax, kMaxDc) << "DC under the held chord: left " << dc[0] << ", right " << dc[1];

    // Played softly and hard: a struck or plucked sound grows with velocity.
    // Where hard playing switches to another sound (a short hit after a
    // sustained one) their RMS says little: their peaks grow instead, and
    // the hard sound does not come out quieter than the soft one played at
    // the top of its velocities.
    bool switched = false;
    const std::string kind = StruckChordKind(synth, p, upper, &switched);
    double velocityDb = 0.0;
    if (!kind.empty()) {
      const GfTake soft = HeldChord(bank, n, upper, 20), hard = HeldChord(bank, n, upper, 127);
      if (switched) {
        velocityDb = GfPeakDb(hard) - GfPeakDb(soft);
        EXPECT_GE(velocityDb, kVelocityRange) << kind << ": the chord's peak from velocity 20 to 127";
        int top = 127;  // the soft sound's loudest velocity
        for (const GFPart& part : p.parts)
          if (part.patchNum >= 0 && Covers(part, upper, 20)) top = std::min(top, int(part.velHi));
        EXPECT_GE(GfPeakDb(hard), GfPeakDb(HeldChord(bank, n, upper, top)))
            << kind << ": playing hard switches to a quieter sound";
      } else {
        velocityDb = 10.0 * std::log10(GfEnergy(hard) / std::max(GfEnergy(soft), 1e-30));
        EXPECT_GE(velocityDb, kVelocityRange) << kind << ": the chord from velocity 20 to 127";
      }
    }

    const int upperPath = PathOf(synth, p, series, upper, 100);
    const int lowerPath = PathOf(synth, p, series, lower, 100);
    bool widening = false;
    for (int s = 0; s < 2; ++s) widening = widening || ((upperPath >> s & 1) && Widens(types[s]));
    const double correlation = GfCorrelation(chord.take, kSettled, kHeld);
    if (widening) {
      EXPECT_LT(correlation, kMonoCorrelation) << "an effect that widens, and a single channel";
    }

    Ring low;  // the lower chord, for a slot only it passes
    for (int s = 0; s < 2; ++s) {
      if (types[s] == 0) continue;
      SCOPED_TRACE("FX" + std::to_string(s + 1) + " type " + std::to_string(types[s]));
      const bool onUpper = (upperPath >> s & 1) != 0;
      if (!onUpper && !(lowerPath >> s & 1)) {
        ADD_FAILURE() << "a slot no part passes";
        continue;
      }
      const std::vector<int>& keys = onUpper ? upper : lower;
      if (!onUpper && low.take.frames() == 0) low = PlayChord(bank, n, lower);
      const Ring& with = onUpper ? chord : low;
      const Ring without = PlayChord(bank, n, keys, 1 << s);
      EXPECT_GT(Change(with.take, without.take), kHeard) << "the slot's type does not change the sound";
      if (Rings(types[s])) {
        // Where the other slot rings too, its tail may hide this one's: this
        // one is heard ringing on its own.
        const bool both = Rings(types[1 - s]);
        const Ring alone = both ? PlayChord(bank, n, keys, 1 << (1 - s)) : Ring{};
        const Ring neither = both ? PlayChord(bank, n, keys, 3) : Ring{};
        EXPECT_TRUE(RingsOn(both ? alone.take : with.take, both ? neither.take : without.take))
            << "no echo or room after the sound";
      }
      EXPECT_EQ(GfSubnormals(without.take), 0);
    }
    std::printf("bank %2d %2d %-15s  chord %5.1f dBFS  song %5.1f dBFS  L/R %5.2f  tail %4.1f s  DC %.4f  %s %2d %2d",
                bank, n, name, peak, songPeak, correlation, chord.tail() / kRate, dcMax,
                series ? "series  " : "parallel", types[0], types[1]);
    if (!kind.empty()) std::printf("  velocity %4.1f dB %s%s", velocityDb, kind.c_str(), switched ? " peak" : "");
    std::printf("\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Banks, GfFactorySound, ::testing::Range(0, kGFBankCount));

}  // namespace
