#include "tools/corvanegen/CzFactoryBank.h"

#include <cstring>
#include <initializer_list>
#include <set>

#include "corvane/plugin/CorvaneVst.h"
#include "corvane/plugin/CzFileWords.h"
#include "paramvalues/ParamValues.h"

namespace {

// Parameters by name.
enum P : int {
  kVolume = 0, kTune = 1, kOctave = 2, kWave = 3, kPwmAdjust = 4, kPwmSpeed = 5, kSubOsc = 6,
  kCutoff = 7, kResonance = 8, kEgIntensity = 9, kKbdTrack = 10, kVcaMode = 11, kAttenuator = 12,
  kArpeggio = 13, kArpSpeed = 14, kArpRange = 15, kArpMode = 16, kArpLatch = 17, kOutputSwitch = 18,
  kBendRange = 19, kMgFrequency = 20, kMgDelay = 21, kMgLevel = 22, kMgDest = 23, kAttack = 24,
  kDecay = 25, kSustain = 26, kRelease = 27, kFxMode = 28, kFxSpeed = 29, kHold = 32, kKeyAssign = 33,
  kFxSpread = 48, kPan = 49, kTempo = 50, kMidiSync = 51, kTranspose = 52, kAnalog = 54,
  kUnisonDetune = 55, kMgKeySync = 56, kMgTempoSync = 57, kMgBaseNote = 58, kMgTimes = 59,
  kArpKeySync = 60, kArpTempoSync = 61, kArpBaseNote = 62, kArpTimes = 63, kExt1Pw = 64,
  kExt1Cutoff = 65, kExt1Mg = 66, kExt1Vca = 67, kExt2Pw = 68, kExt2Cutoff = 69, kExt2Mg = 70,
  kExt2Vca = 71, kVoicesTotal = 72, kVoicesUnison = 73, kExt1Source = 74, kExt2Source = 75,
  kUnisonSpread = 76, kVibrato = 77,
};

// Stepped values by their step, as the panel shows them.
float Step(int step, int count, int offset = 0) { return GFStepToNormal(step, count, offset); }
float Times(int times) { return 1.0f - GFStepToNormal(times, 16, 1); }

// Choices.
const float k16ft = Step(0, 3), k8ft = Step(1, 3), k4ft = Step(2, 3);
const float kSaw = Step(0, 3), kPulse = Step(1, 3), kPwm = Step(2, 3);
const float kSub2 = Step(0, 3), kSub1 = Step(1, 3), kSubOff = Step(2, 3);
const float kGate = 0.0f, kEg = 1.0f;
const float kToVca = Step(0, 3), kToVcf = Step(1, 3), kToVco = Step(2, 3);
const float kFxOff = Step(0, 4), kChorus = Step(1, 4), kPhase = Step(2, 4), kEnsemble = Step(3, 4);
const float kChord = Step(0, 3), kUnison = Step(1, 3), kPoly = Step(2, 3);
const float kUpDown = Step(0, 3), kDown = Step(1, 3), kUp = Step(2, 3);
const float kOneOct = Step(0, 3), kTwoOct = Step(1, 3), kFull = Step(2, 3);
const float kHigh = Step(2, 3);
const float kEighth = Step(5, 10), kSixteenth = Step(7, 10), kSixteenthTriplet = Step(8, 10), kQuarter = Step(3, 10);
float Voices(int n) { return Step(n, 32, 1); }
float PerKey(int n) { return Step(n, 16, 1); }
// EG intensity and the other bipolar amounts: -5..+5 on the panel.
float Bipolar(float x) { return 0.5f + x / 10.0f; }
// Source steps of the external modulations.
const float kVelocity = Step(1, 9), kModWheel = Step(5, 9), kNoSource = Step(0, 9);

struct Setting {
  int param;
  float value;
};

struct Program {
  const char* name;
  std::initializer_list<Setting> settings;
};

// What every program starts from: a bright six-voice saw with velocity on
// the amplifier, the wheel on vibrato, synced to the host's tempo.
const Setting kBase[] = {
    {kVolume, 0.8f},       {kTune, 0.5f},          {kOctave, k8ft},         {kWave, kSaw},
    {kPwmAdjust, 0.2f},    {kPwmSpeed, 0.3f},      {kSubOsc, kSubOff},      {kCutoff, 0.6f},
    {kResonance, 0.1f},    {kEgIntensity, Bipolar(1.5f)}, {kKbdTrack, 0.35f}, {kVcaMode, kEg},
    {kAttenuator, Step(8, 11)}, {kArpeggio, 0.0f}, {kArpSpeed, 0.5f},       {kArpRange, kTwoOct},
    {kArpMode, kUp},       {kArpLatch, 0.0f},      {kOutputSwitch, kHigh},  {kBendRange, 1.0f / 6.0f},
    {kMgFrequency, 0.5f},  {kMgDelay, 0.0f},       {kMgLevel, 0.0f},        {kMgDest, kToVco},
    {kAttack, 0.02f},      {kDecay, 0.45f},        {kSustain, 0.7f},        {kRelease, 0.25f},
    {kFxMode, kFxOff},     {kFxSpeed, 0.3f},       {kHold, 0.0f},           {kVoicesTotal, Voices(6)},
    {kVoicesUnison, PerKey(1)}, {kKeyAssign, kPoly}, {kFxSpread, 0.6f},      {kPan, 0.5f},
    {kTempo, (120.0f - 20.0f) / 380.0f}, {kMidiSync, 1.0f}, {kTranspose, 0.5f}, {kAnalog, 0.08f},
    {kUnisonDetune, 0.2f}, {kMgKeySync, 0.0f},     {kMgTempoSync, 0.0f},    {kMgBaseNote, kQuarter},
    {kMgTimes, Times(1)},  {kArpKeySync, 1.0f},    {kArpTempoSync, 1.0f},   {kArpBaseNote, kSixteenth},
    {kArpTimes, Times(1)}, {kExt1Source, kVelocity}, {kExt2Source, kModWheel}, {kExt1Pw, 0.5f},
    {kExt1Cutoff, Bipolar(1.0f)}, {kExt1Mg, 0.5f}, {kExt1Vca, Bipolar(1.5f)}, {kExt2Pw, 0.5f},
    {kExt2Cutoff, 0.5f},   {kExt2Mg, 0.5f},        {kExt2Vca, 0.5f},        {kUnisonSpread, 0.5f},
    {kVibrato, 0.6f},
};

// The 32 sounds, by family. Each lists what differs from the base.
const Program kPrograms[kCzNumPrograms] = {
    // Basses.
    {"Deep Saw Bass", {{kVolume, 0.75f}, {kOctave, k16ft}, {kSubOsc, kSub1}, {kCutoff, 0.33f}, {kResonance, 0.25f},
                       {kEgIntensity, Bipolar(2.5f)}, {kDecay, 0.38f}, {kSustain, 0.35f}, {kRelease, 0.12f},
                       {kKeyAssign, kUnison}, {kVoicesUnison, PerKey(2)}, {kUnisonDetune, 0.12f}}},
    {"Pulse Bass", {{kVolume, 0.95f}, {kAttenuator, Step(10, 11)}, {kOctave, k16ft}, {kWave, kPulse},
                    {kPwmAdjust, 0.35f}, {kCutoff, 0.38f}, {kEgIntensity, Bipolar(2.0f)}, {kDecay, 0.32f},
                    {kSustain, 0.3f}, {kRelease, 0.1f}}},
    {"Sub Bass", {{kVolume, 0.70f}, {kOctave, k16ft}, {kSubOsc, kSub2}, {kCutoff, 0.22f}, {kResonance, 0.0f},
                  {kEgIntensity, Bipolar(0.8f)}, {kSustain, 0.85f}, {kRelease, 0.1f}}},
    {"Acid Bass", {{kVolume, 0.78f}, {kAttenuator, Step(10, 11)}, {kCutoff, 0.2f}, {kResonance, 0.72f},
                   {kEgIntensity, Bipolar(3.5f)}, {kDecay, 0.3f}, {kSustain, 0.0f}, {kRelease, 0.08f},
                   {kKeyAssign, kUnison}, {kKbdTrack, 0.5f}}},
    {"Unison Bass", {{kVolume, 0.86f}, {kOctave, k16ft}, {kKeyAssign, kUnison}, {kVoicesUnison, PerKey(4)},
                     {kUnisonDetune, 0.28f}, {kCutoff, 0.36f}, {kEgIntensity, Bipolar(2.0f)}, {kDecay, 0.4f},
                     {kSustain, 0.5f}, {kRelease, 0.12f}}},
    // Leads.
    {"Saw Lead", {{kVolume, 0.58f}, {kKeyAssign, kUnison}, {kVoicesUnison, PerKey(3)}, {kUnisonDetune, 0.18f},
                  {kCutoff, 0.62f}, {kResonance, 0.2f}, {kEgIntensity, Bipolar(1.5f)}, {kSustain, 0.8f},
                  {kMgLevel, 0.12f}, {kMgDelay, 0.45f}, {kMgFrequency, 0.52f}}},
    {"Square Lead", {{kVolume, 0.70f}, {kWave, kPulse}, {kPwmAdjust, 0.0f}, {kKeyAssign, kUnison}, {kCutoff, 0.55f},
                     {kEgIntensity, Bipolar(1.0f)}, {kSustain, 0.85f}, {kMgLevel, 0.1f}, {kMgDelay, 0.5f}}},
    {"PWM Lead", {{kVolume, 0.66f}, {kWave, kPwm}, {kPwmAdjust, 0.3f}, {kPwmSpeed, 0.4f}, {kKeyAssign, kUnison},
                  {kVoicesUnison, PerKey(2)}, {kCutoff, 0.58f}, {kSustain, 0.8f}, {kFxMode, kChorus}}},
    {"Soft Lead", {{kVolume, 0.77f}, {kCutoff, 0.42f}, {kAttack, 0.22f}, {kEgIntensity, Bipolar(1.0f)},
                   {kSustain, 0.9f}, {kRelease, 0.35f}, {kKeyAssign, kUnison}, {kFxMode, kChorus}, {kMgLevel, 0.1f},
                   {kMgDelay, 0.55f}}},
    {"Screaming Lead", {{kVolume, 0.91f}, {kAttenuator, Step(10, 11)}, {kKeyAssign, kUnison},
                        {kVoicesUnison, PerKey(4)}, {kUnisonDetune, 0.3f}, {kCutoff, 0.5f}, {kResonance, 0.55f},
                        {kEgIntensity, Bipolar(2.5f)}, {kSustain, 0.75f}}},
    // Brass.
    {"Poly Brass", {{kVolume, 0.90f}, {kCutoff, 0.36f}, {kEgIntensity, Bipolar(3.0f)}, {kAttack, 0.2f},
                    {kDecay, 0.45f}, {kSustain, 0.7f}, {kRelease, 0.3f}, {kFxMode, kChorus}, {kFxSpeed, 0.25f}}},
    {"Soft Brass", {{kVolume, 0.82f}, {kCutoff, 0.3f}, {kEgIntensity, Bipolar(2.5f)}, {kAttack, 0.32f},
                    {kDecay, 0.5f}, {kSustain, 0.75f}, {kRelease, 0.35f}, {kFxMode, kEnsemble}, {kFxSpeed, 0.4f}}},
    {"Brass Stab", {{kVolume, 0.91f}, {kAttenuator, Step(9, 11)}, {kCutoff, 0.32f}, {kEgIntensity, Bipolar(3.5f)},
                    {kAttack, 0.08f}, {kDecay, 0.36f}, {kSustain, 0.35f}, {kRelease, 0.2f}, {kUnisonDetune, 0.15f},
                    {kVoicesTotal, Voices(12)}, {kVoicesUnison, PerKey(2)}}},
    // Strings.
    {"Ensemble Strings", {{kVolume, 0.62f}, {kCutoff, 0.6f}, {kEgIntensity, Bipolar(0.5f)}, {kAttack, 0.38f},
                          {kSustain, 0.9f}, {kRelease, 0.45f}, {kFxMode, kEnsemble}, {kFxSpeed, 0.55f},
                          {kMgLevel, 0.05f}, {kMgFrequency, 0.55f}}},
    {"Slow Strings", {{kVolume, 0.83f}, {kAttenuator, Step(9, 11)}, {kCutoff, 0.52f}, {kAttack, 0.52f},
                      {kSustain, 0.9f}, {kRelease, 0.5f}, {kEgIntensity, Bipolar(0.5f)}, {kFxMode, kChorus},
                      {kFxSpeed, 0.2f}}},
    {"Octave Strings", {{kVolume, 0.54f}, {kSubOsc, kSub1}, {kCutoff, 0.55f}, {kAttack, 0.34f}, {kSustain, 0.85f},
                        {kRelease, 0.45f}, {kFxMode, kEnsemble}, {kFxSpeed, 0.5f}}},
    // Pads.
    {"Warm Pad", {{kVolume, 0.83f}, {kAttenuator, Step(9, 11)}, {kWave, kPwm}, {kPwmSpeed, 0.25f}, {kCutoff, 0.42f},
                  {kAttack, 0.45f}, {kSustain, 0.9f}, {kRelease, 0.5f}, {kEgIntensity, Bipolar(0.8f)},
                  {kFxMode, kChorus}}},
    {"Phase Pad", {{kVolume, 0.77f}, {kAttenuator, Step(9, 11)}, {kCutoff, 0.5f}, {kAttack, 0.42f}, {kSustain, 0.85f},
                   {kRelease, 0.5f}, {kFxMode, kPhase}, {kFxSpeed, 0.15f}}},
    {"Sweep Pad", {{kVolume, 0.94f}, {kAttenuator, Step(10, 11)}, {kCutoff, 0.22f}, {kResonance, 0.45f},
                   {kEgIntensity, Bipolar(3.0f)}, {kAttack, 0.55f}, {kDecay, 0.7f}, {kSustain, 0.45f},
                   {kRelease, 0.5f}, {kFxMode, kEnsemble}}},
    {"Glass Pad", {{kVolume, 1.00f}, {kAttenuator, Step(10, 11)}, {kWave, kPulse}, {kPwmAdjust, 0.55f},
                   {kOctave, k4ft}, {kCutoff, 0.5f}, {kResonance, 0.4f}, {kAttack, 0.4f}, {kSustain, 0.8f},
                   {kRelease, 0.5f}, {kFxMode, kPhase}, {kFxSpeed, 0.25f}}},
    {"Dark Pad", {{kVolume, 0.77f}, {kAttenuator, Step(9, 11)}, {kOctave, k16ft}, {kSubOsc, kSub1}, {kCutoff, 0.28f},
                  {kAttack, 0.5f}, {kSustain, 0.95f}, {kRelease, 0.5f}, {kFxMode, kChorus}, {kMgDest, kToVcf},
                  {kMgLevel, 0.15f}, {kMgFrequency, 0.35f}}},
    // Keys.
    {"Poly Keys", {{kVolume, 0.73f}, {kAttenuator, Step(10, 11)}, {kCutoff, 0.42f}, {kEgIntensity, Bipolar(2.0f)},
                   {kDecay, 0.45f}, {kSustain, 0.25f}, {kRelease, 0.3f}, {kFxMode, kChorus}, {kFxSpeed, 0.2f}}},
    {"Clav Pluck", {{kVolume, 1.00f}, {kAttenuator, Step(10, 11)}, {kWave, kPulse}, {kPwmAdjust, 0.8f},
                    {kCutoff, 0.45f}, {kResonance, 0.3f}, {kEgIntensity, Bipolar(2.0f)}, {kDecay, 0.32f},
                    {kSustain, 0.05f}, {kRelease, 0.12f}, {kExt1Cutoff, Bipolar(2.0f)}}},
    {"Synth Organ", {{kVolume, 0.58f}, {kWave, kPulse}, {kPwmAdjust, 0.0f}, {kSubOsc, kSub1}, {kVcaMode, kGate},
                     {kCutoff, 0.62f}, {kEgIntensity, 0.5f}, {kFxMode, kPhase}, {kFxSpeed, 0.5f}, {kExt1Vca, 0.5f}}},
    {"Bell Keys", {{kVolume, 1.00f}, {kAttenuator, Step(10, 11)}, {kOctave, k4ft}, {kWave, kPulse},
                   {kPwmAdjust, 0.7f}, {kCutoff, 0.55f}, {kResonance, 0.35f}, {kDecay, 0.6f}, {kSustain, 0.0f},
                   {kRelease, 0.5f}, {kFxMode, kChorus}}},
    // Arpeggios (tempo-synced to the host unless said).
    {"Arp Up 16ths", {{kVolume, 0.88f}, {kAttenuator, Step(9, 11)}, {kArpeggio, 1.0f}, {kArpBaseNote, kSixteenth},
                      {kArpRange, kTwoOct}, {kArpMode, kUp}, {kCutoff, 0.45f}, {kEgIntensity, Bipolar(2.0f)},
                      {kDecay, 0.3f}, {kSustain, 0.2f}, {kRelease, 0.15f}, {kFxMode, kChorus}}},
    {"Arp Up-Down", {{kVolume, 0.83f}, {kAttenuator, Step(10, 11)}, {kArpeggio, 1.0f}, {kArpBaseNote, kEighth},
                     {kArpRange, kOneOct}, {kArpMode, kUpDown}, {kWave, kPulse}, {kPwmAdjust, 0.4f}, {kDecay, 0.35f},
                     {kSustain, 0.3f}, {kFxMode, kPhase}}},
    {"Arp Down Full", {{kVolume, 0.95f}, {kAttenuator, Step(9, 11)}, {kArpeggio, 1.0f},
                       {kArpBaseNote, kSixteenthTriplet}, {kArpRange, kFull}, {kArpMode, kDown}, {kCutoff, 0.5f},
                       {kResonance, 0.3f}, {kDecay, 0.25f}, {kSustain, 0.1f}, {kRelease, 0.1f},
                       {kFxMode, kEnsemble}}},
    {"Arp Free Run", {{kVolume, 0.82f}, {kArpeggio, 1.0f}, {kArpTempoSync, 0.0f}, {kArpSpeed, 0.55f},
                      {kArpRange, kTwoOct}, {kArpMode, kUpDown}, {kWave, kPwm}, {kCutoff, 0.5f}, {kDecay, 0.3f},
                      {kSustain, 0.25f}}},
    // Effects.
    {"Laser Zap", {{kVolume, 1.00f}, {kAttenuator, Step(10, 11)}, {kCutoff, 0.25f}, {kResonance, 0.7f},
                   {kEgIntensity, Bipolar(5.0f)}, {kAttack, 0.0f}, {kDecay, 0.3f}, {kSustain, 0.0f}, {kRelease, 0.2f},
                   {kOctave, k4ft}}},
    {"Wobble Bass", {{kVolume, 0.78f}, {kAttenuator, Step(9, 11)}, {kOctave, k16ft}, {kCutoff, 0.3f},
                     {kResonance, 0.5f}, {kMgDest, kToVcf}, {kMgLevel, 0.6f}, {kMgTempoSync, 1.0f},
                     {kMgBaseNote, kEighth}, {kMgTimes, Times(1)}, {kMgKeySync, 1.0f}, {kSustain, 0.9f},
                     {kKeyAssign, kUnison}, {kVoicesUnison, PerKey(2)}}},
    {"Sci-Fi Siren", {{kVolume, 0.76f}, {kWave, kPulse}, {kPwmAdjust, 0.25f}, {kMgDest, kToVco}, {kMgLevel, 0.75f},
                      {kMgFrequency, 0.38f}, {kCutoff, 0.65f}, {kSustain, 1.0f}, {kFxMode, kPhase},
                      {kFxSpeed, 0.4f}}},
};

VstIntPtr QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

bool Fail(std::string* why, const std::string& text)
{
  if (why) *why = text;
  return false;
}

constexpr size_t kHeader = 160;

}  // namespace

bool CzCheckFactoryBank(const std::vector<uint8_t>& file, std::string* why)
{
  if (file.size() != kHeader + kCzBankChunkSize) return Fail(why, "the bank file has the wrong size");
  if (std::memcmp(file.data(), "CcnK", 4) != 0 || std::memcmp(file.data() + 8, "FBCh", 4) != 0 ||
      cz::GetBE32(file.data() + 16) != static_cast<uint32_t>(CCorvaneVst::kUniqueId) ||
      cz::GetBE32(file.data() + 24) != kCzNumPrograms || cz::GetBE32(file.data() + 156) != kCzBankChunkSize)
    return Fail(why, "the bank file header is not the plug-in's");
  CzBankImage image;
  std::memcpy(&image, file.data() + kHeader, sizeof image);
  if (image.global.version != kCzRecordVersion) return Fail(why, "the global record is not current");
  std::set<std::string> names;
  for (int i = 0; i < kCzNumPrograms; ++i) {
    const CzProgramRecord& p = image.programs[i];
    const std::string label = "program " + std::to_string(i);
    const size_t len = strnlen(p.name, sizeof p.name);
    if (len == 0 || len > 16) return Fail(why, label + ": a name of 1 to 16 characters");
    if (!names.insert(std::string(p.name, len)).second) return Fail(why, label + ": the name \"" + p.name + "\" twice");
    if (p.version != kCzRecordVersion) return Fail(why, label + ": not at the current version");
    if (!(p.fields[0] > 0.2f)) return Fail(why, label + ": no volume");
    if (p.fields[18] != 1.0f) return Fail(why, label + ": the output switch is not high");
    for (float f : p.fields)
      if (!(f >= 0.0f && f <= 1.0f)) return Fail(why, label + ": a field outside 0..1");
  }
  return true;
}

bool CzBuildFactoryBank(std::vector<uint8_t>* file, std::string* why)
{
  CCorvaneVst vst(QuietHost);
  std::vector<uint8_t> chunk;
  {
    CVruSemaphoreLock hold(vst.GetLock());
    for (int i = 0; i < kCzNumPrograms; ++i) {
      vst.SelectProgram(i, 0);
      for (const Setting& s : kBase) vst.SetParam(s.param, s.value, 0, true);
      for (const Setting& s : kPrograms[i].settings) {
        vst.SetParam(s.param, s.value, 0, true);
        // What was asked is what the program holds (no setter refused it).
        if (vst.getParameter(s.param) != s.value)
          return Fail(why, std::string(kPrograms[i].name) + ": parameter " + std::to_string(s.param) +
                               " did not take its value");
      }
      vst.SetEditBufferName(kPrograms[i].name);
      if (!vst.WriteProgram(i)) return Fail(why, "program " + std::to_string(i) + " was not written");
    }
    vst.SelectProgram(0, 0);
    vst.SetModified(false);
    void* data = nullptr;
    const VstInt32 size = vst.GetChunk(&data, false);
    if (!data || size != static_cast<VstInt32>(kCzBankChunkSize)) return Fail(why, "no bank chunk");
    chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }

  file->assign(kHeader, 0);
  std::memcpy(file->data(), "CcnK", 4);
  std::memcpy(file->data() + 8, "FBCh", 4);
  cz::PutBE32(file->data() + 12, 1);
  cz::PutBE32(file->data() + 16, static_cast<uint32_t>(CCorvaneVst::kUniqueId));
  cz::PutBE32(file->data() + 20, 1);
  cz::PutBE32(file->data() + 24, kCzNumPrograms);
  cz::PutBE32(file->data() + 156, static_cast<uint32_t>(chunk.size()));
  file->insert(file->end(), chunk.begin(), chunk.end());

  // The plug-in's own loader takes it and changes nothing.
  CCorvaneVst check(QuietHost);
  if (!check.LoadChunkFromMemory(file->data(), file->size(), false, false))
    return Fail(why, "the plug-in refuses the bank");
  {
    CVruSemaphoreLock hold(check.GetLock());
    void* data = nullptr;
    const VstInt32 size = check.GetChunk(&data, false);
    if (size != static_cast<VstInt32>(chunk.size()) || std::memcmp(data, chunk.data(), chunk.size()) != 0)
      return Fail(why, "the bank does not load back byte for byte");
  }
  return CzCheckFactoryBank(*file, why);
}
