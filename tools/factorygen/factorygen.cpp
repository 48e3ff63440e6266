// Build-time generator of the synthesizer's factory content: the eleven
// banks (50 performances, 35 patches, 32 wave sequences each), the two
// "Init Program" templates and the ROM wave names, written in the layout of
// glideformer/core/GFFactoryData.h.
//
// Every bank is made from the same archetypes (leads, basses, keys, detuned
// layers, four-corner pads, wave-sequence sounds; single, layered, split,
// velocity-switched, echo, legato and sequence performances) with the waves
// chosen per bank, so the banks differ while each one is complete and
// playable on its own. Nothing is random: the output depends only on this
// file, the wave list and the record code.
//
// The image is checked with the same rules the tests use before it is
// written; any violation ends the program with a message and exit code 1.
//
// Usage: gf_factorygen <output file>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFTemplates.h"
#include "glideformer/core/GFWaveSeq.h"
#include "glideformer/fx/GFFxTypes.h"
#include "glideformer/voice/GFWaveCatalog.h"
#include "tools/factorygen/GFFactoryRules.h"

namespace {

// ---------------------------------------------------------------------------
// Errors: the first one is kept and the generator stops after the bank.

std::string gError;

void Error(const std::string& what)
{
  if (gError.empty()) gError = what;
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

// A label without blanks, cut to n characters (for composed names).
std::string Squeeze(const std::string& t, size_t n)
{
  std::string out;
  for (char c : t)
    if (c != ' ') out += c;
  return out.substr(0, n);
}

std::string Short(int wave, size_t n) { return Squeeze(WaveLabel(wave), n); }

template <size_t N>
const char* Pick(const char* const (&list)[N], int i)
{
  return list[static_cast<size_t>(i) % N];
}

void SetName(char* dst, size_t size, const std::string& text)
{
  std::memset(dst, 0, size);
  std::string t = text.substr(0, size - 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  std::memcpy(dst, t.data(), t.size());
}

// ---------------------------------------------------------------------------
// Effects: both slots take the stored values of their type's defaults. The
// defaults come from the effect code for the types it builds; for the few
// types named here that it does not build yet, from their published range
// tables (those types act as "No Effect" until they are built).

constexpr int kNoEffect = 0;
constexpr int kMediumHall = 2;
constexpr int kLargeHall = 3;
constexpr int kSmallRoom = 4;
constexpr int kWetPlate = 7;
constexpr int kStereoDelay = 15;
constexpr int kPingPong = 16;
constexpr int kEnhancer = kGFFxTypeStereoEnhancer;

struct ParamDefault {
  int type, param, value;
};
// Parameter defaults (parameter index, value) of the unbuilt types used here;
// indices not listed (modulation sources and amounts) default to 0.
constexpr ParamDefault kTableDefaults[] = {
    {kMediumHall, 3, 30}, {kMediumHall, 20, 65}, {kMediumHall, 21, 65}, {kMediumHall, 22, 5},
    {kMediumHall, 23, 45}, {kMediumHall, 24, -2}, {kMediumHall, 25, -2},
    {kLargeHall, 3, 30}, {kLargeHall, 20, 170}, {kLargeHall, 21, 70}, {kLargeHall, 22, 5},
    {kLargeHall, 23, 40}, {kLargeHall, 24, 0}, {kLargeHall, 25, -2},
    {kSmallRoom, 3, 45}, {kSmallRoom, 20, 22}, {kSmallRoom, 21, 12}, {kSmallRoom, 22, 7},
    {kSmallRoom, 23, 20}, {kSmallRoom, 24, 1}, {kSmallRoom, 25, -1},
    {kWetPlate, 3, 30}, {kWetPlate, 20, 50}, {kWetPlate, 21, 60}, {kWetPlate, 22, 1},
    {kWetPlate, 23, 30}, {kWetPlate, 24, -1}, {kWetPlate, 25, -1},
    {kStereoDelay, 20, 40}, {kStereoDelay, 23, 256}, {kStereoDelay, 25, 1}, {kStereoDelay, 26, 40},
    {kPingPong, 20, 40}, {kPingPong, 23, 256}, {kPingPong, 25, 0}, {kPingPong, 26, 40},
};

int TableDefault(int type, int param, bool* known)
{
  for (const ParamDefault& d : kTableDefaults)
    if (d.type == type) {
      *known = true;
      if (d.param == param) return d.value;
    }
  return 0;
}

// Stored slot values of a type's defaults.
void TypeDefaults(int type, int32_t slots[kGFFxSlotCount])
{
  for (int s = 0; s < kGFFxSlotCount; ++s) slots[s] = 0;
  if (type == kNoEffect) return;
  if (GFFxTypeImplemented(type)) {
    CGFFxAlgorithm* fx = nullptr;
    if (GFFxCreateEffect(type, 0, nullptr, 16, &fx) != GFFxCreateResult::Created || !fx) {
      Error("cannot create effect type " + std::to_string(type) + " for its defaults");
      return;
    }
    for (int s = 0; s < kGFFxSlotCount; ++s) {
      const int param = GFSlotParam(type, s);
      if (param >= 0) slots[s] = fx->NormalToValue(param, fx->GetParameterDefault(param));
    }
    delete fx;
    return;
  }
  bool known = false;
  TableDefault(type, -1, &known);
  if (!known) {
    Error("no defaults for effect type " + std::to_string(type));
    return;
  }
  for (int s = 0; s < kGFFxSlotCount; ++s) {
    const int param = GFSlotParam(type, s);
    if (param >= 0) slots[s] = TableDefault(type, param, &known);
  }
}

void SetEffects(GFPerformance& p, int fx1, int fx2)
{
  GFFxSettings fx;
  std::memset(&fx, 0, sizeof fx);
  fx.w[kGFFxRouting] = 0;  // parallel: FX1 takes buses A/B, FX2 buses C/D
  fx.w[kGFFxFx1Code] = fx1 + kGFFxCodeOffset;
  fx.w[kGFFxFx2Code] = fx2 + kGFFxCodeOffset;
  fx.w[kGFFxMix3Level] = 1;
  fx.w[kGFFxMix4Level] = 11;
  int32_t slots[kGFFxSlotCount];
  TypeDefaults(fx1, slots);
  for (int s = 0; s < kGFFxSlotCount; ++s) fx.slot(0, s) = slots[s];
  TypeDefaults(fx2, slots);
  for (int s = 0; s < kGFFxSlotCount; ++s) fx.slot(1, s) = slots[s];
  GFPackFxBlock(&fx, p.fxBlock);
}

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

void Velocity(GFOscillator& o, int toAmp, int toFilter)
{
  o.ampVelEnvAmt = static_cast<int8_t>(toAmp);
  o.filterMod[2] = 3;  // EXP VELOCITY
  o.filterMod[3] = static_cast<int8_t>(toFilter);
}

// A lead speaks with the key: the wind instruments play their loops, whose
// sound starts at once, not their multisamples with the blown attack.
const char* const kLeadWaves[] = {"Saw",     "Square",     "Pulse 25", "SynLead", "SqLead",  "SawSq 08",
                                  "Odd 05",  "Digi 07",    "Vox2 A",   "Reso 06", "Pulse 10", "Comb 12",
                                  "Sax Lp",  "Trumpet Lp", "Flute Lp", "Oboe Lp"};
const char* const kBassWaves[] = {"Saw 2",   "SynBass",  "Square 2", "PickBs", "Fretls",  "SlapBs",
                                  "SubBass", "Pulse2 30", "Tri 2",   "Reso 03", "Digi 15", "Pulse 40"};
const char* const kKeyWaves[] = {"Soft EP", "Hard EP", "Dyno EP", "Tine EP", "Piano",  "Brt Pno", "Clav",
                                 "Harpsi",  "Vibes",   "Marimba", "Kalimba", "Harp",   "Nylon",   "Steel",
                                 "Koto",    "Bell",    "Celesta", "MusBox",  "Reed EP", "Glock"};
const char* const kLayerWaves[][2] = {
    {"Strings", "Saw"},    {"Aah", "Vox A"},       {"Brass", "SawSq 05"}, {"Organ", "Drawbar 3"},
    {"Ensembl", "PWM 08"}, {"Flute", "Sine"},      {"GlasPad", "Bell"},   {"Horn", "Triangle"},
    {"BrasSec", "Pulse 40"}, {"Cello", "Violin"},  {"Accord", "Odd 12"},  {"Sitar", "Comb 07"}};
const char* const kPadWaves[][4] = {
    {"WarmPad", "Air Pad", "GlasPad", "Ooh"},        {"Strings", "SlowStr", "Aah", "Vox O"},
    {"SinSaw 03", "SinSaw 14", "PWM 02", "PWM 12"},  {"Vowel 01", "Vowel 06", "Vowel 11", "Vowel 16"},
    {"BellPad", "Sweep", "Breath", "Comb 20"},       {"Reso 02", "Reso 10", "Digi 30", "Odd 20"},
    {"Ensembl", "Doo", "Wind", "Thin 05"},           {"SawSq 02", "SawSq 15", "Bright 04", "Bright 10"},
    {"Air Pad", "Vox2 E", "Drwbar2 4", "Digi 44"},   {"SlowStr", "WarmPad", "Cello", "Sine"}};
const char* const kHitWaves[] = {"OrchHit", "Conga", "Cowbell", "Tom Hi", "Hit 2", "Zap", "Kalimba At", "Clap"};
const char* const kOrganWaves[] = {"Drawbar 1", "Drawbar 2", "Drawbar 4", "Drawbar 5", "Drawbar 6", "Drawbar 7",
                                   "Drawbar 8", "Drwbar2 3", "Drwbar2 6", "PercOrg",   "Drwbar2 1"};

GFPatch LeadPatch(int bank, int i)
{
  const int w = Wave(Pick(kLeadWaves, i + 5 * bank));
  GFPatch p = GFBlankPatch(bank, w, ("Lead " + WaveLabel(w)).c_str());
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

GFPatch BassPatch(int bank, int i)
{
  const int w = Wave(Pick(kBassWaves, i + 5 * bank));
  GFPatch p = GFBlankPatch(bank, w, ("Bass " + WaveLabel(w)).c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 30, 40, 8, 99, 99, 90, 85);
    FilterEnv(o, 22 + 3 * (i % 4), 85, 0, 22 + i % 3 * 6 + bank % 3 * 4, 40, 15, 99, 35, 25);
    Velocity(o, 45, 50);
    o.semi = -12;
  }
  return p;
}

GFPatch KeysPatch(int bank, int i)
{
  const int w = Wave(Pick(kKeyWaves, i + 3 * bank));
  GFPatch p = GFBlankPatch(bank, w, (WaveLabel(w) + " Keys").c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 45, 60, 30, 99, 85, 55, 30);
    o.cutoff = 60;
    Velocity(o, 55, 60);
    o.filterKbdTrack = 50;
  }
  return p;
}

// Two oscillators (A and C) a few cents apart.
GFPatch LayerPatch(int bank, int i)
{
  const auto& pair = kLayerWaves[static_cast<size_t>(i + 5 * bank) % (sizeof kLayerWaves / sizeof kLayerWaves[0])];
  const int a = Wave(pair[0]), c = Wave(pair[1]);
  GFPatch p = GFBlankPatch(bank, a, (Short(a, 7) + "+" + Short(c, 7)).c_str());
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
    o.cutoff = 80;
    Velocity(o, 25, 30);
    o.level = 90;
  }
  for (uint8_t& x : p.pointX) x = 128;
  for (uint8_t& y : p.pointY) y = 0;
  return p;
}

// Four oscillators on the corners of the mixing plane; the mix envelope
// circles A, B, C, D and back for as long as the note is held.
GFPatch PadPatch(int bank, int i)
{
  const auto& set = kPadWaves[static_cast<size_t>(i + 3 * bank) % (sizeof kPadWaves / sizeof kPadWaves[0])];
  int w[4];
  for (int k = 0; k < 4; ++k) w[k] = Wave(set[k]);
  GFPatch p = GFBlankPatch(bank, w[0], ("Pad " + WaveLabel(w[0])).c_str());
  p.structure = 2;
  for (int k = 0; k < kGFOscCount; ++k) {
    GFOscillator& o = p.osc[k];
    GFSetOscWaveNumber(o, w[k]);
    AmpEnv(o, 40 + i % 3 * 3, 40, 40, 55, 0, 99, 95, 90);
    o.cutoff = 72;
    o.fine = static_cast<int8_t>((k & 1) ? 4 : -4);
    o.lfo2.rate = static_cast<uint8_t>(12 + i);
    o.lfo2.initAmt = 60;
    o.lfo2.fadeIn = 40;
    o.filterMod[0] = 5;  // LFO 2 slowly moves the cutoff
    o.filterMod[1] = 18;
    Velocity(o, 20, 20);
    o.level = 95;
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

// Sequence oscillators: the wave number is a sequence of this bank.
GFPatch SeqPatch(int bank, int seq, const std::string& seqName, bool lfoScan)
{
  GFPatch p = GFBlankPatch(bank, seq, ("Seq " + seqName).c_str());
  for (GFOscillator& o : p.osc) {
    GFSetOscWaveNumber(o, seq);
    AmpEnv(o, 0, 10, 10, 22, 99, 99, 99, 99);
    o.cutoff = 88;
    Velocity(o, 35, 25);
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
  GFPatch p = GFBlankPatch(bank, w, ("Hit " + WaveLabel(w)).c_str());
  for (GFOscillator& o : p.osc) {
    AmpEnv(o, 0, 60, 60, 35, 99, 99, 99, 99);
    Velocity(o, 60, 0);
  }
  return p;
}

GFPatch OrganPatch(int bank)
{
  const int w = Wave(Pick(kOrganWaves, bank));
  GFPatch p = GFBlankPatch(bank, w, ("Organ " + WaveLabel(w)).c_str());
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
  s.name = "Rh " + Short(w, 5);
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
  s.name = Short(w, 3) + " " + kChordNames[i % 8];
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
  s.name = std::string(series) + (variant ? " 2" : " 1");
  const int first = 1 + variant * 2;
  const int dur = 48 + 12 * (i % 3);
  for (int k = 0; k < 5; ++k) s.steps.push_back({MorphWave(series, first + 3 * k), 0, dur, dur, 95});
  return Loop(s, true);
}

const char* const kGatePairs[][2] = {{"Soft EP At", "Soft EP Lp"}, {"Piano At", "Piano Lp"}, {"Brass At", "Brass Lp"},
                                     {"Flute At", "Flute Lp"},     {"SynBass At", "SynBass Lp"}, {"Clav At", "Clav Lp"},
                                     {"Sax At", "Sax Lp"},         {"Organ At", "Organ Lp"},     {"Kalimba At", "Bell Lp"},
                                     {"PickBs At", "Strings Lp"}};

// An attack, then a loop held while the key is down, then a short tail.
SeqSpec Gate(int i)
{
  const auto& pair = kGatePairs[static_cast<size_t>(i) % (sizeof kGatePairs / sizeof kGatePairs[0])];
  const int attack = Wave(pair[0]), loop = Wave(pair[1]);
  SeqSpec s;
  std::string stem = WaveLabel(attack);
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, " At") == 0) stem.resize(stem.size() - 3);
  s.name = "G " + Squeeze(stem, 6);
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
  s.name = std::string(series) + (lfo ? "LF" : "Wh");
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
// Performances.

// Patch numbers by kind.
constexpr int kLead = 0, kBass = 6, kKeys = 12, kLayer = 17, kPad = 22, kSeq = 27, kHit = 33, kOrgan = 34;

struct BankBuilder {
  int bank;
  GFPatchBank patches;
  GFPerformanceBank perfs;
  std::vector<std::string> stems;  // label of each patch's sound without blanks
  std::string Stem(int patch, size_t n) const { return stems[static_cast<size_t>(patch)].substr(0, n); }
  int perfCount = 0;

  GFPart Part(int patch, int fxBus = 50, int level = 99) const
  {
    GFPart part = GFPlayablePart(bank);
    part.patchNum = static_cast<int8_t>(patch);
    part.fxBus = static_cast<int8_t>(fxBus);
    part.level = static_cast<uint8_t>(level);
    return part;
  }

  GFPerformance& Begin(const std::string& name, int fx1, int fx2)
  {
    GFPerformance& p = perfs.perf[perfCount++];
    std::memset(&p, 0, sizeof p);
    // Unique names within the bank: a clash gets a number at its end.
    std::string n = name.substr(0, 15);
    for (int k = 2;; ++k) {
      bool clash = false;
      for (int j = 0; j + 1 < perfCount; ++j)
        if (n == perfs.perf[j].name) clash = true;
      if (!clash) break;
      const std::string tail = " " + std::to_string(k);
      n = name.substr(0, 15 - tail.size()) + tail;
    }
    SetName(p.name, sizeof p.name, n);
    SetEffects(p, fx1, fx2);
    for (GFPart& part : p.parts) part = GFPlayablePart(bank);
    return p;
  }

  void Single(int patch, int fx1, int fx2) { Begin(patches.patch[patch].name, fx1, fx2).parts[0] = Part(patch); }

  void Layer(int a, int b, int fx1, int fx2, int levelB = 85)
  {
    GFPerformance& p = Begin(Stem(a, 7) + "&" + Stem(b, 7), fx1, fx2);
    p.parts[0] = Part(a, 20);
    p.parts[1] = Part(b, 80, levelB);
  }

  void Split(int low, int high)
  {
    GFPerformance& p = Begin(Stem(low, 7) + "/" + Stem(high, 7), kEnhancer, kMediumHall);
    p.parts[0] = Part(low, 35);
    p.parts[0].keyHi = 59;
    p.parts[1] = Part(high, 65, 92);
    p.parts[1].keyLow = 60;
  }

  void VelocitySwitch(int soft, int hard)
  {
    GFPerformance& p = Begin("V " + Stem(soft, 6) + "/" + Stem(hard, 6), kWetPlate, kEnhancer);
    p.parts[0] = Part(soft, 40);
    p.parts[0].velHi = 99;
    p.parts[1] = Part(hard, 60);
    p.parts[1].velLow = 100;
  }

  void Echo(int patch, int delay)
  {
    GFPerformance& p = Begin("Echo " + Stem(patch, 10), kPingPong, kMediumHall);
    p.parts[0] = Part(patch, 20);
    p.parts[1] = Part(patch, 80, 68);
    GFSetPartDelay(p.parts[1], delay);  // units of 31 samples: 100 is about 0.1 s
  }

  void Legato(int patch, int octaveLayer)
  {
    GFPerformance& p = Begin("Mono " + Stem(patch, 10), kStereoDelay, kSmallRoom);
    p.parts[0] = Part(patch);
    p.parts[0].mode = static_cast<uint8_t>((p.parts[0].mode & 0xC0) | (3 << 2) | 2);  // UNI LEGATO, LAST
    if (octaveLayer) {
      p.parts[1] = Part(patch, 50, 70);
      p.parts[1].mode = p.parts[0].mode;
      p.parts[1].transpose = -12;
      p.parts[1].detune = 6;
    }
  }
};

void BuildBank(int bank, GFPerformanceBank& perfsOut, GFPatchBank& patchesOut, GFWaveSeqBank& seqsOut)
{
  BankBuilder b;
  b.bank = bank;
  std::memset(&b.patches, 0, sizeof b.patches);
  std::memset(&b.perfs, 0, sizeof b.perfs);

  const std::vector<SeqSpec> seqs = BankSequences(bank);
  GFClearWaveSeqBank(seqsOut);
  for (int n = 0; n < kGFWaveSeqsPerBank; ++n) StoreSeq(seqsOut, n, seqs[static_cast<size_t>(n)]);

  std::vector<GFPatch> list;
  for (int i = 0; i < 6; ++i) list.push_back(LeadPatch(bank, i));
  for (int i = 0; i < 6; ++i) list.push_back(BassPatch(bank, i));
  for (int i = 0; i < 5; ++i) list.push_back(KeysPatch(bank, i));
  for (int i = 0; i < 5; ++i) list.push_back(LayerPatch(bank, i));
  for (int i = 0; i < 5; ++i) list.push_back(PadPatch(bank, i));
  const int seqOf[6] = {kSeqBeat + bank % 4,    kSeqArp + bank % 8,       kSeqPad + bank % 6,
                        kSeqGate + bank % 5,    kSeqScanWheel + bank % 3, kSeqScanLfo + bank % 2};
  for (int i = 0; i < 6; ++i) {
    const SeqSpec& s = seqs[static_cast<size_t>(seqOf[i])];
    list.push_back(SeqPatch(bank, seqOf[i], Trim(s.name.c_str()), seqOf[i] >= kSeqScanLfo));
  }
  list.push_back(HitPatch(bank));
  list.push_back(OrganPatch(bank));
  if (list.size() != kGFPatchesPerBank) {
    Error("patch archetypes do not fill a bank");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // Each bank voices its patches a little differently: a release a few
    // steps longer or shorter, so banks that share an archetype and a wave
    // still hold their own sounds.
    const int shift = (bank * 5 + static_cast<int>(i)) % 7 - 3;
    for (GFOscillator& o : list[i].osc)
      o.ampTimes[3] = static_cast<uint8_t>(std::clamp(o.ampTimes[3] + shift, 0, 99));
    GFFinishPatch(list[i]);
    b.patches.patch[i] = list[i];
    const int wave0 = GFOscWaveNumber(list[i].osc[0]);
    const std::string stem =
        wave0 >= kGFFirstRomWave ? Short(wave0, 10) : Squeeze(seqs[static_cast<size_t>(wave0)].name, 10);
    b.stems.push_back(stem);
  }

  // Singles.
  for (int i = 0; i < 6; ++i) b.Single(kLead + i, kStereoDelay, kSmallRoom);
  for (int i = 0; i < 4; ++i) b.Single(kBass + i, kEnhancer, kWetPlate);
  for (int i = 0; i < 4; ++i) b.Single(kKeys + i, kWetPlate, kEnhancer);
  for (int i = 0; i < 3; ++i) b.Single(kLayer + i, kMediumHall, kEnhancer);
  for (int i = 0; i < 3; ++i) b.Single(kPad + i, kLargeHall, kEnhancer);
  // Layers on two FX Bus positions.
  b.Layer(kPad + 3, kKeys + 4, kLargeHall, kEnhancer);
  b.Layer(kLayer + 3, kLead + 1, kMediumHall, kStereoDelay);
  b.Layer(kPad + 4, kBass + 4, kLargeHall, kEnhancer);
  b.Layer(kLayer + 4, kKeys + 1, kMediumHall, kEnhancer);
  // Splits: bass below middle C, a playing sound above.
  b.Split(kBass + 0, kKeys + 2);
  b.Split(kBass + 1, kLead + 2);
  b.Split(kBass + 5, kLayer + 1);
  b.Split(kBass + 2, kPad + 0);
  b.Split(kBass + 3, kOrgan);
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
  b.Single(kSeq + 0, kEnhancer, kSmallRoom);
  b.Single(kSeq + 1, kPingPong, kMediumHall);
  b.Single(kSeq + 2, kLargeHall, kEnhancer);
  b.Single(kSeq + 3, kWetPlate, kEnhancer);
  b.Single(kSeq + 4, kMediumHall, kEnhancer);
  b.Single(kSeq + 5, kLargeHall, kEnhancer);
  b.Layer(kSeq + 0, kBass + 1, kEnhancer, kSmallRoom, 80);
  b.Layer(kSeq + 1, kPad + 2, kPingPong, kLargeHall, 70);
  b.Layer(kSeq + 2, kKeys + 0, kLargeHall, kEnhancer, 75);
  if (b.perfCount != kGFPerfsPerBank) {
    Error("performance archetypes do not fill a bank");
    return;
  }
  perfsOut = b.perfs;
  patchesOut = b.patches;
}

bool Generate(std::vector<uint8_t>& image)
{
  const GFPerformance initPerf = GFInitPerformance();
  const GFPatch initPatch = GFInitPatch();
  image.clear();
  image.reserve(kGFFactoryImageSize);
  auto append = [&](const void* p, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    image.insert(image.end(), bytes, bytes + n);
  };
  std::vector<GFWaveSeqBank> stored(1);
  for (int bank = 0; bank < kGFBankCount; ++bank) {
    GFPerformanceBank perfs;
    GFPatchBank patches;
    BuildBank(bank, perfs, patches, stored[0]);
    if (!gError.empty()) return false;
    GFPackedWaveSeqBank packed;
    if (!GFPackWaveSeqBank(stored[0], packed)) {
      Error("bank " + std::to_string(bank) + ": wave sequences need more than 500 steps");
      return false;
    }
    // Store the derived fields as a load recomputes them.
    std::vector<GFWaveSeqBank> scratch(1);
    GFExpandWaveSeqBank(packed, scratch[0]);
    append(&perfs, sizeof perfs);
    append(&patches, sizeof patches);
    append(&packed, sizeof packed);
  }
  append(&initPerf, sizeof initPerf);
  append(&initPatch, sizeof initPatch);
  for (int w = kGFFirstRomWave; w < kGFFirstRomWave + kGFRomWaveCount; ++w) {
    char text[kGFRomWaveNameSize];
    const char* name = GFRomWaveName(w);
    if (!name) {
      Error("wave " + std::to_string(w) + " has no name");
      return false;
    }
    std::memcpy(text, name, kGFRomWaveNameSize - 1);
    text[kGFRomWaveNameSize - 1] = '\0';
    append(text, kGFRomWaveNameSize);
  }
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: gf_factorygen <output file>\n");
    return 2;
  }
  std::vector<uint8_t> image;
  if (!Generate(image)) {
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
