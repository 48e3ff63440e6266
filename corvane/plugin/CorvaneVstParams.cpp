// The 96 parameters: the table that names, stores, sends and shows each one,
// the setters, and the host's name, label and display requests.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417EditorLink.h"
#include "corvane/plugin/CorvaneVst.h"
#include "corvane/plugin/CzSharedWords.h"
#include "framework/VruSystem.h"
#include "paramvalues/ParamValues.h"

namespace {

using K = CzParamKind;
using D = CzParamDisplay;

constexpr int kParamArpeggio = 13;
constexpr int kParamFxMode = 28;
constexpr int kParamFxSpeed = 29;
constexpr int kParamPitchBend = 30;
constexpr int kParamModulation = 31;
constexpr int kParamHold = 32;
constexpr int kParamTempo = 50;
constexpr int kParamMidiSync = 51;
constexpr int kParamMgKeySync = 56;
constexpr int kParamMgTempoSync = 57;
constexpr int kParamMgBaseNote = 58;
constexpr int kParamMgTimes = 59;
constexpr int kParamArpKeySync = 60;
constexpr int kParamArpTempoSync = 61;
constexpr int kParamArpBaseNote = 62;
constexpr int kParamArpTimes = 63;
constexpr int kParamVoicesTotal = 72;
constexpr int kParamVoicesUnison = 73;
constexpr int kParamExtMod1Source = 74;
constexpr int kParamExtMod2Source = 75;
constexpr int kParamAcceptEdit = 94;
constexpr int kParamChannelX = 95;

const char* const kOctave[] = {"16'", " 8'", " 4'"};
const char* const kWave[] = {"SAW", " PW", "PWM"};
const char* const kSubOsc[] = {"2 OCT", "1 OCT", "OFF  "};
const char* const kVcaMode[] = {"GATE", "  EG"};
const char* const kAttenuator[] = {"-10", "-8", "-6", "-4", "-2", "0", "+2", "+4", "+6", "+8", "+10"};
const char* const kArpRange[] = {"1 OCT", "2 OCT", " FULL"};
const char* const kArpMode[] = {"UP/DOWN", "   DOWN", "     UP"};
const char* const kOutputSwitch[] = {" OFF", "LOW ", "HIGH"};
const char* const kMgDest[] = {"VCA", "VCF", "VCO"};
const char* const kFxMode[] = {"     OFF", "  CHORUS", "   PHASE", "ENSEMBLE"};
const char* const kKeyAssign[] = {" CHORD", "UNISON", "  POLY"};
const char* const kBaseNotes[] = {"1/1  ", "1/2  ", "1/2T ", "1/4  ", "1/4T ",
                                  "1/8  ", "1/8T ", "1/16 ", "1/16T", "1/32 "};
const char* const kExtSources[] = {"None", "Velocity", "KBD Track", "Pressure", "Pitch Bend"};

// Base notes counted in 24ths of a quarter note, whole note to 32nd.
constexpr int kBaseNoteTicks[10] = {96, 48, 32, 24, 16, 12, 8, 6, 4, 3};

bool IsOn(float value) { return value >= 0.5f; }

float Denormalize(float x, float min, float max) { return min + x * (max - min); }

// Copies at most size - 1 characters and always terminates.
void CopyText(char* dst, size_t size, const char* src)
{
  if (!dst || size == 0) return;
  std::snprintf(dst, size, "%s", src ? src : "");
}

}  // namespace

// The rows of the table; setters are members of the plug-in.
struct CzParamTable {
  CzParamInfo rows[CCorvaneVst::kNumParams];
  CzParamTable();
};

CzParamTable::CzParamTable()
{
  using V = CCorvaneVst;
  const CzParamInfo none{"", false, -1, K::kNone, 0, 0, -1, D::kEmpty, nullptr, "", true, &V::SetParamNone};
  for (CzParamInfo& r : rows) r = none;
  auto row = [this](int i, const char* name, int field, K kind, int steps, int engine, D display,
                    const char* const* texts = nullptr, bool automatable = true,
                    CzParamSetter setter = &V::SetParamPlain) {
    rows[i] = CzParamInfo{name, false, field, kind, steps, 0, engine, display, texts, "", automatable, setter};
  };
  auto hidden = [this, &row](int i, const char* name, int field, K kind, int steps, int engine, D display,
                             const char* const* texts = nullptr, CzParamSetter setter = &V::SetParamPlain) {
    row(i, name, field, kind, steps, engine, display, texts, false, setter);
    rows[i].hidden = true;
  };
  row(0, "VOLUME", 0, K::kContinuous, 0, ENG_VOLUME, D::kA);
  row(1, "TUNE", 1, K::kContinuous, 0, ENG_TUNE, D::kB);
  row(2, "VCO OCTAVE", 2, K::kStepped, 3, ENG_VCO_OCTAVE, D::kTexts, kOctave);
  row(3, "VCO WAVE FORM", 3, K::kStepped, 3, ENG_VCO_WAVE, D::kTexts, kWave);
  row(4, "VCO PWM ADJUST", 5, K::kContinuous, 0, ENG_PWM_ADJUST, D::kA);
  row(5, "VCO PWM SPEED", 6, K::kContinuous, 0, ENG_PWM_SPEED, D::kA);
  row(6, "VCO SUB OSC", 4, K::kStepped, 3, ENG_SUB_OSC, D::kTexts, kSubOsc);
  row(7, "VCF CUTOFF", 7, K::kContinuous, 0, ENG_CUTOFF, D::kA);
  row(8, "VCF RESONANCE", 8, K::kContinuous, 0, ENG_RESONANCE, D::kA);
  row(9, "VCF EG INTENSITY", 9, K::kContinuous, 0, ENG_EG_INTENSITY, D::kB);
  row(10, "VCF KBD TRACK", 10, K::kContinuous, 0, ENG_KBD_TRACK, D::kKbdTrack);
  rows[10].label = "%";
  row(11, "VCA MODE", 11, K::kSwitch, 2, ENG_VCA_MODE, D::kTexts, kVcaMode);
  row(12, "VCA ATTENUATOR", 12, K::kStepped, 11, ENG_ATTENUATOR, D::kTexts, kAttenuator);
  rows[12].label = "dB";
  row(13, "ARPEGGIO", 13, K::kSwitch, 2, ENG_ARPEGGIO, D::kOnOff, nullptr, true, &V::SetParamArpeggio);
  row(14, "ARP SPEED", 14, K::kContinuous, 0, ENG_ARP_SPEED, D::kA);
  row(15, "ARP RANGE", 15, K::kStepped, 3, ENG_ARP_RANGE, D::kTexts, kArpRange);
  row(16, "ARP MODE", 16, K::kStepped, 3, ENG_ARP_MODE, D::kTexts, kArpMode);
  row(17, "ARP LATCH", 17, K::kSwitch, 2, ENG_ARP_LATCH, D::kOnOff);
  hidden(18, "OUTPUT SWITCH", 18, K::kStepped, 3, ENG_OUTPUT_SWITCH, D::kTexts, kOutputSwitch);
  row(19, "PITCH BEND RANGE", 19, K::kContinuous, 0, ENG_BEND_RANGE, D::kBendRange);
  row(20, "MG FREQUENCY", 20, K::kContinuous, 0, ENG_MG_FREQ, D::kA);
  row(21, "MG DELAY TIME", 21, K::kContinuous, 0, ENG_MG_DELAY, D::kA);
  row(22, "MG LEVEL", 22, K::kContinuous, 0, ENG_MG_LEVEL, D::kA);
  row(23, "MG DESTINATION", 23, K::kStepped, 3, ENG_MG_DEST, D::kTexts, kMgDest);
  row(24, "EG ATTACK", 24, K::kContinuous, 0, ENG_EG_ATTACK, D::kA);
  row(25, "EG DECAY", 25, K::kContinuous, 0, ENG_EG_DECAY, D::kA);
  row(26, "EG SUSTAIN", 26, K::kContinuous, 0, ENG_EG_SUSTAIN, D::kA);
  row(27, "EG RELEASE", 27, K::kContinuous, 0, ENG_EG_RELEASE, D::kA);
  row(28, "FX MODE", 28, K::kStepped, 4, ENG_FX_MODE, D::kTexts, kFxMode);
  row(29, "FX SPEED", 29, K::kContinuous, 0, ENG_FX_SPEED, D::kA);
  hidden(30, "PITCH BEND", 30, K::kContinuous, 0, ENG_PITCH_BEND, D::kB);
  hidden(31, "MODULATION", 31, K::kContinuous, 0, ENG_MODULATION, D::kA);
  row(32, "HOLD", 32, K::kSwitch, 2, ENG_HOLD, D::kOnOff, nullptr, true, &V::SetParamHold);
  hidden(33, "KEY ASSIGN", 33, K::kStepped, 3, -1, D::kTexts, kKeyAssign, &V::SetParamKeyAssign);
  row(48, "FX SPREAD", 44, K::kContinuous, 0, ENG_FX_SPREAD, D::kA);
  row(49, "PAN", 45, K::kContinuous, 0, ENG_PAN, D::kPan);
  row(50, "TEMPO", 46, K::kContinuous, 0, -1, D::kTempo, nullptr, false, &V::SetParamTempo);
  row(51, "MIDI SYNC", 47, K::kSwitch, 2, -1, D::kOnOff, nullptr, false, &V::SetParamMidiSync);
  row(52, "TRANSPOSE", 48, K::kStepped, 49, ENG_TRANSPOSE, D::kTranspose);
  rows[52].offset = -24;
  row(53, "PITCH FINE", 49, K::kContinuous, 0, -1, D::kEmpty, nullptr, false);
  row(54, "ANALOG", 50, K::kContinuous, 0, ENG_ANALOG, D::kA);
  row(55, "UNISON DETUNE", 51, K::kContinuous, 0, ENG_UNISON_DETUNE, D::kA);
  row(56, "MG KEY SYNC", 52, K::kSwitch, 2, -1, D::kOnOff);
  row(57, "MG TEMPO SYNC", 53, K::kSwitch, 2, -1, D::kOnOff, nullptr, true, &V::SetParamMgTempoSync);
  row(58, "MG BASE NOTE", 54, K::kStepped, 10, -1, D::kBaseNote, nullptr, true, &V::SetParamMgTiming);
  row(59, "MG TIMES", 55, K::kTimes, 16, -1, D::kTimes, nullptr, true, &V::SetParamMgTimes);
  row(60, "ARP KEY SYNC", 56, K::kSwitch, 2, -1, D::kOnOff);
  row(61, "ARP TEMPO SYNC", 57, K::kSwitch, 2, -1, D::kOnOff, nullptr, true, &V::SetParamArpTempoSync);
  row(62, "ARP BASE NOTE", 58, K::kStepped, 10, -1, D::kBaseNote, nullptr, true, &V::SetParamArpTiming);
  row(63, "ARP TIMES", 59, K::kTimes, 16, -1, D::kTimes, nullptr, true, &V::SetParamArpTiming);
  static const char* const kExtNames[8] = {"EXT.MOD.1 > VCO PW", "EXT.MOD.1 > VCF CUTOFF", "EXT.MOD.1 > MG LEVEL",
                                           "EXT.MOD.1 > VCA GAIN", "EXT.MOD.2 > VCO PW", "EXT.MOD.2 > VCF CUTOFF",
                                           "EXT.MOD.2 > MG LEVEL", "EXT.MOD.2 > VCA GAIN"};
  for (int k = 0; k < 8; ++k) hidden(64 + k, kExtNames[k], 60 + k, K::kContinuous, 0, ENG_EXT1_PW + k, D::kB);
  hidden(72, "VOICES TOTAL", 68, K::kStepped, 32, ENG_VOICES_TOTAL, D::kVoices, nullptr, &V::SetParamVoicesTotal);
  rows[72].offset = 1;
  hidden(73, "VOICES UNISON", 69, K::kStepped, 16, ENG_VOICES_UNISON, D::kVoices, nullptr,
         &V::SetParamVoicesUnison);
  rows[73].offset = 1;
  hidden(74, "EXT.MOD.1 SOURCE", 70, K::kStepped, 9, -1, D::kExtSource, nullptr, &V::SetParamExtMod1Source);
  hidden(75, "EXT.MOD.2 SOURCE", 71, K::kStepped, 9, -1, D::kExtSource, nullptr, &V::SetParamExtMod2Source);
  row(76, "UNISON SPREAD", 72, K::kContinuous, 0, ENG_UNISON_SPREAD, D::kA);
  row(77, "VIBRATO INT", 73, K::kContinuous, 0, ENG_VIBRATO, D::kA);
  for (int i = 78; i <= 93; ++i) rows[i].automatable = false;
  rows[kParamAcceptEdit].setter = &V::SetParamAcceptEdit;
  rows[kParamChannelX].setter = &V::SetParamChannelX;
}

const CzParamInfo& CCorvaneVst::ParamInfo(int index)
{
  static const CzParamTable table;
  return table.rows[index];
}

// ---------------------------------------------------------------------------
// Storing and sending.

float CCorvaneVst::Field(const CzProgramRecord& record, int index) const
{
  const int field = ParamInfo(index).field;
  return field < 0 ? 0.0f : cz::LoadFloat(record.fields[field]);
}

void CCorvaneVst::StoreField(int index, float value)
{
  const int field = ParamInfo(index).field;
  if (field >= 0) cz::StoreFloat(editBuffer_.fields[field], value);
}

float CCorvaneVst::Quantize(int index, float value) const
{
  const CzParamInfo& p = ParamInfo(index);
  switch (p.kind) {
    case K::kContinuous: return value;
    case K::kStepped: return GFStepToNormal(GFNormalToIndex(value, p.steps, p.offset), p.steps, p.offset);
    case K::kSwitch: return IsOn(value) ? 1.0f : 0.0f;
    case K::kTimes: return 1.0f - GFStepToNormal(GFNormalToIndex(1.0f - value, 16, 1), 16, 1);
    case K::kNone: break;
  }
  return 0.0f;
}

int CCorvaneVst::ExtSourceStep(int which) { return GFNormalToIndex(getParameter(kParamExtMod1Source + which), 9, 0); }

void CCorvaneVst::SetParam(int index, float value, int deltaFrames, bool force)
{
  if (index < 0 || index >= kNumParams) return;
  if (!(value >= 0.0f)) value = 0.0f;  // below the range, or not a number
  if (value > 1.0f) value = 1.0f;
  if (index != kParamPitchBend && index != kParamModulation && value != getParameter(index)) SetModified(true);
  (this->*ParamInfo(index).setter)(index, value, deltaFrames, force);
}

float CCorvaneVst::GetParam(int program, int index)
{
  if (index < 0 || index >= kNumParams) return 0.0f;
  if (index == kParamChannelX) return GFStepToNormal(GetIgnoredControlChannel(), 17, -1);
  const CzProgramRecord* record = &editBuffer_;
  if (program >= 0 && program < kCzNumPrograms)
    record = program == getProgram() ? &savedEditBuffer_ : &bank_.programs[program];
  return Field(*record, index);
}

bool CCorvaneVst::IsParamAutomatable(int index)
{
  return index >= 0 && index < kNumParams && ParamInfo(index).automatable;
}

void CCorvaneVst::SetEngineParam(int index, float value, int deltaFrames)
{
  if (index < 0 || index >= kNumEngineParams) return;
  if (GetFadeState() == 1) {
    pendingValues_[index] = value;
    pendingFlags_[index] = true;
  } else if (engine_) {
    engine_->SetParameter(deltaFrames, index, value);
  }
}

// ---------------------------------------------------------------------------
// Setters.

void CCorvaneVst::SetParamNone(int, float, int, bool) {}

void CCorvaneVst::SetParamPlain(int index, float value, int deltaFrames, bool)
{
  const float stored = Quantize(index, value);
  StoreField(index, stored);
  if (ParamInfo(index).engine >= 0) SetEngineParam(ParamInfo(index).engine, stored, deltaFrames);
  NotifyParamChanged(index, stored, true);
}

void CCorvaneVst::SetParamArpeggio(int index, float value, int deltaFrames, bool force)
{
  if (!force && IsOn(value) == IsOn(getParameter(index))) return;
  const float on = IsOn(value) ? 1.0f : 0.0f;
  StoreField(index, on);
  StoreField(kParamHold, 0.0f);
  SetEngineParam(ENG_ARPEGGIO, on, deltaFrames);
  NotifyParamChanged(kParamHold, 0.0f, true);
  NotifyParamChanged(index, on, true);
}

// The arpeggiator plays without the hold.
void CCorvaneVst::SetParamHold(int index, float value, int deltaFrames, bool force)
{
  if (IsOn(getParameter(kParamArpeggio))) {
    NotifyParamChanged(index, 0.0f, true);
    return;
  }
  SetParamPlain(index, value, deltaFrames, force);
}

void CCorvaneVst::SetParamKeyAssign(int index, float value, int deltaFrames, bool force)
{
  const int k = GFNormalToIndex(value, 3, 0);
  const float stored = static_cast<float>(k) / 2.0f;
  StartFade(20, 20, 0.0f);
  if (!force && getParameter(index) == stored) return;
  StoreField(kParamHold, 0.0f);
  NotifyParamChanged(kParamHold, 0.0f, true);
  StoreField(index, stored);
  SetEngineParam(ENG_ASSIGN_CHORD + k, 1.0f, deltaFrames);
  NotifyParamChanged(index, stored, true);
}

void CCorvaneVst::SetParamTempo(int index, float value, int, bool)
{
  StoreField(index, value);
  if (!IsMidiSync()) {
    const float bpm = Denormalize(value, GetMinTempo(), GetMaxTempo());
    UpdateMgTempo(bpm);
    UpdateArpTempo(bpm);
  }
  NotifyParamChanged(index, value, true);
}

void CCorvaneVst::SetParamMidiSync(int index, float value, int, bool)
{
  const float on = Quantize(index, value);
  StoreField(index, on);
  UpdateMgTempo(GetTempo());
  UpdateArpTempo(GetTempo());
  NotifyParamChanged(index, on, true);
}

void CCorvaneVst::SetParamMgTempoSync(int index, float value, int, bool)
{
  const float on = Quantize(index, value);
  StoreField(index, on);
  if (engine_) engine_->SetMgTempoSync(on != 0.0f);
  UpdateMgTempo(GetTempo());
  NotifyParamChanged(index, on, true);
}

void CCorvaneVst::SetParamMgTiming(int index, float value, int, bool)
{
  const float stored = Quantize(index, value);
  StoreField(index, stored);
  UpdateMgTempo(GetTempo());
  NotifyParamChanged(index, stored, true);
}

void CCorvaneVst::SetParamMgTimes(int index, float value, int deltaFrames, bool force)
{
  VruTrace("CCorvaneVst::SetParamMgTimes() - %f", static_cast<double>(value));
  SetParamMgTiming(index, value, deltaFrames, force);
}

void CCorvaneVst::SetParamArpTiming(int index, float value, int, bool)
{
  const float stored = Quantize(index, value);
  StoreField(index, stored);
  UpdateArpTempo(GetTempo());
  NotifyParamChanged(index, stored, true);
}

void CCorvaneVst::SetParamArpTempoSync(int index, float value, int deltaFrames, bool)
{
  const float on = Quantize(index, value);
  StoreField(index, on);
  UpdateArpTempo(GetTempo());
  if (engine_) engine_->QueueArpClockMode(deltaFrames, on != 0.0f);
  NotifyParamChanged(index, on, true);
}

void CCorvaneVst::SetParamVoicesTotal(int index, float value, int deltaFrames, bool)
{
  const int total = GFNormalToIndex(value, 32, 1);
  if (GFNormalToIndex(getParameter(kParamVoicesUnison), 16, 1) > total)
    SetParam(kParamVoicesUnison, GFStepToNormal(total, 16, 1), 0, false);
  const float stored = GFStepToNormal(total, 32, 1);
  StoreField(index, stored);
  StartFade(20, 20, 0.0f);
  SetEngineParam(ENG_VOICES_TOTAL, stored, deltaFrames);
  NotifyParamChanged(index, stored, true);
}

void CCorvaneVst::SetParamVoicesUnison(int index, float value, int deltaFrames, bool)
{
  int unison = GFNormalToIndex(value, 16, 1);
  const int total = GFNormalToIndex(getParameter(kParamVoicesTotal), 32, 1);
  if (unison > total) unison = total;
  const float stored = GFStepToNormal(unison, 16, 1);
  StoreField(index, stored);
  StartFade(20, 20, 0.0f);
  SetEngineParam(ENG_VOICES_UNISON, stored, deltaFrames);
  NotifyParamChanged(index, stored, true);
}

// No source drives both external modulations: choosing the other's source
// sets the other to "None".
void CCorvaneVst::SetParamExtMod1Source(int index, float value, int deltaFrames, bool force)
{
  const int k = GFNormalToIndex(value, 9, 0);
  if (!force && k == ExtSourceStep(0)) return;
  if (engine_) engine_->QueueExtModValue(0, 0.5f, deltaFrames);
  if (k != 0 && ExtSourceStep(1) == k) SetParam(kParamExtMod2Source, 0.0f, 0, false);
  const float stored = GFStepToNormal(k, 9, 0);
  StoreField(index, stored);
  if (engine_) engine_->SetExtModSource(0, k);
  NotifyParamChanged(index, stored, true);
}

void CCorvaneVst::SetParamExtMod2Source(int index, float value, int, bool)
{
  const int k = GFNormalToIndex(value, 9, 0);
  if (k != 0 && ExtSourceStep(0) == k) SetParam(kParamExtMod1Source, 0.0f, 0, false);
  const float stored = GFStepToNormal(k, 9, 0);
  StoreField(index, stored);
  if (engine_) engine_->SetExtModSource(1, k);
  NotifyParamChanged(index, stored, true);
}

// Under the rack: the edit buffer as it is becomes the saved one.
void CCorvaneVst::SetParamAcceptEdit(int, float, int, bool)
{
  if (!IsHostedByQuorumrack()) return;
  cz::StoreBlock(&savedEditBuffer_, &editBuffer_, sizeof savedEditBuffer_);
  SetModified(false);
}

// Under the rack: the MIDI channel whose control changes bypass the map.
void CCorvaneVst::SetParamChannelX(int, float value, int, bool)
{
  if (!IsHostedByQuorumrack()) return;
  SetChannelX(GFNormalToIndex(value, 17, -1));
}

// ---------------------------------------------------------------------------
// Texts.

void CCorvaneVst::GetParamDisplay(int index, float value, char* text)
{
  if (!text || index < 0 || index >= kNumParams) return;
  const CzParamInfo& p = ParamInfo(index);
  char out[kCzParamTextSize] = {};
  const size_t n = sizeof out;
  const double x10 = static_cast<double>(value) * 10.0;
  switch (p.display) {
    case D::kEmpty: break;
    case D::kA: std::snprintf(out, n, "%5.2f", x10); break;
    case D::kB: {
      const double x = x10 - 5.0;
      if (x == 0.0)
        CopyText(out, n, " 0.00");
      else
        std::snprintf(out, n, x > 0.0 ? "+%5.2f" : "-%5.2f", std::fabs(x));
      break;
    }
    case D::kOnOff: CopyText(out, n, IsOn(value) ? "ON" : "OFF"); break;
    case D::kPan: {
      const double x = x10 - 5.0;
      if (x == 0.0)
        CopyText(out, n, "CENTER");
      else
        std::snprintf(out, n, x > 0.0 ? "R%3.2f" : "L%3.2f", std::fabs(x));
      break;
    }
    case D::kTranspose: {
      const int k = GFNormalToIndex(value, 49, -24);
      std::snprintf(out, n, k < 0 ? "-%02d" : "+%02d", k < 0 ? -k : k);
      break;
    }
    case D::kBaseNote: CopyText(out, n, kBaseNotes[GFNormalToIndex(value, 10, 0)]); break;
    case D::kTimes: std::snprintf(out, n, "%02d", GFNormalToIndex(1.0f - value, 16, 1)); break;
    case D::kExtSource: {
      const int k = GFNormalToIndex(value, 9, 0);
      if (k < 5) {
        CopyText(out, n, kExtSources[k]);
      } else {
        int c = cz::LoadByte(&bank_.global, offsetof(CzGlobalRecord, sources) + 4 * static_cast<size_t>(k - 5));
        if (c >= kCzAssignableControllers) c = kCzNoController;
        GetControllerShortName(c, out, static_cast<int>(n));
      }
      break;
    }
    case D::kTexts:
      CopyText(out, n, p.texts[p.kind == K::kSwitch ? (IsOn(value) ? 1 : 0) : GFNormalToIndex(value, p.steps, 0)]);
      break;
    case D::kKbdTrack: std::snprintf(out, n, "%4.1f", static_cast<double>(value) * 150.0); break;
    case D::kBendRange: std::snprintf(out, n, "%4.2f", static_cast<double>(value) * 12.0); break;
    case D::kTempo:
      std::snprintf(out, n, "%4.1f", static_cast<double>(Denormalize(value, GetMinTempo(), GetMaxTempo())));
      break;
    case D::kVoices: std::snprintf(out, n, "%02d", GFNormalToIndex(value, p.steps, p.offset)); break;
  }
  std::memcpy(text, out, std::strlen(out) + 1);
}

void CCorvaneVst::getParameterName(VstInt32 index, char* text)
{
  if (!text) return;
  text[0] = '\0';
  if (index < 0 || index >= kNumParams) return;
  const CzParamInfo& p = ParamInfo(index);
  const char* name = p.name;
  if (index == kParamFxSpeed && GFNormalToIndex(getParameter(kParamFxMode), 4, 0) == 3) name = "FX INTENSITY";
  if (p.hidden)
    CopyText(text + 1, kCzParamTextSize - 1, name);  // after the leading zero
  else
    CopyText(text, kCzParamTextSize, name);
}

void CCorvaneVst::getParameterLabel(VstInt32 index, char* text)
{
  if (!text) return;
  CopyText(text, kCzParamTextSize, index >= 0 && index < kNumParams ? ParamInfo(index).label : "---");
}

// ---------------------------------------------------------------------------
// Tempo-synced timing.

float CCorvaneVst::GetProgramTempo() { return Denormalize(getParameter(kParamTempo), GetMinTempo(), GetMaxTempo()); }
bool CCorvaneVst::IsMidiSync() { return IsOn(getParameter(kParamMidiSync)); }
bool CCorvaneVst::IsMgTempoSync() { return IsOn(getParameter(kParamMgTempoSync)); }
bool CCorvaneVst::IsMgKeySync() { return IsOn(getParameter(kParamMgKeySync)); }
bool CCorvaneVst::IsArpTempoSync() { return IsOn(getParameter(kParamArpTempoSync)); }
bool CCorvaneVst::IsArpKeySync() { return IsOn(getParameter(kParamArpKeySync)); }

void CCorvaneVst::UpdateMgTempo(float bpm)
{
  const int ticks = kBaseNoteTicks[GFNormalToIndex(getParameter(kParamMgBaseNote), 10, 0)];
  const int times = GFNormalToIndex(1.0f - getParameter(kParamMgTimes), 16, 1);
  const float rate = getSampleRate();
  mgPeriod_ = static_cast<float>(ticks) * (1.0f / 24.0f) * rate * (60.0f / bpm) * static_cast<float>(times);
  if (engine_ && mgPeriod_ > 0.0f) engine_->SetSyncedMgRate(1.0f / mgPeriod_);
}

void CCorvaneVst::UpdateArpTempo(float bpm)
{
  const int ticks = kBaseNoteTicks[GFNormalToIndex(getParameter(kParamArpBaseNote), 10, 0)];
  const int times = GFNormalToIndex(1.0f - getParameter(kParamArpTimes), 16, 1);
  arpStepLength_ = static_cast<float>(ticks) / bpm * getSampleRate() * static_cast<float>(times) * 2.5f;
}

void CCorvaneVst::AdvanceArpClock(int frames)
{
  // No step length before a tempo was ever applied: the clock waits.
  if (!IsArpTempoSync() || !(arpStepLength_ >= 1.0f) || !engine_) return;
  int offset = static_cast<int>(arpCountdown_);
  arpCountdown_ -= static_cast<float>(frames);
  while (arpCountdown_ < 0.0f) {
    engine_->QueueArpTick(offset);
    arpCountdown_ += arpStepLength_;
    offset += static_cast<int>(arpStepLength_);
  }
}

void CCorvaneVst::ArpKeySync(int deltaFrames)
{
  arpCountdown_ = static_cast<float>(deltaFrames);
  if (engine_) engine_->QueueArpTick(deltaFrames);
}

void CCorvaneVst::MgKeySync(int deltaFrames)
{
  if (engine_) engine_->QueueMgPhase(0.0f, deltaFrames);
}
