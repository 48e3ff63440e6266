// Build-time generator of the synthesizer's factory content: the eleven
// banks (50 performances, 35 patches, 32 wave sequences each), the two
// "Init Program" templates and the ROM wave names, written in the layout of
// glideformer/core/GFFactoryData.h.
//
// Every bank is made from the same archetypes (leads, basses, keys, detuned
// layers, four-corner pads, wave-sequence sounds; single, layered, split,
// velocity-switched, echo, legato and sequence performances) with the waves
// chosen per bank, so the banks differ while each one is complete and
// playable on its own. Each sound has the effects that fit it, and every
// effect slot that holds a type is on the path of a part.
//
// The levels are measured, not guessed: every performance is played through
// the synthesizer, its effect section and the host-rate converter, as a host
// hears it, and set so that a held chord peaks at the house level, and so
// that the densest demo song stays clear of full scale. Nothing is random:
// the output depends only on this file, the wave list, the record code, the
// engines and the demo songs.
//
// The image is checked with the same rules the tests use before it is
// written; any violation, or a performance whose level cannot be set,
// ends the program with a message and exit code 1.
//
// Usage: gf_factorygen <output file> <demo song>...
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFTemplates.h"
#include "glideformer/core/GFWaveSeq.h"
#include "glideformer/fx/GFFxTypes.h"
#include "glideformer/shell/GFEngines.h"
#include "glideformer/shell/GFResampler.h"
#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFWaveCatalog.h"
#include "tools/factorygen/GFFactoryRules.h"
#include "tools/host/smf.h"

namespace {

// ---------------------------------------------------------------------------
// Errors: all are kept, and the generator stops after the bank.

std::string gError;
std::mutex gErrorMutex;

void Error(const std::string& what)
{
  std::lock_guard<std::mutex> lock(gErrorMutex);
  if (!gError.empty()) gError += "\n";
  gError += what;
}

// ---------------------------------------------------------------------------
// Waves by name, so the content follows the wave list when it is reordered.

std::string Trim(const char* s)
{
  std::string t(s);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

int Wave(const char* name)
{
  for (int w = kGFFirstRomWave; w < kGFFirstRomWave + kGFRomWaveCount; ++w) {
    const char* n = GFRomWaveName(w);
    if (n && Trim(n) == name) return w;
  }
  Error(std::string("wave \"") + name + "\" is not in the wave list");
  return kGFFirstRomWave;
}

std::string WaveLabel(int wave)
{
  const char* n = GFRomWaveName(wave);
  return n ? Trim(n) : std::string("?");
}

// Names are made of whole words: where a name would not fit its field it
// gives up whole words at its end, never letters, so every word a list
// shows reads as the wave or sound it comes from.
std::vector<std::string> Words(const std::string& text)
{
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string JoinWords(const std::vector<std::string>& words, size_t count)
{
  std::string out;
  for (size_t i = 0; i < count && i < words.size(); ++i) out += (i ? " " : "") + words[i];
  return out;
}

// `text` in at most `size` characters: its first words, as many as fit (at
// least the first one).
std::string FitWords(const std::string& text, size_t size)
{
  const std::vector<std::string> words = Words(text);
  for (size_t n = words.size(); n > 1; --n) {
    const std::string t = JoinWords(words, n);
    if (t.size() <= size) return t;
  }
  return JoinWords(words, 1);
}

// Two sounds' names joined by `joint` in at most `size` characters: the
// joint spaced where the whole of both fits, else tight; where neither fits,
// the longer side gives up its last word, until both are down to one word.
// Empty when even that does not fit.
std::string Compose(const std::string& a, char joint, const std::string& b, size_t size)
{
  const std::vector<std::string> wa = Words(a), wb = Words(b);
  size_t na = wa.size(), nb = wb.size();
  for (;;) {
    const std::string x = JoinWords(wa, na), y = JoinWords(wb, nb);
    for (const std::string& j : {std::string(" ") + joint + " ", std::string(1, joint)})
      if (x.size() + j.size() + y.size() <= size) return x + j + y;
    const bool aLonger = x.size() >= y.size();
    if (aLonger && na > 1) --na;
    else if (nb > 1) --nb;
    else if (na > 1) --na;
    else return std::string();
  }
}

constexpr size_t kNameChars = kGFNameSize - 1;     // a performance's or a patch's name
// A wave sequence's: its edit page shows (and edits) seven of the eight
// characters the record has.
constexpr size_t kSeqNameChars = kGFWaveSeqNameSize - 1;

std::string PatchName(const std::string& text) { return FitWords(text, kNameChars); }

// A sequence's name: `word` with a short mark of its kind before it (or
// after it), where the two fit the sequence's name; else the word alone.
std::string WithWord(const std::string& mark, const std::string& word, bool after = false)
{
  const std::string both = after ? word + " " + mark : mark + " " + word;
  return both.size() <= kSeqNameChars ? both : word;
}

template <size_t N>
const char* Pick(const char* const (&list)[N], int i)
{
  return list[static_cast<size_t>(i) % N];
}

// A name field: `text` must fit it whole (the callers fit their words).
void SetName(char* dst, size_t size, const std::string& text)
{
  std::memset(dst, 0, size);
  if (text.empty() || text.size() > size - 1) {
    Error("name \"" + text + "\" does not fit its " + std::to_string(size - 1) + " characters");
    return;
  }
  std::memcpy(dst, text.data(), text.size());
}

// ---------------------------------------------------------------------------
// Effects. A slot holds a type and the values of the parameters set away from
// the type's defaults; every other stored value is the default the effect
// code gives. Parameters are named by the effect's own index (3 is the common
// Dry/Wet, 20 on are the type's own), and each one must have a place in the
// stored block and a value inside its range.

enum FxType : int {
  kNoEffect = 0, kSmallHall, kMediumHall, kLargeHall, kSmallRoom, kLargeRoom, kLiveStage, kWetPlate, kDryPlate,
  kSpringReverb, kEarlyRef1, kEarlyRef2, kEarlyRef3, kGateForward, kGateReverse, kStereoDelay, kPingPong,
  kDualDelay, kMultiTap1, kMultiTap2, kMultiTap3, kStereoChorus, kQuadChorus, kCrossChorus, kHarmonicChorus,
  kFlanger1, kFlanger2, kCrossFlanger, kEnhancer, kDistortion, kOverdrive, kPhaser1, kPhaser2, kRotary,
  kStereoMod, kQuadMod, kParamEq, kChorusDelay, kFlangerDelay, kDelayHall, kDelayRoom, kDelayChorus,
  kDelayFlanger, kDelayDistortion, kDelayOverdrive, kDelayPhaser, kDelayRotary, kPitchShifter, kModPitch,
  kCompressor
};
static_assert(kEnhancer == kGFFxTypeStereoEnhancer && kCompressor == 49);

constexpr int kDryWet = 3;  // the common Dry/Wet, 0..100 (1..11 for the pitch shifter)

struct Fx {
  explicit Fx(int t = kNoEffect) : type(t) {}
  int type;
  std::vector<std::pair<int, int>> set;  // parameter index, value
  Fx& Set(int param, int value)
  {
    for (auto& s : set)
      if (s.first == param) {
        s.second = value;
        return *this;
      }
    set.push_back({param, value});
    return *this;
  }
  int Get(int param, int fallback) const
  {
    for (const auto& s : set)
      if (s.first == param) return s.second;
    return fallback;
  }
};

// The shelves (or band levels) by which a type's equalizer shapes the whole
// signal it passes, dry part included: the house level of a sound is set
// there. Reverbs are absent: their equalizer colours only the reverberation.
struct LevelEq {
  int type, low, high, mid;  // parameter indices; mid -1 when there is none
};
constexpr LevelEq kLevelEqs[] = {
    {kMultiTap1, 24, 25, -1},   {kMultiTap2, 24, 25, -1},    {kMultiTap3, 24, 25, -1},  {kStereoChorus, 29, 30, -1},
    {kQuadChorus, 29, 30, -1},  {kCrossChorus, 29, 30, -1},  {kFlanger1, 26, 27, -1},   {kFlanger2, 26, 27, -1},
    {kCrossFlanger, 26, 27, -1}, {kEnhancer, 25, 26, -1},    {kDistortion, 26, 27, -1}, {kOverdrive, 26, 27, -1},
    {kStereoMod, 23, 24, -1},   {kQuadMod, 23, 24, -1},      {kParamEq, 26, 21, 23},    {kChorusDelay, 28, 29, -1},
    {kFlangerDelay, 28, 29, -1},
};

const LevelEq* LevelEqOf(int type)
{
  for (const LevelEq& e : kLevelEqs)
    if (e.type == type) return &e;
  return nullptr;
}

// Raises (or lowers) every band of the slot's equalizer by up to `db`,
// within the +-12 dB the shelves have (a compressor or a drive: its output
// level); returns what did not fit.
int AddLevel(Fx& fx, int db)
{
  if (db == 0) return 0;
  if (fx.type == kCompressor) {
    constexpr int kOutputLevel = 25;  // 0..100, a linear gain
    const int now = fx.Get(kOutputLevel, 20);
    const int want = static_cast<int>(std::lround(now * std::pow(10.0, db / 20.0)));
    const int set = std::clamp(want, 1, 100);
    fx.Set(kOutputLevel, set);
    return set == want ? 0 : static_cast<int>(std::lround(20.0 * std::log10(double(want) / set)));
  }
  if (fx.type == kDistortion || fx.type == kOverdrive) {
    // "Level" 0..100 reads the level curve between its eleven points.
    constexpr int kLevel = 25;
    static constexpr double kCurve[12] = {0, 27, 57, 94, 142, 256, 370, 418, 454, 485, 511, 511};
    auto gain = [](int v) {
      const double x = v * 0.1;
      const int i = static_cast<int>(x);
      return kCurve[i] + (kCurve[i + 1] - kCurve[i]) * (x - i);
    };
    const int now = fx.Get(kLevel, fx.type == kDistortion ? 10 : 20);
    const double want = gain(now) * std::pow(10.0, db / 20.0);
    int set = 100;
    while (set > 1 && gain(set - 1) >= want) --set;
    fx.Set(kLevel, set);
    db = want > gain(set) ? static_cast<int>(std::lround(20.0 * std::log10(want / gain(set)))) : 0;
    if (db == 0) return 0;  // the rest from its equalizer
  }
  const LevelEq* eq = LevelEqOf(fx.type);
  if (!eq) return db;
  int room = db;
  for (int p : {eq->low, eq->high, eq->mid}) {
    if (p < 0) continue;
    const int now = fx.Get(p, 0);
    room = db > 0 ? std::min(room, 12 - now) : std::max(room, -12 - now);
  }
  for (int p : {eq->low, eq->high, eq->mid})
    if (p >= 0) fx.Set(p, fx.Get(p, 0) + room);
  return db - room;
}

// Whether a slot of this type has an output level after its processing, by
// which a sound is made quieter or louder alike whatever its level going in.
bool HasOutputLevel(const Fx& fx)
{
  return fx.type == kCompressor || fx.type == kDistortion || fx.type == kOverdrive;
}

// Whether a slot of this type can raise a sound's level.
bool CarriesLevel(const Fx& fx) { return HasOutputLevel(fx) || LevelEqOf(fx.type) != nullptr; }

// Slots in their defaults, then the settings; an effect that cannot store a
// setting, or a value outside its range, stops the generator.
void StoreFx(const Fx& fx, int32_t slots[kGFFxSlotCount])
{
  for (int s = 0; s < kGFFxSlotCount; ++s) slots[s] = 0;
  if (fx.type == kNoEffect) return;
  CGFFxAlgorithm* e = nullptr;
  if (GFFxCreateEffect(fx.type, 0, nullptr, 16, &e) != GFFxCreateResult::Created || !e) {
    Error("cannot create effect type " + std::to_string(fx.type));
    return;
  }
  for (int s = 0; s < kGFFxSlotCount; ++s) {
    const int param = GFSlotParam(fx.type, s);
    if (param >= 0) slots[s] = e->NormalToValue(param, e->GetParameterDefault(param));
  }
  for (const auto& [param, value] : fx.set) {
    int slot = -1;
    for (int s = 0; s < kGFFxSlotCount; ++s)
      if (GFSlotParam(fx.type, s) == param) slot = s;
    if (slot < 0) {
      Error("effect type " + std::to_string(fx.type) + " stores no parameter " + std::to_string(param));
      break;
    }
    if (e->NormalToValue(param, e->ValueToNormal(param, value)) != value) {
      Error("effect type " + std::to_string(fx.type) + " parameter " + std::to_string(param) + ": " +
            std::to_string(value) + " is out of range");
      break;
    }
    slots[slot] = value;
  }
  delete e;
}

// Both slots and how they connect. In series FX1 feeds FX2 and the parts on
// buses A/B pass both; in parallel FX1 takes buses A/B and FX2 buses C/D, and
// Mix3/Mix4 place FX2's left and right output in the main pair.
struct FxChain {
  bool series = true;
  Fx fx1, fx2;
};

FxChain Series(Fx fx1, Fx fx2) { return FxChain{true, std::move(fx1), std::move(fx2)}; }
FxChain Parallel(Fx fx1, Fx fx2) { return FxChain{false, std::move(fx1), std::move(fx2)}; }

void SetEffects(GFPerformance& p, const FxChain& chain)
{
  GFFxSettings fx;
  std::memset(&fx, 0, sizeof fx);
  fx.w[kGFFxRouting] = chain.series ? 1 : 0;
  fx.w[kGFFxFx1Code] = chain.fx1.type + kGFFxCodeOffset;
  fx.w[kGFFxFx2Code] = chain.fx2.type + kGFFxCodeOffset;
  // Series: buses C/D (no part uses them there) would go to FX2; parallel:
  // FX2's left output to the left, its right output to the right.
  fx.w[kGFFxMix3Level] = chain.series ? 11 : 1;
  fx.w[kGFFxMix4Level] = 11;
  int32_t slots[kGFFxSlotCount];
  StoreFx(chain.fx1, slots);
  for (int s = 0; s < kGFFxSlotCount; ++s) fx.slot(0, s) = slots[s];
  StoreFx(chain.fx2, slots);
  for (int s = 0; s < kGFFxSlotCount; ++s) fx.slot(1, s) = slots[s];
  GFPackFxBlock(&fx, p.fxBlock);
}

// ---------------------------------------------------------------------------
// The effect settings the banks use, by family. Times are in milliseconds,
// mixes in percent of wet unless a type counts its mix in 11 steps (1 dry ..
// 11 wet) or 10 (0 dry .. 10 wet).

// Reverbs 1-9: "Pre Delay" 20, "Decay Time" 21 (0..99), "HF Damping" 23.
Fx Reverb(int type, int mix, int decay, int preDelay, int damping)
{
  return Fx(type).Set(kDryWet, mix).Set(21, decay).Set(20, preDelay).Set(23, damping);
}
// Early reflections 10-12: "Pre Delay" 20, "Decay Time" 21 in tens of ms.
Fx EarlyRef(int type, int mix, int decay, int preDelay) { return Fx(type).Set(kDryWet, mix).Set(21, decay).Set(20, preDelay); }
// Gated reverbs 13-14, opened by the keys: "Gate Hold Time" 22 and "Decay
// Time" 21 in tens of ms, "Pre Delay" 20.
Fx GatedReverb(int type, int mix, int hold, int decay, int preDelay)
{
  return Fx(type).Set(kDryWet, mix).Set(22, hold).Set(21, decay).Set(20, preDelay);
}
// Stereo and ping-pong delay 15-16: "Dry/Wet Mix" 20, "Delay Time" 23,
// "L/R Delay Factor" 25 (1 is 1:2, 8 is 2:3, 11 is 3:4), "Feedback" 26.
Fx Delay(int type, int mix, int ms, int factor, int feedback)
{
  return Fx(type).Set(20, mix).Set(23, ms).Set(25, factor).Set(26, feedback);
}
// Dual mono delay 17: per side "Dry/Wet Mix" (1..11), time and feedback.
Fx DualDelay(int mixA, int msA, int fbA, int mixB, int msB, int fbB)
{
  return Fx(kDualDelay).Set(21, mixA).Set(23, msA).Set(26, fbA).Set(22, mixB).Set(24, msB).Set(27, fbB);
}
// Multi-tap delays 18-20: "Dry/Wet Mix" 20, the two taps 21 and 22, "Feedback" 23.
Fx MultiTap(int type, int mix, int tap1, int tap2, int feedback)
{
  return Fx(type).Set(20, mix).Set(21, tap1).Set(22, tap2).Set(23, feedback);
}
// Choruses 21-23: "Delay Left" 22 and "Delay Right" 24, "Lfo Rate" 25 (a
// step of the rate table), "Lfo Depth" 26.
Fx Chorus(int type, int rate, int depth, int left = 11, int right = 23)
{
  return Fx(type).Set(25, rate).Set(26, depth).Set(22, left).Set(24, right);
}
// Harmonic chorus 24: "Lfo Rate" 23, "Lfo Depth" 24, "Split Point" 25.
Fx HarmonicChorus(int rate, int depth) { return Fx(kHarmonicChorus).Set(23, rate).Set(24, depth); }
// Flangers 25-27: "Top Delay" 20, "Ramp Speed" 23 (0 manual), "Output Mix"
// 24 (-10..10), "Resonance" 25.
Fx Flanger(int type, int speed, int resonance, int mix) { return Fx(type).Set(23, speed).Set(25, resonance).Set(24, mix); }
// Enhancer 28: "Dry/Wet Mix" 20 (1..11), "Harmonic Density" 21, "Stereo
// Width" 23, "Delay" 24.
Fx Enhancer(int mix, int density, int width) { return Fx(kEnhancer).Set(20, mix).Set(21, density).Set(23, width); }
// Distortion and overdrive 29-30: "Dry/Wet Mix" 20 (0..10), "Edge" 22, "Hot
// Spot" 23, "Resonance" 24, "Level" 25; the hot-spot modulation off.
Fx Drive(int type, int mix, int edge, int hotSpot, int level)
{
  return Fx(type).Set(20, mix).Set(22, edge).Set(23, hotSpot).Set(25, level).Set(8, 0).Set(9, 0);
}
// Phasers 31-32: "Dry/Wet Mix" 20 (-10..10), "Center" 22, "Lfo Rate" 23,
// "Lfo Depth" 24, "Feedback" 25.
Fx Phaser(int type, int mix, int rate, int depth, int feedback)
{
  return Fx(type).Set(20, mix).Set(23, rate).Set(24, depth).Set(25, feedback);
}
// Rotary speaker 33: "Dry/Wet Mix" 20 (0..10), "Depth" 22, "Slow Speed" 24,
// "Fast Speed" 25; the wheel (with aftertouch) switches to fast.
Fx Rotary(int mix, int depth, int slow, int fast) { return Fx(kRotary).Set(20, mix).Set(22, depth).Set(24, slow).Set(25, fast); }
// Mod-pan 34-35: "Dry/Wet Mix" 20 (1..11), "Lfo Rate" 21, "Lfo Depth" 22 (0..10).
Fx ModPan(int type, int mix, int rate, int depth) { return Fx(type).Set(20, mix).Set(21, rate).Set(22, depth); }
// Parametric equalizer 36: "Low Level" 26, "Mid Freq" 22 (not moved by the
// wheel here), "Mid Level" 23, "High Level" 21, in dB.
Fx Equalizer(int low, int midFreq, int mid, int high)
{
  return Fx(kParamEq).Set(26, low).Set(22, midFreq).Set(23, mid).Set(21, high).Set(8, 0).Set(9, 0);
}
// Chorus or flanger plus delay 37-38: the modulated line's "[F]Delay Time"
// 20, "[F]Lfo Rate" 21, "[F]Depth" 22; the delay's "[D]Dry/Wet Mix" 24,
// "[D]Delay Time" 25, "[D]Feedback" 27.
Fx ModDelay(int type, int rate, int depth, int mix, int ms, int feedback)
{
  return Fx(type).Set(21, rate).Set(22, depth).Set(24, mix).Set(25, ms).Set(27, feedback);
}
// Delay plus reverb 39-40: the left delay's "Dry/Wet Mix" 20 (1..11), "Delay
// Time" 21, "Feedback" 22; the right reverb's "Dry/Wet Mix" 23, "Decay
// Time" 25.
Fx DelayReverb(int type, int delayMix, int ms, int feedback, int reverbMix, int decay)
{
  return Fx(type).Set(20, delayMix).Set(21, ms).Set(22, feedback).Set(23, reverbMix).Set(25, decay);
}
// Delay plus chorus or flanger 41-42: the left delay's "[A]Dry/Wet Mix" 20
// (1..11), "[A]Delay Time" 22, "[A]Feedback" 23; the right side's "[B]Lfo
// Rate" 25 and "[B]Lfo Depth" 26.
Fx DelayMod(int type, int mix, int ms, int feedback, int rate, int depth)
{
  return Fx(type).Set(20, mix).Set(22, ms).Set(23, feedback).Set(25, rate).Set(26, depth);
}
// Delay plus phaser 45: the left delay (20 mix 1..11, 21 time, 22 feedback),
// the right phaser's "Lfo Rate" 24 and "Lfo Depth" 25.
Fx DelayPhaser(int mix, int ms, int feedback, int rate, int depth)
{
  return Fx(kDelayPhaser).Set(20, mix).Set(21, ms).Set(22, feedback).Set(24, rate).Set(25, depth);
}
// Pitch shifter 47: left up and right down by "Shift" 22, Dry/Wet in 11 steps.
Fx PitchShift(int mix, int shift, int left, int right)
{
  return Fx(kPitchShifter).Set(kDryWet, mix).Set(22, shift).Set(20, left).Set(21, right);
}
// Modulatable pitch shifter 48: "Dry/Wet Mix" 20 (0..10), "Max Shift" 24 in
// semitones, "Feedback" 23.
Fx ModPitch(int mix, int semitones, int feedback) { return Fx(kModPitch).Set(20, mix).Set(24, semitones).Set(23, feedback); }
// A reverb's or reflections' mix a tenth wetter (of a delay and reverb, its
// reverb's): where the sound before it comes in narrow, the room gives the
// image its width.
Fx Wider(Fx fx)
{
  if (fx.type >= kSmallHall && fx.type <= kEarlyRef3) fx.Set(kDryWet, std::min(100, fx.Get(kDryWet, 30) + 10));
  if (fx.type == kDelayHall || fx.type == kDelayRoom) fx.Set(23, std::min(100, fx.Get(23, 30) + 10));
  return fx;
}

// Compressor 49: "Comp Ratio" 22, "Comp Thresh" 23, "Output Level" 25.
Fx Compressor(int ratio, int threshold, int output) { return Fx(kCompressor).Set(22, ratio).Set(23, threshold).Set(25, output); }

// ---------------------------------------------------------------------------
// Patch archetypes.

void AmpEnv(GFOscillator& o, int t1, int t2, int t3, int t4, int l0, int l1, int l2, int l3)
{
  const int t[4] = {t1, t2, t3, t4}, l[4] = {l0, l1, l2, l3};
  for (int i = 0; i < 4; ++i) {
    o.ampTimes[i] = static_cast<uint8_t>(t[i]);
    o.ampLevels[i] = static_cast<uint8_t>(l[i]);
  }
}

// Envelope 1 opening the filter by `amount` from a base cutoff.
void FilterEnv(GFOscillator& o, int cutoff, int amount, int t1, int t2, int t3, int t4, int l1, int l2, int l3)
{
  const int t[4] = {t1, t2, t3, t4}, l[5] = {0, l1, l2, l3, 0};
  for (int i = 0; i < 4; ++i) o.env1Times[i] = static_cast<uint8_t>(t[i]);
  for (int i = 0; i < 5; ++i) o.env1Levels[i] = static_cast<uint8_t>(l[i]);
  o.cutoff = static_cast<uint8_t>(cutoff);
  o.filterMod[0] = 6;  // ENV 1
  o.filterMod[1] = static_cast<int8_t>(amount);
  o.filterKbdTrack = 40;
}

// Delayed vibrato from LFO 1 on the pitch.
void Vibrato(GFOscillator& o, int rate, int depth, int delay)
{
  o.lfo1.rate = static_cast<uint8_t>(rate);
  o.lfo1.initAmt = static_cast<uint8_t>(depth);
  o.lfo1.delay = static_cast<uint8_t>(delay);
  o.lfo1.fadeIn = 20;
  o.lfo1.shape = 0;  // TRIANGLE
  o.pitchMod[0] = 4;  // LFO 1
  o.pitchMod[1] = 16;
  o.pitchMod[2] = 9;  // MOD WHEEL deepens it
  o.pitchMod[3] = 6;
}

// Velocity to the level of a sound played by striking or plucking.
constexpr int kStruckVelocity = 87;

// Velocity to the level (the amount brings velocity 20 down by about
// 20 log10(1 - 214 amount / 32768) dB from 127) and to the cutoff.
void Velocity(GFOscillator& o, int toAmp, int toFilter)
{
  o.ampVelEnvAmt = static_cast<int8_t>(toAmp);
  o.filterMod[2] = 3;  // EXP VELOCITY
  o.filterMod[3] = static_cast<int8_t>(toFilter);
}

// ---------------------------------------------------------------------------
// Sounds and how each is heard. Every sound a bank offers comes with its
// effects (FX1 feeding FX2 unless stated) and the level its part reaches the
// house level at: `level` dB more from the equalizers of its effects, or
// less from its parts' levels when negative. A part on FX bus ALL also sends
// its dry voice on buses C/D straight into FX2 beside FX1's output (and to
// the second output pair): the character effect keeps some of the dry sound
// under it, as a send would, and the quieter families gain their level there.

constexpr int kBusA = 0, kBusCentre = 50, kBusCD = 102, kBusAll = 104, kBusPatch = 105;

using ChainFn = FxChain (*)();

struct Voicing {
  ChainFn chain = nullptr;
  int bus = kBusCentre;
  bool mono = false;  // one voice at a time (a whole drum loop per key)
};

struct Sound {
  const char* wave;
  Voicing voice;
};

// A drive plays waves of odd harmonics only (squares, triangles, the odd
// series): their half-waves mirror each other, and so does what the drive's
// shaper, odd as it is, makes of them. A wave with even harmonics comes out
// of it lopsided, with a DC offset that follows every note.
//
// Leads: a synth lead gets its delays and some drive or doubling; the winds
// a room or hall and what their tone wants. A lead speaks with the key: the
// wind instruments play their loops, whose sound starts at once, not their
// multisamples with the blown attack.
const Sound kLeadSounds[] = {
    {"Saw", {[] { return Series(ModDelay(kChorusDelay, 30, 40, 25, 330, 25), Reverb(kMediumHall, 20, 55, 30, 45)); }, kBusAll}},
    {"Square", {[] { return Series(Chorus(kStereoChorus, 20, 45), Delay(kPingPong, 28, 375, 1, 35)); }, kBusCentre}},
    {"Pulse 25", {[] { return Series(ModDelay(kFlangerDelay, 12, 40, 18, 300, 20), Reverb(kSmallHall, 22, 45, 20, 40)); }, kBusCentre}},
    {"SynLead", {[] { return Series(HarmonicChorus(30, 60), Delay(kStereoDelay, 35, 300, 1, 35)); }, kBusAll}},
    {"SqLead", {[] { return Series(Drive(kOverdrive, 6, 40, 45, 40), DelayReverb(kDelayHall, 5, 320, 35, 25, 70)); }, kBusCentre}},
    {"SawSq 16", {[] { return Series(Drive(kDistortion, 5, 90, 20, 25), DelayReverb(kDelayRoom, 5, 280, 30, 35, 35)); }, kBusCentre}},
    {"Odd 05", {[] { return Series(PitchShift(5, 8, 20, 35), MultiTap(kMultiTap2, 25, 250, 375, 20)); }, kBusCentre}},
    {"Digi 07", {[] { return Series(Enhancer(5, 50, 40), DelayPhaser(4, 330, 30, 8, 40)); }, kBusCentre}},
    {"Vox2 A", {[] { return Series(Chorus(kQuadChorus, 33, 50), Reverb(kLargeHall, 28, 65, 60, 40)); }, kBusAll}},
    {"Reso 06", {[] { return Series(Phaser(kPhaser2, 5, 12, 70, 40), MultiTap(kMultiTap3, 25, 330, 495, 30)); }, kBusCentre}},
    {"Pulse 10", {[] { return Series(Enhancer(6, 60, 40), DelayMod(kDelayChorus, 4, 300, 35, 30, 50)); }, kBusCentre}},
    {"Comb 12", {[] { return Series(DelayMod(kDelayFlanger, 4, 280, 30, 9, 50), Reverb(kLargeRoom, 22, 35, 20, 30)); }, kBusAll}},
    {"Sax Lp", {[] { return Series(Equalizer(2, 40, 3, 2), Reverb(kLiveStage, 35, 45, 25, 30)); }, kBusAll}},
    {"Trumpet Lp", {[] { return Series(Enhancer(6, 60, 40), Reverb(kLargeRoom, 30, 40, 30, 25)); }, kBusCentre}},
    {"Flute Lp", {[] { return Series(Chorus(kStereoChorus, 12, 25), DelayReverb(kDelayHall, 4, 360, 30, 30, 75)); }, kBusAll}},
    {"Oboe Lp", {[] { return Series(Equalizer(0, 45, 4, 1), Reverb(kSmallHall, 35, 50, 30, 45)); }, kBusAll}},
};

// Basses stay narrow and firm: compression, drive or a tone filter, and a
// short room at most; a fretless gets a chorus.
const Sound kBassSounds[] = {
    {"Saw 2", {[] { return Series(Compressor(60, 10, 16), Equalizer(3, 40, 0, 2)); }, kBusCentre}},
    {"SynBass", {[] { return Series(Compressor(50, 12, 16), Equalizer(4, 30, -2, 2)); }, kBusCentre}},
    {"Square 2", {[] { return Series(Drive(kOverdrive, 4, 30, 40, 45), Compressor(50, 12, 16)); }, kBusCentre}},
    {"PickBs", {[] { return Series(Compressor(55, 12, 16), Equalizer(2, 55, 2, 3)); }, kBusCentre}},
    {"Fretls", {[] { return Series(Chorus(kStereoChorus, 10, 30), Reverb(kLargeRoom, 15, 20, 10, 30)); }, kBusCentre}},
    {"SlapBs", {[] { return Series(Compressor(70, 8, 16), Equalizer(4, 55, -3, 5)); }, kBusCentre}},
    {"SubBass", {[] { return Series(Compressor(50, 12, 16), Equalizer(5, 30, 0, -2)); }, kBusCentre}},
    {"Pulse2 30", {[] { return Series(Compressor(50, 12, 16), Enhancer(5, 50, 30)); }, kBusCentre}},
    {"Tri 2", {[] { return Series(Drive(kDistortion, 4, 70, 30, 30), Equalizer(3, 45, -2, 0)); }, kBusCentre}},
    {"Reso 03", {[] { return Series(Phaser(kPhaser1, 5, 10, 50, 50), Compressor(50, 10, 16)); }, kBusCentre}},
    {"Digi 15", {[] { return Series(Compressor(55, 10, 16), Enhancer(4, 40, 20)); }, kBusCentre}},
    {"Odd 03", {[] { return Series(Drive(kOverdrive, 5, 45, 50, 45), Equalizer(2, 40, 0, 2)); }, kBusCentre}},
};

// Keys: electric pianos with phaser, flanger, chorus or a swinging pan;
// acoustic keys with an equalizer or the enhancer in a room or hall; plucked
// and struck sounds with chorus, reflections or echoes.
const Sound kKeySounds[] = {
    {"Soft EP", {[] { return Series(Phaser(kPhaser2, 5, 10, 60, 40), ModDelay(kChorusDelay, 15, 30, 18, 300, 20)); }, kBusPatch}},
    {"Hard EP", {[] { return Series(ModPan(kStereoMod, 11, 35, 8), Reverb(kLiveStage, 22, 40, 20, 30)); }, kBusA}},
    {"Dyno EP", {[] { return Series(Chorus(kStereoChorus, 18, 50), Reverb(kWetPlate, 22, 45, 20, 40)); }, kBusPatch}},
    {"Tine EP", {[] { return Series(Flanger(kFlanger2, 12, 40, 3), Reverb(kMediumHall, 30, 50, 25, 45)); }, kBusPatch}},
    {"Piano", {[] { return Series(Enhancer(4, 40, 30), Reverb(kLargeRoom, 32, 35, 15, 30)); }, kBusPatch}},
    {"Brt Pno", {[] { return Series(Enhancer(6, 70, 50), Reverb(kLiveStage, 35, 45, 20, 30)); }, kBusPatch}},
    {"Clav", {[] { return Series(Enhancer(5, 60, 30), Flanger(kCrossFlanger, 0, 60, -4)); }, kBusPatch}},
    {"Harpsi", {[] { return Series(Enhancer(4, 50, 40), Reverb(kSmallRoom, 40, 20, 10, 25)); }, kBusPatch}},
    {"Vibes", {[] { return Series(ModPan(kQuadMod, 11, 45, 6), Reverb(kMediumHall, 28, 55, 25, 45)); }, kBusA}},
    {"Marimba", {[] { return Series(Enhancer(3, 40, 30), Reverb(kLargeRoom, 35, 30, 15, 30)); }, kBusPatch}},
    {"Kalimba", {[] { return Series(Enhancer(4, 50, 30), Delay(kPingPong, 30, 280, 11, 30)); }, kBusPatch}},
    {"Harp", {[] { return Series(Chorus(kStereoChorus, 12, 30), Reverb(kLargeHall, 30, 65, 40, 40)); }, kBusPatch}},
    {"Nylon", {[] { return Series(Chorus(kCrossChorus, 12, 25), Reverb(kSmallHall, 25, 45, 20, 40)); }, kBusPatch}},
    {"Steel", {[] { return Series(Chorus(kStereoChorus, 15, 35), Reverb(kSpringReverb, 22, 45, 5, 30)); }, kBusPatch}},
    {"Koto", {[] { return Series(Enhancer(4, 50, 30), DualDelay(5, 230, 30, 5, 350, 25)); }, kBusPatch}},
    {"Bell", {[] { return Series(Enhancer(3, 40, 30), DelayReverb(kDelayHall, 5, 410, 35, 40, 80)); }, kBusPatch}},
    {"Celesta", {[] { return Series(Chorus(kStereoChorus, 20, 40), Reverb(kLargeHall, 30, 65, 40, 40)); }, kBusPatch}},
    {"MusBox", {[] { return Series(Enhancer(6, 50, 40), MultiTap(kMultiTap3, 25, 260, 390, 35)); }, kBusPatch}},
    {"Reed EP", {[] { return Series(Phaser(kPhaser2, -5, 20, 50, 30), ModDelay(kChorusDelay, 12, 30, 18, 270, 15)); }, kBusPatch}},
    {"Glock", {[] { return Series(Enhancer(3, 40, 30), Delay(kPingPong, 35, 330, 8, 30)); }, kBusPatch}},
};

// Two-wave layers: strings and choirs with an ensemble and a hall, brass
// bright in a room, the organ on its rotary speaker.
struct LayerSound {
  const char* waves[2];
  Voicing voice;
};
const LayerSound kLayerSounds[] = {
    {{"Strings", "Saw"}, {[] { return Series(Chorus(kQuadChorus, 33, 45), Reverb(kLargeHall, 30, 65, 50, 40)); }, kBusPatch}},
    {{"Aah", "Vox A"}, {[] { return Series(Chorus(kStereoChorus, 15, 50), Reverb(kMediumHall, 30, 60, 40, 45)); }, kBusPatch}},
    {{"Brass", "SawSq 05"}, {[] { return Series(Enhancer(7, 60, 40), Reverb(kLargeRoom, 35, 35, 25, 25)); }, kBusPatch}},
    {{"Organ", "Drawbar 3"}, {[] { return Series(Enhancer(3, 30, 20), Rotary(10, 9, 25, 70)); }, kBusCentre}},
    {{"Ensembl", "PWM 08"}, {[] { return Series(Chorus(kQuadChorus, 28, 55), Reverb(kLargeHall, 30, 60, 50, 40)); }, kBusPatch}},
    {{"Flute", "Sine"}, {[] { return Series(Chorus(kStereoChorus, 12, 30), DelayReverb(kDelayHall, 4, 400, 25, 35, 75)); }, kBusPatch}},
    {{"GlasPad", "Bell"}, {[] { return Series(Flanger(kFlanger1, 10, -60, -5), Reverb(kLargeHall, 40, 70, 60, 40)); }, kBusPatch}},
    {{"Horn", "Triangle"}, {[] { return Series(Enhancer(4, 40, 30), Reverb(kLargeRoom, 35, 40, 30, 30)); }, kBusPatch}},
    {{"BrasSec", "Pulse 40"}, {[] { return Series(Enhancer(7, 70, 45), Reverb(kLiveStage, 35, 40, 20, 30)); }, kBusPatch}},
    {{"Cello", "Violin"}, {[] { return Series(Enhancer(5, 45, 40), Reverb(kMediumHall, 38, 60, 40, 45)); }, kBusPatch}},
    {{"Accord", "Odd 12"}, {[] { return Series(Chorus(kStereoChorus, 40, 20), EarlyRef(kEarlyRef2, 40, 30, 10)); }, kBusPatch}},
    {{"Sitar", "Comb 07"}, {[] { return Series(Flanger(kFlanger2, 8, 50, 3), DualDelay(5, 300, 30, 5, 450, 25)); }, kBusPatch}},
};

// Four-wave pads: chorus, ensemble, flanger or phaser, and a long hall.
struct PadSound {
  const char* waves[4];
  Voicing voice;
};
const PadSound kPadSounds[] = {
    {{"WarmPad", "Air Pad", "GlasPad", "Ooh"}, {[] { return Series(Chorus(kStereoChorus, 12, 55), Reverb(kLargeHall, 32, 70, 60, 45)); }, kBusPatch}},
    {{"Strings", "SlowStr", "Aah", "Vox O"}, {[] { return Series(Chorus(kQuadChorus, 30, 45), Reverb(kLargeHall, 30, 68, 50, 40)); }, kBusPatch}},
    {{"SinSaw 03", "SinSaw 14", "PWM 02", "PWM 12"}, {[] { return Series(Flanger(kFlanger2, 8, 45, 3), Reverb(kMediumHall, 40, 65, 40, 40)); }, kBusPatch}},
    {{"Vowel 01", "Vowel 06", "Vowel 11", "Vowel 16"}, {[] { return Series(Chorus(kCrossChorus, 15, 55), Reverb(kWetPlate, 30, 60, 30, 35)); }, kBusPatch}},
    {{"BellPad", "Sweep", "Breath", "Comb 20"}, {[] { return Series(Flanger(kFlanger1, 6, -50, -4), DelayReverb(kDelayHall, 5, 450, 35, 50, 85)); }, kBusPatch}},
    {{"Reso 02", "Reso 10", "Digi 30", "Odd 20"}, {[] { return Series(Phaser(kPhaser2, 5, 8, 80, 30), ModDelay(kChorusDelay, 15, 40, 25, 420, 30)); }, kBusPatch}},
    {{"Ensembl", "Doo", "Wind", "Thin 05"}, {[] { return Series(Chorus(kCrossChorus, 25, 45), Reverb(kSmallHall, 32, 60, 40, 40)); }, kBusPatch}},
    {{"SawSq 02", "SawSq 15", "Bright 04", "Bright 10"}, {[] { return Series(Flanger(kCrossFlanger, 0, 50, -3), Reverb(kLargeHall, 40, 65, 50, 40)); }, kBusPatch}},
    {{"Air Pad", "Vox2 E", "Drwbar2 4", "Digi 44"}, {[] { return Series(ModPitch(2, 12, 25), ModDelay(kChorusDelay, 12, 50, 25, 450, 35)); }, kBusPatch}},
    {{"SlowStr", "WarmPad", "Cello", "Sine"}, {[] { return Series(Chorus(kQuadChorus, 25, 50), Reverb(kWetPlate, 30, 65, 40, 40)); }, kBusPatch}},
};

// Hits are heard through the sound they are switched with by velocity; the
// organs through the rotary speaker of their split.
const char* const kHitWaves[] = {"OrchHit", "Conga", "Cowbell", "Tom Hi", "Hit 2", "Zap", "Kalimba At", "Snare 3"};
const char* const kOrganWaves[] = {"Drawbar 1", "Drawbar 2", "Drawbar 4", "Drawbar 5", "Drawbar 6", "Drawbar 7",
                                   "Drawbar 8", "Drwbar2 3", "Drwbar2 6", "PercOrg",   "Drwbar2 1"};

// Wave-sequence sounds by kind.
const Voicing kBeatVoice = {[] { return Series(Compressor(60, 12, 16), GatedReverb(kGateForward, 70, 12, 30, 20)); }, kBusCentre, true};
const Voicing kArpVoice = {[] { return Series(Chorus(kStereoChorus, 20, 40), Delay(kPingPong, 25, 375, 1, 40)); }, kBusPatch};
const Voicing kTimbreVoice = {[] { return Series(Flanger(kFlanger2, 6, 40, 3), Reverb(kLargeHall, 40, 68, 50, 40)); }, kBusAll};
const Voicing kGateVoice = {[] { return Series(Chorus(kStereoChorus, 15, 35), Reverb(kLiveStage, 25, 45, 20, 30)); }, kBusAll};
const Voicing kScanWheelVoice = {[] { return Series(Phaser(kPhaser2, 5, 8, 50, 50), Reverb(kMediumHall, 40, 60, 40, 40)); }, kBusAll};
const Voicing kScanLfoVoice = {[] { return Series(Flanger(kFlanger2, 6, 40, 3), Reverb(kLargeHall, 38, 60, 50, 40)); }, kBusPatch};

template <class T, size_t N>
const T& PickOf(const T (&list)[N], int i)
{
  return list[static_cast<size_t>(i) % N];
}

GFPatch LeadPatch(int bank, int i, Voicing* voice)
{
  const Sound& s = PickOf(kLeadSounds, i + 5 * bank);
  *voice = s.voice;
  const int w = Wave(s.wave);
  GFPatch p = GFBlankPatch(bank, w, PatchName("Lead " + WaveLabel(w)).c_str());
  p.structure = 0;
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 20, 30, 25, 99, 99, 90, 82);  // no attack segment: a lead speaks with the key
    FilterEnv(o, 40 + 4 * (i % 3) + 2 * (bank % 3), 70, 4 + i % 5, 40, 50, 30, 99, 60, 45);
    Vibrato(o, 55 + i % 4 * 3, 18, 12 + i % 3 * 4);
    Velocity(o, 30, 40);
    o.bendRange = 2;
  }
  return p;
}

GFPatch BassPatch(int bank, int i, Voicing* voice)
{
  const Sound& s = PickOf(kBassSounds, i + 5 * bank);
  *voice = s.voice;
  const int w = Wave(s.wave);
  GFPatch p = GFBlankPatch(bank, w, PatchName("Bass " + WaveLabel(w)).c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 30, 40, 8, 99, 99, 90, 85);
    FilterEnv(o, 22 + 3 * (i % 4), 85, 0, 22 + i % 3 * 6 + bank % 3 * 4, 40, 15, 99, 35, 25);
    Velocity(o, 45, 50);
    o.semi = -12;
  }
  return p;
}

GFPatch KeysPatch(int bank, int i, Voicing* voice)
{
  const Sound& s = PickOf(kKeySounds, i + 3 * bank);
  *voice = s.voice;
  const int w = Wave(s.wave);
  GFPatch p = GFBlankPatch(bank, w, PatchName(WaveLabel(w) + " Keys").c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 45, 60, 30, 99, 85, 55, 30);
    o.cutoff = 74;
    // Struck and plucked: the harder the key, the louder and brighter.
    Velocity(o, kStruckVelocity, 100);
    o.filterKbdTrack = 50;
  }
  return p;
}

// Two oscillators (A and C) a few cents apart.
GFPatch LayerPatch(int bank, int i, Voicing* voice)
{
  const LayerSound& s = PickOf(kLayerSounds, i + 5 * bank);
  *voice = s.voice;
  const int a = Wave(s.waves[0]), c = Wave(s.waves[1]);
  GFPatch p = GFBlankPatch(bank, a, Compose(WaveLabel(a), '+', WaveLabel(c), kNameChars).c_str());
  p.structure = 1;
  const int fine = 5 + (i + bank) % 6;
  for (int k = 0; k < kGFOscCount; ++k) {
    GFOscillator& o = p.osc[k];
    if (k >= 2) {
      GFSetOscWaveNumber(o, c);
      o.fine = static_cast<int8_t>(fine);
    } else {
      o.fine = static_cast<int8_t>(-fine);
    }
    AmpEnv(o, 18, 30, 30, 35, 0, 99, 92, 86);
    o.cutoff = 92;
    Velocity(o, 25, 30);
  }
  for (uint8_t& x : p.pointX) x = 128;
  for (uint8_t& y : p.pointY) y = 0;
  return p;
}

// Four oscillators on the corners of the mixing plane; the mix envelope
// circles A, B, C, D and back for as long as the note is held.
GFPatch PadPatch(int bank, int i, Voicing* voice)
{
  const PadSound& s = PickOf(kPadSounds, i + 3 * bank);
  *voice = s.voice;
  int w[4];
  for (int k = 0; k < 4; ++k) w[k] = Wave(s.waves[k]);
  GFPatch p = GFBlankPatch(bank, w[0], PatchName("Pad " + WaveLabel(w[0])).c_str());
  p.structure = 2;
  for (int k = 0; k < kGFOscCount; ++k) {
    GFOscillator& o = p.osc[k];
    GFSetOscWaveNumber(o, w[k]);
    AmpEnv(o, 40 + i % 3 * 3, 40, 40, 55, 0, 99, 95, 90);
    o.cutoff = 84;
    o.fine = static_cast<int8_t>((k & 1) ? 4 : -4);
    o.lfo2.rate = static_cast<uint8_t>(12 + i);
    o.lfo2.initAmt = 60;
    o.lfo2.fadeIn = 40;
    o.filterMod[0] = 5;  // LFO 2 slowly moves the cutoff
    o.filterMod[1] = 18;
    Velocity(o, 20, 20);
  }
  // Points: A (low X), B (low Y), C (high X), D (high Y), and the centre for the release.
  const uint8_t xs[5] = {0, 128, 255, 128, 128}, ys[5] = {128, 0, 128, 255, 128};
  std::memcpy(p.pointX, xs, 5);
  std::memcpy(p.pointY, ys, 5);
  const int slower = bank % 4 * 2;
  const uint8_t times[4] = {static_cast<uint8_t>(55 + i * 3 + slower), static_cast<uint8_t>(60 + i * 2 + slower),
                            static_cast<uint8_t>(58 + i * 3 + slower), 40};
  std::memcpy(p.times, times, 4);
  p.loop = 4;       // "0<->3"
  p.repeats = 127;  // endless
  p.xSource1 = 9;   // the mod wheel pushes towards C
  p.xAmount1 = 40;
  return p;
}

// Sequence oscillators: the wave number is a sequence of this bank. A drum
// loop answers velocity as the drums in it would.
GFPatch SeqPatch(int bank, int seq, const std::string& seqName, bool lfoScan, bool drums)
{
  GFPatch p = GFBlankPatch(bank, seq, PatchName("Seq " + seqName).c_str());
  for (GFOscillator& o : p.osc) {
    GFSetOscWaveNumber(o, seq);
    AmpEnv(o, 0, 10, 10, 22, 99, 99, 99, 99);
    o.cutoff = 88;
    if (drums) Velocity(o, kStruckVelocity, 40);
    else Velocity(o, 35, 25);
    if (lfoScan) {  // LFO 1 sweeps the sequence position
      o.lfo1.rate = 14;
      o.lfo1.initAmt = 127;
      o.lfo1.shape = 0;
    }
  }
  return p;
}

GFPatch HitPatch(int bank)
{
  const int w = Wave(Pick(kHitWaves, bank));
  GFPatch p = GFBlankPatch(bank, w, PatchName("Hit " + WaveLabel(w)).c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 60, 60, 35, 99, 99, 99, 99);
    Velocity(o, kStruckVelocity, 30);
  }
  return p;
}

GFPatch OrganPatch(int bank)
{
  const int w = Wave(Pick(kOrganWaves, bank));
  GFPatch p = GFBlankPatch(bank, w, PatchName("Organ " + WaveLabel(w)).c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 0, 0, 8, 99, 99, 99, 99);
    o.lfo1.rate = 70;
    o.lfo1.initAmt = 6;
    o.pitchMod[0] = 4;
    o.pitchMod[1] = 10;
  }
  return p;
}

// ---------------------------------------------------------------------------
// Wave sequences.

struct Step {
  int wave, semi, dur, xfade, level;
};

struct SeqSpec {
  std::string name;
  std::vector<Step> steps;
  int loopStart = 0, loopEnd = 0, repeats = 0, startStep = 0, modSource = 0, modAmount = 0;
  bool backAndForth = false;
};

void StoreSeq(GFWaveSeqBank& bank, int n, const SeqSpec& spec)
{
  GFWaveSeqHeader& h = bank.headers[n];
  GFStepPool& pool = bank.pools[n];
  std::memset(&h, 0, sizeof h);
  GFClearStepPool(pool);
  const int count = static_cast<int>(spec.steps.size());
  if (count < 1 || count > kGFMaxStepsPerSeq) {
    Error("sequence \"" + spec.name + "\" has no steps or too many");
    return;
  }
  for (int i = 0; i < count; ++i) {
    const Step& st = spec.steps[static_cast<size_t>(i)];
    GFWaveSeqStep& s = pool.steps[i + 1];
    std::memset(&s, 0, sizeof s);
    GFSetBE16(s.next, static_cast<uint32_t>(i + 1 < count ? i + 2 : 0));
    GFSetBE16(s.prev, static_cast<uint32_t>(i));
    GFSetBE16(s.loopLink, kGFLoopNone);
    s.semi = static_cast<int8_t>(st.semi);
    GFSetStepWaveNumber(s, st.wave);
    GFSetStepWaveBank(s, 2);
    GFSetBE16(s.xfade, static_cast<uint32_t>(st.xfade));
    GFSetBE16(s.duration, static_cast<uint32_t>(st.dur));
    s.level = static_cast<uint8_t>(st.level);
  }
  GFSetBE16(h.firstStep, 1);
  h.loopStart = static_cast<uint8_t>(spec.loopStart);
  h.loopEnd = static_cast<uint8_t>(spec.loopEnd);
  h.loopDirRepeats = static_cast<uint8_t>((spec.backAndForth ? 0x80 : 0) | (spec.repeats & 0x7F));
  h.startStep = static_cast<uint8_t>(spec.startStep);
  h.modSource = static_cast<uint8_t>(spec.modSource & 0x7F);
  h.modAmount = static_cast<int8_t>(spec.modAmount);
  GFUpdateWaveSeqDerived(h, pool.steps, kGFStepPoolSize);
  if (spec.name.empty() || spec.name.size() > kSeqNameChars) Error("sequence name \"" + spec.name + "\" does not fit");
  char name[kGFWaveSeqNameSize + 1];
  std::snprintf(name, sizeof name, "%-8.8s", spec.name.c_str());
  std::memcpy(bank.names[n], name, kGFWaveSeqNameSize);
}

SeqSpec Loop(SeqSpec s, bool backAndForth = false)
{
  s.loopStart = 0;
  s.loopEnd = static_cast<int>(s.steps.size()) - 1;
  s.repeats = 127;
  s.backAndForth = backAndForth;
  return s;
}

// Sixteenth-note drum patterns: K kick, S snare, H closed hat, O open hat,
// C clap, R rim, T tom, '.' a quiet hat.
const char* const kBeats[] = {"K.H.S.H.K.HKS.HO", "K..HS..HK.K.S..H", "KHHHSHHKKHHHSHOH", "K.R.S.RKK.R.C.RT",
                              "KH.HSH.HKHKHSHOH", "K.T.S.T.KKT.S.TO", "KRHRSRHRKRHRSRCR", "K.H.C.H.K.HKC.HO"};

SeqSpec Beat(int i)
{
  SeqSpec s;
  s.name = "Beat " + std::to_string(i + 1);
  const char* pattern = kBeats[i % 8];
  const int kick = Wave(i % 2 ? "Kick 2" : "Kick"), snare = Wave(i % 3 ? "Snare" : "Snare 2");
  for (const char* c = pattern; *c; ++c) {
    switch (*c) {
      case 'K': s.steps.push_back({kick, 0, 6, 0, 99}); break;
      case 'S': s.steps.push_back({snare, 0, 6, 0, 92}); break;
      case 'H': s.steps.push_back({Wave("Hat Cl"), 0, 6, 0, 75}); break;
      case 'O': s.steps.push_back({Wave("Hat Op"), 0, 6, 0, 75}); break;
      case 'C': s.steps.push_back({Wave("Clap"), 0, 6, 0, 90}); break;
      case 'R': s.steps.push_back({Wave("Rim"), 0, 6, 0, 80}); break;
      case 'T': s.steps.push_back({Wave("Tom Lo"), 0, 6, 0, 88}); break;
      default: s.steps.push_back({Wave("Shaker"), 0, 6, 0, 55}); break;
    }
  }
  return Loop(s);
}

const char* const kRhythmWaves[] = {"Pluck At", "Clav At", "Marimba At", "Kalimba At",
                                    "Koto At",  "Harpsi At", "Xylo At",  "Steel At"};

// A pitched pattern of one plucked attack.
SeqSpec Rhythm(int i)
{
  static const int kSemis[4][8] = {{0, 0, 12, 0, 7, 0, 10, 12},
                                   {0, 7, 12, 7, 0, 7, 15, 12},
                                   {0, 12, 0, 10, 0, 7, 0, 5},
                                   {0, 3, 7, 3, 12, 7, 3, 7}};
  static const int kLevels[8] = {99, 70, 85, 70, 95, 70, 85, 75};
  const int w = Wave(Pick(kRhythmWaves, i));
  SeqSpec s;
  s.name = WithWord("Rh", Words(WaveLabel(w))[0]);
  for (int k = 0; k < 8; ++k) s.steps.push_back({w, kSemis[i % 4][k] - 12, 6, 0, kLevels[k]});
  return Loop(s);
}

const char* const kArpWaves[] = {"Saw", "Square", "Pulse 25", "Triangle", "SqLead", "Pulse2 20", "Digi 12", "Vox A",
                                 "Odd 08", "Bright 06", "Comb 03", "SawSq 12"};

// One wave stepping through a chord.
SeqSpec Arp(int i)
{
  static const std::vector<int> kChords[8] = {{0, 4, 7, 12},          {0, 3, 7, 12},          {0, 4, 7, 12, 7, 4},
                                              {0, 3, 7, 10, 12, 10, 7, 3}, {0, 5, 7, 12},     {0, 7, 12, 19},
                                              {0, 4, 7, 11, 12, 11, 7, 4}, {-12, 0, 7, 12}};
  static const char* const kChordNames[8] = {"Maj", "Min", "MjUD", "m7UD", "Sus", "Fif", "Mj7", "Oct"};
  const int w = Wave(Pick(kArpWaves, i));
  SeqSpec s;
  // The wave's first word and the chord where the two fit the name, else
  // "Arp" and the chord's number.
  const std::string named = Words(WaveLabel(w))[0] + " " + kChordNames[i % 8];
  s.name = named.size() <= kSeqNameChars ? named : "Arp " + std::to_string(i % 8 + 1);
  const int dur = i % 3 == 2 ? 12 : 6;
  for (int semi : kChords[i % 8]) s.steps.push_back({w, semi, dur, 0, 95});
  return Loop(s);
}

const char* const kMorphSeries[] = {"SawSq", "SinSaw", "PWM", "Reso", "Vowel"};

int MorphWave(const char* series, int k)
{
  char name[16];
  std::snprintf(name, sizeof name, "%s %02d", series, k);
  return Wave(name);
}

// Slow crossfades through a morph series, back and forth.
SeqSpec TimbrePad(int i)
{
  const char* series = Pick(kMorphSeries, i);
  SeqSpec s;
  const int variant = i / 5 % 2;
  // The series and the variant, or "Morph" and the variant where the
  // series' name is too long for both (the bare series names a scan).
  const std::string number = variant ? "2" : "1";
  s.name = std::string(series) + " " + number;
  if (s.name.size() > kSeqNameChars) s.name = "Morph " + number;
  const int first = 1 + variant * 2;
  const int dur = 48 + 12 * (i % 3);
  for (int k = 0; k < 5; ++k) s.steps.push_back({MorphWave(series, first + 3 * k), 0, dur, dur, 95});
  return Loop(s, true);
}

// The attack, the loop and the sequence's name.
const char* const kGatePairs[][3] = {
    {"Soft EP At", "Soft EP Lp", "G EP"},   {"Piano At", "Piano Lp", "G Piano"},     {"Brass At", "Brass Lp", "G Brass"},
    {"Flute At", "Flute Lp", "G Flute"},    {"SynBass At", "SynBass Lp", "G Bass"}, {"Clav At", "Clav Lp", "G Clav"},
    {"Sax At", "Sax Lp", "G Sax"},          {"Organ At", "Organ Lp", "G Organ"},     {"Kalimba At", "Bell Lp", "G Bell"},
    {"PickBs At", "Strings Lp", "G Bow"}};

// An attack, then a loop held while the key is down, then a short tail.
SeqSpec Gate(int i)
{
  const auto& pair = kGatePairs[static_cast<size_t>(i) % (sizeof kGatePairs / sizeof kGatePairs[0])];
  const int attack = Wave(pair[0]), loop = Wave(pair[1]);
  SeqSpec s;
  s.name = pair[2];
  s.steps.push_back({attack, 0, 3, 2, 99});
  s.steps.push_back({loop, 0, 500, 8, 92});
  s.steps.push_back({loop, 0, 120, 0, 92});
  return s;
}

// Sixteen steps of a morph series placed by a controller (position mode).
SeqSpec Scan(int i, bool lfo)
{
  const char* series = Pick(kMorphSeries, i);
  SeqSpec s;
  s.name = WithWord(lfo ? "LF" : "Wh", series, true);
  for (int k = 1; k <= 16; ++k) s.steps.push_back({MorphWave(series, k), 0, 12, 12, 95});
  if (lfo) {
    s.modSource = 4;  // LFO 1, swinging around the middle
    s.modAmount = 63;
    s.startStep = 8;
  } else {
    s.modSource = 9;  // MOD WHEEL
    s.modAmount = 127;
  }
  return s;
}

// Sequence numbers by kind (the pitched rhythm loops sit at 4..7).
constexpr int kSeqBeat = 0, kSeqArp = 8, kSeqPad = 16, kSeqGate = 22, kSeqScanWheel = 27,
              kSeqScanLfo = 30;

std::vector<SeqSpec> BankSequences(int bank)
{
  std::vector<SeqSpec> out;
  for (int i = 0; i < 4; ++i) out.push_back(Beat(i + 4 * (bank % 2)));
  for (int i = 0; i < 4; ++i) out.push_back(Rhythm(i + bank));
  for (int i = 0; i < 8; ++i) out.push_back(Arp(i + bank));
  for (int i = 0; i < 6; ++i) out.push_back(TimbrePad(i + bank));
  for (int i = 0; i < 5; ++i) out.push_back(Gate(i + bank * 3));
  for (int i = 0; i < 3; ++i) out.push_back(Scan(i + bank, false));
  for (int i = 0; i < 2; ++i) out.push_back(Scan(i + bank + 3, true));
  return out;
}

// ---------------------------------------------------------------------------
// How loud a patch's voice is by itself: a C-E-G chord at velocity 100 on one
// part in the middle of buses A/B, without effects, rendered by the voice
// engine with the real waves; the peak of buses A and B in dB. The sounds of
// a combination are balanced by it, so that each part is as loud as the
// others whatever waves the bank gave it.

class VoiceRoom : public IGFVoiceHost {
 public:
  VoiceRoom(const GFPatch& patch, const GFWaveSeqBank& seqs) : patch_(patch), seqs_(seqs) {}
  const GFPatch* PartPatch(int part) override { return part == 0 ? &patch_ : nullptr; }
  bool WaveSequence(int, int number, const GFWaveSeqHeader** header, const GFWaveSeqStep** pool) override
  {
    if (number < 0 || number >= kGFWaveSeqsPerBank) return false;
    *header = &seqs_.headers[number];
    *pool = seqs_.pools[number].steps;
    return true;
  }

 private:
  const GFPatch& patch_;
  const GFWaveSeqBank& seqs_;
};

double VoiceLevel(int bank, const GFPatch& patch, const GFWaveSeqBank& seqs)
{
  VoiceRoom room(patch, seqs);
  GFPerformance perf = GFInitPerformance();
  perf.parts[0] = GFPlayablePart(bank);
  perf.parts[0].patchNum = 0;
  const GFPerformance* current = &perf;
  CGFVoiceEngine engine(&room);
  engine.SetPerformanceSource(&current);
  for (int key : {60, 64, 67}) engine.PostMidi(0x90, static_cast<uint8_t>(key), 100, 0);
  constexpr int kFrames = 31250 * 6 / 5;  // long enough for the slowest pad to open
  float bus[4][32], peak = 0.0f;
  for (int done = 0; done < kFrames; done += 32) {
    engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], 32);
    for (int c = 0; c < 2; ++c)
      for (float x : bus[c]) peak = std::max(peak, std::fabs(x));
  }
  if (peak <= 0.0f) {
    Error(std::string("patch \"") + patch.name + "\" is silent");
    return -100.0;
  }
  return 20.0 * std::log10(peak);
}

// ---------------------------------------------------------------------------
// Performances.

// Patch numbers by kind.
constexpr int kLead = 0, kBass = 6, kKeys = 12, kLayer = 17, kPad = 22, kSeq = 27, kHit = 33, kOrgan = 34;

// How a performance's level is set (see Levels below): a chord of `keys`
// reaches the house level by the equalizers of the effects the parts pass
// (FX1, FX2 or both) and by the levels of `parts`. A split has a zone of
// each sound, set on its own.
struct Note {
  int key, velocity;
};
struct LevelZone {
  std::vector<Note> notes;
  std::vector<int> parts;
  bool fx1, fx2;
  bool again = false;  // set by its parts alone once more after the zones after it
  bool dense = true;   // its parts play a song's densest moment (soft playing)
  bool soft = false;   // a chord below full velocity: it may come down further for a dense song
  int notAbove = -1;   // a zone of the plan this one must not come out louder than
};
const std::vector<Note> kChordAbove = {{60, 100}, {64, 100}, {67, 100}};
const std::vector<Note> kChordBelow = {{36, 100}, {40, 100}, {43, 100}};
// A demo song as the calibration plays it: channel messages at host frames.
struct SongEvent {
  int64_t frame;
  uint8_t status, data1, data2;
};
using Song = std::vector<SongEvent>;

bool IsNoteOn(const SmfEvent& e) { return (e.data[0] & 0xF0) == 0x90 && e.data[2] > 0; }
bool IsNoteOff(const SmfEvent& e) { return (e.data[0] & 0xF0) == 0x80 || ((e.data[0] & 0xF0) == 0x90 && e.data[2] == 0); }

// The densest of the demo songs, the one with the most notes sounding at
// once, at `rate`: the passage where a performance comes closest to full
// scale.
bool LoadDensestSong(const std::vector<std::string>& files, double rate, Song* song)
{
  int most = -1;
  for (const std::string& file : files) {
    SmfSong smf;
    std::string why;
    if (!SmfLoadFile(file, &smf, &why)) {
      Error(file + ": " + why);
      return false;
    }
    int sounding = 0, peak = 0;
    for (const SmfEvent& e : smf.events) {
      // At equal ticks the file lists note-offs first.
      if (IsNoteOn(e)) peak = std::max(peak, ++sounding);
      if (IsNoteOff(e)) sounding = std::max(0, sounding - 1);
    }
    if (peak <= most) continue;
    most = peak;
    const SmfTimeMap map(smf, static_cast<uint32_t>(rate));
    song->clear();
    for (const SmfEvent& e : smf.events)
      if (e.size == 3) song->push_back({map.FrameOf(e.tick), e.data[0], e.data[1], e.data[2]});
    song->push_back({map.FrameOf(smf.endTick), 0, 0, 0});  // its end
  }
  if (most <= 0) Error("no demo song plays a note");
  return most > 0;
}

struct LevelPlan {
  FxChain chain;  // as designed, before the level
  std::vector<LevelZone> zones;
  double seconds;  // how long the chord is held to find its peak
};

struct BankBuilder {
  int bank;
  GFPatchBank patches;
  GFPerformanceBank perfs;
  std::vector<LevelPlan> plans;    // per performance
  std::vector<std::string> stems;  // the name of each patch's sound: its first wave's or sequence's
  std::vector<Voicing> voices;     // how each patch is heard
  std::vector<double> loudness;    // how loud each patch's voice is (VoiceLevel)
  const std::string& Stem(int patch) const { return stems[static_cast<size_t>(patch)]; }
  const Voicing& Voice(int patch) const { return voices[static_cast<size_t>(patch)]; }
  int perfCount = 0;

  GFPart Part(int patch, int fxBus = kBusCentre, int level = 99) const
  {
    GFPart part = GFPlayablePart(bank);
    part.patchNum = static_cast<int8_t>(patch);
    part.fxBus = static_cast<int8_t>(fxBus);
    part.level = static_cast<uint8_t>(level);
    if (Voice(patch).mono) part.mode = static_cast<uint8_t>((part.mode & 0xC0) | (2 << 2) | 2);  // UNI RETRIG, LAST
    return part;
  }

  GFPerformance& Begin(const std::string& name)
  {
    GFPerformance& p = perfs.perf[perfCount++];
    std::memset(&p, 0, sizeof p);
    // Unique names within the bank: a clash gets a number at its end, in
    // place of the name's last words where it needs their room.
    std::string n = name;
    for (int k = 2;; ++k) {
      bool clash = false;
      for (int j = 0; j + 1 < perfCount; ++j)
        if (n == perfs.perf[j].name) clash = true;
      if (!clash) break;
      const std::string tail = " " + std::to_string(k);
      n = FitWords(name, kNameChars - tail.size()) + tail;
    }
    SetName(p.name, sizeof p.name, n);
    for (GFPart& part : p.parts) part = GFPlayablePart(bank);
    return p;
  }

  // The performance's effects as designed; its level comes later. A chord
  // is held for 1.6 s (a wave sequence for its whole bar), long enough for
  // slow attacks, modulation and echoes to have shown their peaks, then
  // released.
  void Finish(GFPerformance& p, FxChain chain, std::vector<LevelZone> zones)
  {
    SetEffects(p, chain);
    double seconds = 1.6;
    for (const GFPart& part : p.parts)
      if (part.patchNum >= 0)
        for (const GFOscillator& o : patches.patch[part.patchNum].osc)
          if (GFOscWaveNumber(o) < kGFFirstRomWave) seconds = 2.0;
    plans.push_back(LevelPlan{std::move(chain), std::move(zones), seconds});
  }
  static LevelZone Chord(std::vector<int> parts, bool series = true)
  {
    return LevelZone{kChordAbove, std::move(parts), true, series};
  }

  void Single(int patch)
  {
    const Voicing& v = Voice(patch);
    GFPerformance& p = Begin(patches.patch[patch].name);
    p.parts[0] = Part(patch, v.bus);
    Finish(p, v.chain(), {Chord({0})});
  }

  // The part whose voice is louder comes down to the other one, so that a
  // combination sounds both its sounds whatever waves the bank gave them.
  void Balance(GFPerformance& p, int a, int b)
  {
    const double louder = loudness[static_cast<size_t>(a)] - loudness[static_cast<size_t>(b)];
    GFPart& part = louder > 0 ? p.parts[0] : p.parts[1];
    part.level = static_cast<uint8_t>(std::lround(part.level * std::pow(10.0, -std::fabs(louder) / 20.0)));
  }

  // Two sounds at once, heard through the first one's effects.
  void Layer(int a, int b)
  {
    GFPerformance& p = Begin(Compose(Stem(a), '&', Stem(b), kNameChars));
    p.parts[0] = Part(a, Voice(a).bus);
    p.parts[1] = Part(b, Voice(a).bus);
    Balance(p, a, b);
    Finish(p, Voice(a).chain(), {Chord({0, 1})});
  }

  // Soft playing gives the first sound, hard playing the second, both
  // through an enhancer, which can bring either to the level of the other,
  // and the first one's space.
  void VelocitySwitch(int soft, int hard)
  {
    const Voicing& v = Voice(soft);
    GFPerformance& p = Begin(Compose(Stem(soft), '>', Stem(hard), kNameChars));
    // Two sounds that may differ much in level share the effects: on the
    // patch's routing, they have most to share.
    const int bus = kBusPatch;
    p.parts[0] = Part(soft, bus);
    p.parts[0].velHi = 99;
    p.parts[1] = Part(hard, bus);
    p.parts[1].velLow = 100;
    // Each sound at the house level, the soft one at the top of its
    // velocities: the one with the quieter voice sets the effects' level,
    // the other follows by its part level.
    LevelZone softZone{{{60, 99}, {64, 99}, {67, 99}}, {0}, true, true};
    softZone.soft = true;
    LevelZone hardZone{kChordAbove, {1}, true, true};
    hardZone.dense = false;  // the songs play softer
    LevelZone first = softZone, second = hardZone;
    const bool hardFirst = loudness[static_cast<size_t>(hard)] < loudness[static_cast<size_t>(soft)];
    if (hardFirst) std::swap(first, second);
    // Where the effects cannot bring the hard sound up to the house level,
    // the soft one comes down below it: playing harder never comes out
    // quieter.
    (hardFirst ? second : first).notAbove = hardFirst ? 0 : 1;
    first.again = true;  // the second may have raised the effects they share
    Finish(p, Series(Enhancer(5, 50, 40), Wider(v.chain().fx2)), {first, second});
  }

  // The effect a sound keeps where it has one slot: the first of its two
  // that can also give it its level.
  Fx MainEffect(int patch) const
  {
    const FxChain chain = Voice(patch).chain();
    return CarriesLevel(chain.fx1) || !CarriesLevel(chain.fx2) ? chain.fx1 : chain.fx2;
  }

  // A bass below middle C through FX1, a playing sound above it on buses
  // C/D through an effect of its own in FX2: two separate effects side by
  // side, each zone at the house level. Buses C/D reach the main pair only
  // through FX2, so the upper sounds take an effect that can make up the
  // level the dry voice on them lacks.
  void Split(int low, int high, Fx upper)
  {
    GFPerformance& p = Begin(Compose(Stem(low), '|', Stem(high), kNameChars));
    p.parts[0] = Part(low, kBusCentre);
    p.parts[0].keyHi = 59;
    p.parts[1] = Part(high, kBusCD);
    p.parts[1].keyLow = 60;
    Finish(p, Parallel(MainEffect(low), std::move(upper)),
           {LevelZone{kChordBelow, {0}, true, false}, LevelZone{kChordAbove, {1}, false, true}});
  }

  // The sound and, panned away from it and quieter, its own echo; the
  // sound's main effect and a hall (the echo part is the delay).
  void Echo(int patch, int delay)
  {
    GFPerformance& p = Begin(FitWords("Echo " + Stem(patch), kNameChars));
    const int bus = Voice(patch).bus;
    p.parts[0] = Part(patch, bus == kBusAll ? kBusPatch : bus == kBusCentre ? 20 : bus);
    p.parts[1] = Part(patch, 90, 68);
    GFSetPartDelay(p.parts[1], delay);  // units of 31 samples: 100 is about 0.1 s
    const Fx main = MainEffect(patch);
    // A hall that keeps most of the dry sound: a quiet keys sound, which
    // velocity leaves some way below full level, still reaches the house level.
    Fx hall = Reverb(kMediumHall, 30, 55, 30, 45);
    // A drive sums the pair into its one wet signal: the hall has to give
    // the image back its width.
    if (main.type == kDistortion || main.type == kOverdrive) hall = Wider(hall);
    Finish(p, Series(main, hall), {Chord({0, 1})});
  }

  // A solo line: the sound's own main effect, then echoes.
  void Legato(int patch, int octaveLayer)
  {
    GFPerformance& p = Begin(FitWords("Mono " + Stem(patch), kNameChars));
    // One voice where the others play a chord: the part routed by the patch,
    // at full level on the main pair and into FX2 beside FX1.
    p.parts[0] = Part(patch, kBusPatch);
    p.parts[0].mode = static_cast<uint8_t>((p.parts[0].mode & 0xC0) | (3 << 2) | 2);  // UNI LEGATO, LAST
    if (octaveLayer) {
      p.parts[1] = Part(patch, kBusPatch, 70);
      p.parts[1].mode = p.parts[0].mode;
      p.parts[1].transpose = -12;
      p.parts[1].detune = 6;
    }
    Finish(p, Series(MainEffect(patch), MultiTap(kMultiTap2, 25, 250, 375, 30)), {Chord({0, 1})});
  }
};

// ---------------------------------------------------------------------------
// Levels. Every performance is played as the plug-in plays it, through the
// synthesizer with its voice engine and effect section at the core rate and
// the converter's saturation, and set so that a C-E-G chord at velocity 100
// peaks at the house level: first by raising the equalizers of its effects
// (a sound the effects darken or thin out is made up there), then by
// lowering its parts where it came out louder. Everything is computed, so
// the banks stay even when the waves or the engines change.

constexpr double kHouseLevel = -6.5;  // dBFS
constexpr double kLevelTolerance = 0.75;
// Below this peak a sound has not been clipped anywhere on its way, so that
// the converter's saturation tells what it was.
constexpr double kClearOfClipping = -3.0;
// A performance that cannot be brought inside these stops the generator.
constexpr double kLevelLow = -9.3, kLevelHigh = -4.5;
// Where the densest demo song should peak at most, the peak it may
// not pass, and how far down a performance's chord may go to keep it there.
constexpr double kDenseCeiling = -3.0, kDenseLimit = -1.25, kDenseFloor = -9.3;
// The same for a sound played softly (the soft sound of a velocity switch).
constexpr double kSoftDenseFloor = -11.0;

class Calibrator : public IGFSynthHost {
 public:
  static constexpr float kHostRate = 48000.0f;

  Calibrator(const std::vector<uint8_t>& image, const Song& song) : image_(image), song_(song)
  {
    ok_ = fx_.Create();
    converter_ = std::make_unique<CGFResampler>(&target_);
    converter_->SetChannelCount(2);
    converter_->setSampleRate(kHostRate);
    converter_->setBlockSize(kHostBlock);
    ok_ = ok_ && converter_->IsValid();
  }
  bool ok() const { return ok_; }

  void NotifyEditBuffer(int, int, int, int) override {}
  void SetBank(int, int) override {}
  void SetProgram(int, int) override {}
  void NotifyPitchBendRange(int) override {}

  // Sets the level of performance `n` of `bank` by its plan; `p` receives
  // the part levels and effect settings that give it.
  void Level(int bank, int n, GFPerformance& p, const LevelPlan& plan)
  {
    FxChain chain = plan.chain;
    // Trimming parts scales what the effects hear; where they all answer in
    // proportion, the trim a measurement asks for is exact and needs no
    // second look.
    bool proportional = true;
    for (const Fx* fx : {&chain.fx1, &chain.fx2})
      if (HasOutputLevel(*fx) || fx->type == kGateForward || fx->type == kGateReverse ||
          fx->type == kDelayDistortion || fx->type == kDelayOverdrive)
        proportional = false;
    uint8_t base[kGFPartCount];
    for (int k = 0; k < kGFPartCount; ++k) base[k] = p.parts[k].level;
    double densePeak = 0.0;  // the quietest peak of the zones a song plays
    bool denseParts[kGFPartCount] = {};
    std::vector<LevelZone> zones = plan.zones;
    for (const LevelZone& zone : plan.zones)
      if (zone.again) {
        zones.push_back(zone);
        zones.back().fx1 = zones.back().fx2 = false;
      }
    std::vector<double> peaks(zones.size(), 100.0);  // each zone's, once set
    for (size_t z = 0; z < zones.size(); ++z) {
      const LevelZone& zone = zones[z];
      const double target = zone.notAbove >= 0
                                ? std::min(kHouseLevel, peaks[static_cast<size_t>(zone.notAbove)] - kLevelTolerance)
                                : kHouseLevel;
      const FxChain designed = chain;
      const bool outputLevel = (zone.fx1 && HasOutputLevel(chain.fx1)) || (zone.fx2 && HasOutputLevel(chain.fx2));
      int raise = 0;       // dB the equalizers add
      double lower = 0.0;  // dB the parts come down
      double peak = -100.0;
      // How much the peak rises per dB the equalizers add: a shelf adds
      // less than its gain to a chord's peak; learnt from the attempts.
      double slope = 0.8;
      int lastRaise = 0;
      double lastPeak = 0.0;
      auto apply = [&] {
        chain = designed;
        int rest = raise;
        for (Fx* fx : {zone.fx1 ? &chain.fx1 : nullptr, zone.fx2 ? &chain.fx2 : nullptr})
          if (fx && (rest > 0 || HasOutputLevel(*fx))) rest = AddLevel(*fx, rest);
        for (int k : zone.parts)
          p.parts[k].level = static_cast<uint8_t>(std::lround(base[k] * std::pow(10.0, -lower / 20.0)));
        SetEffects(p, chain);
        return rest;
      };
      for (int attempt = 0; attempt < 8; ++attempt) {
        const int rest = apply();
        Install(bank, n, p);
        peak = Play(zone, plan.seconds);
        const double miss = target - peak;
        if (std::fabs(miss) <= kLevelTolerance) break;
        if (attempt > 0 && raise != lastRaise)
          slope = std::clamp((peak - lastPeak) / (raise - lastRaise), 0.3, 1.2);
        lastRaise = raise;
        lastPeak = peak;
        if (miss < 0.0 && outputLevel && lower == 0.0) {
          // A compressor or a drive comes down by its output level, which
          // does not change how hard it works.
          raise -= std::max(1, static_cast<int>(std::lround(-miss)));
        } else if (miss < 0.0) {
          lower += Trim(peak, target);
          if (proportional && peak < kClearOfClipping) {
            apply();
            peak = target;
            break;
          }
        } else if (lower > 0.0) {
          lower = std::max(0.0, lower - miss);
        } else {
          if (rest > 0 || !(zone.fx1 || zone.fx2)) break;  // the effects have given all they can
          // A little past the level, which a trim then takes back exactly.
          raise += std::max(1, static_cast<int>(std::ceil((miss + (proportional ? 0.75 : 0.0)) / slope)));
        }
      }
      if (peak < kLevelLow || peak > kLevelHigh) Report(bank, n, p, "peaks at", peak);
      peaks[z] = peak;
      if (zone.dense) {
        densePeak = std::min(densePeak, zone.soft ? peak + (kDenseFloor - kSoftDenseFloor) : peak);
        for (int k : zone.parts) denseParts[k] = true;
      }
    }
    // The densest demo song: the parts that play it come down where it
    // would come close to full scale, as far as their chords stay well
    // inside the level window.
    Install(bank, n, p);
    double denseMoment = PlaySong();
    double room = densePeak - kDenseFloor;
    for (int attempt = 0; attempt < 4 && denseMoment > kDenseCeiling && room > 0.0; ++attempt) {
      const double down = std::min(Trim(denseMoment, kDenseCeiling - 0.25), room);
      for (int k = 0; k < kGFPartCount; ++k)
        if (denseParts[k])
          p.parts[k].level = static_cast<uint8_t>(std::lround(p.parts[k].level * std::pow(10.0, -down / 20.0)));
      room -= down;
      // Measured again: so close to full scale a peak may have been clipped,
      // and what it was before is not known.
      Install(bank, n, p);
      denseMoment = PlaySong();
    }
    if (denseMoment > kDenseLimit) Report(bank, n, p, "comes close to full scale in the densest song, at", denseMoment);
  }

  // The dB a sound must come down by at the converter's input for its peak
  // to go from `from` to `to` dBFS at its output, through the saturation.
  static double Trim(double from, double to)
  {
    auto input = [](double db) {
      const float y = static_cast<float>(std::min(1.0, std::pow(10.0, db / 20.0)));
      float lo = 0.0f, hi = 1.0f;
      for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (CGFResampler::Saturate(mid) < y ? lo : hi) = mid;
      }
      return static_cast<double>(hi);
    };
    return 20.0 * std::log10(input(from) / input(to));
  }

  static void Report(int bank, int n, const GFPerformance& p, const char* what, double db)
  {
    char text[128];
    std::snprintf(text, sizeof text, "bank %d performance %d \"%s\" %s %.1f dBFS", bank, n, p.name, what, db);
    Error(text);
  }

 private:
  // The performance record into the synthesizer's edit buffer: every stored
  // effect value and the part levels. Its effects start as they do when a
  // host selects the performance in a new instance: from "No Effect", so
  // that they take over at once, with empty delay lines and their
  // modulation at the start of its cycle when the chord comes. Every attempt
  // is measured alike, and as the plug-in first plays it.
  void Install(int bank, int n, const GFPerformance& p)
  {
    // A synthesizer with a voice engine as new, as a new plug-in instance
    // has: its clocks and the voices' modulation start where a host starts
    // them. Only the effect section, much larger to build, is kept; its
    // effects restart when they are selected again.
    synth_.reset();
    target_.pending.clear();
    engines_ = std::make_unique<CGFEngines>(&fx_);
    engines_->Create();
    synth_ = std::make_unique<CGFSynth>(this, GFFactoryImage{image_.data(), image_.size()}, engines_.get(),
                                        engines_.get());
    engines_->SetSynth(synth_.get());
    synth_->SetSampleRate(CGFResampler::kCoreRate);
    synth_->SetBlockSize(CGFResampler::kCoreBlock);
    synth_->SetTempo(120.0f);
    // The controllers at rest, as a new instance's effects have them (the
    // song leaves the wheel up).
    for (int source = 0; source < kGFFxSourceCount; ++source) fx_.SetModSourceValue(source, 0.0f, 0);
    fx_.SetTargetParameterValue(2, 0, kNoEffect, 0);  // "FX1 Select"
    fx_.SetTargetParameterValue(2, 1, kNoEffect, 0);  // "FX2 Select"
    Silence(4);  // the running effects fade out
    synth_->selectPerformance(bank, n);
    GFFxSettings fx;
    GFUnpackFxBlock(p.fxBlock, &fx);
    for (int e = 0; e < 2; ++e)
      for (int s = 0; s < kGFFxSlotCount; ++s) synth_->setFxParameter(bank, n, e, s, fx.slot(e, s));
    for (int k = 0; k < kGFPartCount; ++k) synth_->setPartParameter(bank, n, k, 2, p.parts[k].level);
  }

  // Silence through the converter, which leaves it with a silent past, as
  // a new instance's converter has, when the chord comes.
  void Silence(int hostBlocks)
  {
    for (int i = 0; i < hostBlocks; ++i) converter_->processReplacing(nullptr, hostOuts_, kHostBlock);
  }

  // The peak a host hears of the chord, in dBFS: the main pair as the
  // converter gives it at 48 kHz, saturated and interpolated (bright sounds
  // peak between the core's samples).
  double Play(const LevelZone& zone, double seconds)
  {
    const int64_t held = static_cast<int64_t>(seconds * kHostRate);
    Song chord;
    for (const Note& note : zone.notes)
      chord.push_back({0, 0x90, static_cast<uint8_t>(note.key), static_cast<uint8_t>(note.velocity)});
    for (const Note& note : zone.notes) chord.push_back({held, 0x80, static_cast<uint8_t>(note.key), 0});
    return Render(chord, held + kReleaseFrames);
  }

  // The same for the densest song, and its release.
  double PlaySong() { return Render(song_, song_.back().frame + kReleaseFrames); }

  // Renders `frames` host frames in the host's blocks, each message handed
  // to the converter with its frame in the block, as a host does.
  double Render(const Song& events, int64_t frames)
  {
    synth_->Reset();
    float peak = 0.0f;
    size_t next = 0;
    for (int64_t at = 0; at < frames; at += kHostBlock) {
      int count = 0;
      for (; next < events.size() && events[next].frame < at + kHostBlock; ++next) {
        const SongEvent& e = events[next];
        if (!e.status || count == kMaxEvents) continue;
        VstMidiEvent& m = midi_[count++];
        m = VstMidiEvent{};
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.deltaFrames = static_cast<VstInt32>(e.frame - at);
        m.midiData[0] = static_cast<char>(e.status);
        m.midiData[1] = static_cast<char>(e.data1);
        m.midiData[2] = static_cast<char>(e.data2);
      }
      if (count > 0) {
        list_.numEvents = count;
        for (int i = 0; i < count; ++i) list_.events[i] = reinterpret_cast<VstEvent*>(&midi_[i]);
        converter_->processEvents(reinterpret_cast<VstEvents*>(&list_));
      }
      converter_->processReplacing(nullptr, hostOuts_, kHostBlock);
      for (int c = 0; c < 2; ++c)
        for (float x : host_[c]) peak = std::max(peak, std::fabs(x));
    }
    return peak > 0.0f ? 20.0 * std::log10(peak) : -100.0;
  }

  // The converter renders the synthesizer's blocks as the VST object's
  // target does, and hands each message to the voice engine at its frame
  // as the plug-in's core does.
  struct ResamplerTarget : CGFResamplerTarget {
    explicit ResamplerTarget(Calibrator& c) : calibrator(c) {}
    void process(float**, float** out, VstInt32 n) override { Render(out, n, false); }
    void processReplacing(float**, float** out, VstInt32 n) override { Render(out, n, true); }
    VstInt32 processEvents(VstEvents* events) override
    {
      for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const auto* e = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
        if (!e || e->type != kVstMidiType) continue;
        pending.push_back({frame + static_cast<uint64_t>(std::max(0, e->deltaFrames)), static_cast<uint8_t>(e->midiData[0]),
                           static_cast<uint8_t>(e->midiData[1]), static_cast<uint8_t>(e->midiData[2])});
      }
      std::stable_sort(pending.begin(), pending.end(), [](const Timed& a, const Timed& b) { return a.time < b.time; });
      return 1;
    }
    void setSampleRate(float) override {}
    void setBlockSize(VstInt32) override {}
    void Render(float** out, int n, bool replacing)
    {
      CGFSynth& synth = *calibrator.synth_;
      size_t due = 0;
      for (; due < pending.size() && pending[due].time < frame + static_cast<uint64_t>(n); ++due) {
        const Timed& m = pending[due];
        synth.MidiIn(m.status, m.data1, m.data2, m.time > frame ? static_cast<int>(m.time - frame) : 0);
      }
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(due));
      if (replacing) synth.ProcessReplacing(nullptr, out, n);
      else synth.Process(nullptr, out, n);
      frame += static_cast<uint64_t>(n);
    }
    struct Timed {
      uint64_t time;  // core frame
      uint8_t status, data1, data2;
    };
    Calibrator& calibrator;
    std::vector<Timed> pending;
    uint64_t frame = 0;  // core frames rendered
  };
  static constexpr int kHostBlock = 512;
  static constexpr int kMaxEvents = 64;  // in one host block
  static constexpr int kReleaseFrames = 48000 * 3 / 10;  // the release, where an echo part may peak

  const std::vector<uint8_t>& image_;
  const Song& song_;
  CGFFxProcessor fx_;
  std::unique_ptr<CGFEngines> engines_;
  std::unique_ptr<CGFSynth> synth_;
  ResamplerTarget target_{*this};
  std::unique_ptr<CGFResampler> converter_;
  bool ok_ = false;
  float host_[4][kHostBlock] = {};
  float* hostOuts_[4] = {host_[0], host_[1], host_[2], host_[3]};
  VstMidiEvent midi_[kMaxEvents] = {};
  struct EventList {  // a VstEvents with room for a block's messages
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[kMaxEvents];
  } list_ = {};
};

void BuildBank(int bank, GFPerformanceBank& perfsOut, GFPatchBank& patchesOut, GFWaveSeqBank& seqsOut,
               std::vector<LevelPlan>& plansOut)
{
  BankBuilder b;
  b.bank = bank;
  std::memset(&b.patches, 0, sizeof b.patches);
  std::memset(&b.perfs, 0, sizeof b.perfs);

  const std::vector<SeqSpec> seqs = BankSequences(bank);
  GFClearWaveSeqBank(seqsOut);
  for (int n = 0; n < kGFWaveSeqsPerBank; ++n) StoreSeq(seqsOut, n, seqs[static_cast<size_t>(n)]);

  std::vector<GFPatch> list;
  Voicing v;
  auto add = [&](const GFPatch& p) {
    list.push_back(p);
    b.voices.push_back(v);
  };
  for (int i = 0; i < 6; ++i) add(LeadPatch(bank, i, &v));
  for (int i = 0; i < 6; ++i) add(BassPatch(bank, i, &v));
  for (int i = 0; i < 5; ++i) add(KeysPatch(bank, i, &v));
  for (int i = 0; i < 5; ++i) add(LayerPatch(bank, i, &v));
  for (int i = 0; i < 5; ++i) add(PadPatch(bank, i, &v));
  const int seqOf[6] = {kSeqBeat + bank % 4,    kSeqArp + bank % 8,       kSeqPad + bank % 6,
                        kSeqGate + bank % 5,    kSeqScanWheel + bank % 3, kSeqScanLfo + bank % 2};
  const Voicing seqVoices[6] = {kBeatVoice, kArpVoice, kTimbreVoice, kGateVoice, kScanWheelVoice, kScanLfoVoice};
  for (int i = 0; i < 6; ++i) {
    const SeqSpec& s = seqs[static_cast<size_t>(seqOf[i])];
    v = seqVoices[i];
    add(SeqPatch(bank, seqOf[i], Trim(s.name.c_str()), seqOf[i] >= kSeqScanLfo, seqOf[i] < kSeqBeat + 4));
  }
  v = Voicing{};
  add(HitPatch(bank));
  add(OrganPatch(bank));
  if (list.size() != kGFPatchesPerBank) {
    Error("patch archetypes do not fill a bank");
    return;
  }
  b.loudness.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    // Each bank voices its patches a little differently: a release a few
    // steps longer or shorter, so banks that share an archetype and a wave
    // still hold their own sounds.
    const int shift = (bank * 5 + static_cast<int>(i)) % 7 - 3;
    for (GFOscillator& o : list[i].osc) {
      o.ampTimes[3] = static_cast<uint8_t>(std::clamp(o.ampTimes[3] + shift, 0, 99));
      // On FX bus PATCH each oscillator plays on all four buses at full
      // level: the main pair through FX1, and C/D straight into FX2.
      o.busMask = 15;
    }
    GFFinishPatch(list[i]);
    b.patches.patch[i] = list[i];
    b.loudness.push_back(VoiceLevel(bank, list[i], seqsOut));
    const int wave0 = GFOscWaveNumber(list[i].osc[0]);
    const std::string stem = wave0 >= kGFFirstRomWave ? WaveLabel(wave0) : seqs[static_cast<size_t>(wave0)].name;
    b.stems.push_back(stem);
  }

  // Singles.
  for (int i = 0; i < 6; ++i) b.Single(kLead + i);
  for (int i = 0; i < 4; ++i) b.Single(kBass + i);
  for (int i = 0; i < 4; ++i) b.Single(kKeys + i);
  for (int i = 0; i < 3; ++i) b.Single(kLayer + i);
  for (int i = 0; i < 3; ++i) b.Single(kPad + i);
  // Layers on two FX Bus positions.
  b.Layer(kPad + 3, kKeys + 4);
  b.Layer(kLayer + 3, kLead + 1);
  b.Layer(kPad + 4, kBass + 4);
  b.Layer(kLayer + 4, kKeys + 1);
  // Splits: bass below middle C, a playing sound above with an effect of its own.
  b.Split(kBass + 0, kKeys + 2, Enhancer(5, 60, 50));
  b.Split(kBass + 1, kLead + 2, b.MainEffect(kLead + 2));
  b.Split(kBass + 5, kLayer + 1, Enhancer(7, 50, 60));
  b.Split(kBass + 2, kPad + 0, Enhancer(6, 40, 60));
  b.Split(kBass + 3, kOrgan, Rotary(10, 9, 25, 70));
  // Velocity switches: soft playing gives the first sound, hard the second.
  b.VelocitySwitch(kPad + 1, kKeys + 3);
  b.VelocitySwitch(kLayer + 2, kLead + 3);
  b.VelocitySwitch(kKeys + 0, kHit);
  b.VelocitySwitch(kLayer + 0, kLead + 4);
  // Echoes.
  b.Echo(kLead + 0, 140 + 20 * (bank % 4));
  b.Echo(kKeys + 4, 200);
  b.Echo(kSeq + 1, 300);
  b.Echo(kLead + 5, 400);
  // Legato leads.
  b.Legato(kLead + 2, 0);
  b.Legato(kLead + 3, 1);
  b.Legato(kBass + 4, 0);
  b.Legato(kLead + 4, 1);
  // Wave-sequence performances.
  for (int i = 0; i < 6; ++i) b.Single(kSeq + i);
  b.Layer(kSeq + 0, kBass + 1);
  b.Layer(kSeq + 1, kPad + 2);
  b.Layer(kSeq + 2, kKeys + 0);
  if (b.perfCount != kGFPerfsPerBank) {
    Error("performance archetypes do not fill a bank");
    return;
  }
  perfsOut = b.perfs;
  patchesOut = b.patches;
  plansOut = std::move(b.plans);
}

// The image in the layout of GFFactoryData.h.
std::vector<uint8_t> Assemble(const std::vector<GFPerformanceBank>& perfs, const std::vector<GFPatchBank>& patches,
                              const std::vector<GFPackedWaveSeqBank>& seqs)
{
  std::vector<uint8_t> image;
  image.reserve(kGFFactoryImageSize);
  auto append = [&](const void* p, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    image.insert(image.end(), bytes, bytes + n);
  };
  for (int bank = 0; bank < kGFBankCount; ++bank) {
    append(&perfs[static_cast<size_t>(bank)], sizeof(GFPerformanceBank));
    append(&patches[static_cast<size_t>(bank)], sizeof(GFPatchBank));
    append(&seqs[static_cast<size_t>(bank)], sizeof(GFPackedWaveSeqBank));
  }
  const GFPerformance initPerf = GFInitPerformance();
  const GFPatch initPatch = GFInitPatch();
  append(&initPerf, sizeof initPerf);
  append(&initPatch, sizeof initPatch);
  for (int w = kGFFirstRomWave; w < kGFFirstRomWave + kGFRomWaveCount; ++w) {
    char text[kGFRomWaveNameSize] = {};
    const char* name = GFRomWaveName(w);
    if (!name) {
      Error("wave " + std::to_string(w) + " has no name");
      break;
    }
    std::memcpy(text, name, kGFRomWaveNameSize - 1);
    append(text, kGFRomWaveNameSize);
  }
  return image;
}

bool Generate(const std::vector<std::string>& songFiles, std::vector<uint8_t>& image)
{
  Song song;
  if (!LoadDensestSong(songFiles, Calibrator::kHostRate, &song)) return false;
  CGFVoiceEngine waves;  // loads the shared wave memory every measurement plays
  if (!waves.LoadWaveData()) {
    Error("the wave block is not in the generator's resources");
    return false;
  }
  std::vector<GFPerformanceBank> perfs(kGFBankCount);
  std::vector<GFPatchBank> patches(kGFBankCount);
  std::vector<GFPackedWaveSeqBank> packed(kGFBankCount);
  std::vector<std::vector<LevelPlan>> plans(kGFBankCount);
  std::vector<GFWaveSeqBank> stored(1);
  for (int bank = 0; bank < kGFBankCount; ++bank) {
    const size_t b = static_cast<size_t>(bank);
    BuildBank(bank, perfs[b], patches[b], stored[0], plans[b]);
    if (!gError.empty()) return false;
    if (!GFPackWaveSeqBank(stored[0], packed[b])) {
      Error("bank " + std::to_string(bank) + ": wave sequences need more than 500 steps");
      return false;
    }
    // Store the derived fields as a load recomputes them.
    std::vector<GFWaveSeqBank> scratch(1);
    GFExpandWaveSeqBank(packed[b], scratch[0]);
  }

  // The levels, bank by bank on a few threads: each has a synthesizer of its
  // own, loaded with the banks as designed.
  const std::vector<uint8_t> designed = Assemble(perfs, patches, packed);
  if (!gError.empty()) return false;
  // A synthesizer for each bank, so that the result does not depend on
  // which thread took which bank.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int bank = next++; bank < kGFBankCount; bank = next++) {
      Calibrator calibrator(designed, song);
      if (!calibrator.ok()) {
        Error("cannot build the effect section to measure the levels");
        return;
      }
      for (int n = 0; n < kGFPerfsPerBank; ++n)
        calibrator.Level(bank, n, perfs[static_cast<size_t>(bank)].perf[n],
                         plans[static_cast<size_t>(bank)][static_cast<size_t>(n)]);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (!gError.empty()) return false;

  image = Assemble(perfs, patches, packed);
  std::string why;
  if (!GFCheckFactoryImage(image.data(), image.size(), &why)) {
    Error(why);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: gf_factorygen <output file> <demo song>...\n");
    return 2;
  }
  std::vector<uint8_t> image;
  if (!Generate(std::vector<std::string>(argv + 2, argv + argc), image)) {
    std::fprintf(stderr, "gf_factorygen: %s\n", gError.c_str());
    return 1;
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gf_factorygen: cannot write %s\n", tmp.c_str());
    return 1;
  }
  const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::remove(tmp.c_str());
    std::fprintf(stderr, "gf_factorygen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
