#include "tools/qrbankgen/QrFactoryBank.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "corvane/plugin/CorvaneVst.h"
#include "faderbank/FaderbankCurves.h"
#include "faderbank/FaderbankEffect.h"
#include "paramvalues/ParamValues.h"
#include "quorumrack/engine/QrHostError.h"
#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "quorumrack/engine/QrStateCapture.h"
#include "quorumrack/engine/QrTime.h"
#include "quorumrack/host/QrTaperProxy.h"
#include "quorumrack/siblings/QrSiblings.h"
#include "tools/corvanegen/CzFactoryBank.h"

namespace {

// ---------------------------------------------------------------------------
// The chain as the rack numbers it.

enum Position : int {
  kSynth1 = 0, kSynth1Fx1 = 1, kSynth1Fx2 = 2, kSynth2 = 3, kSynth2Fx1 = 4, kSynth2Fx2 = 5,
  kMasterFx1 = 6, kMasterFx2 = 7, kFaderbank1 = 8, kFaderbank2 = 9, kFaderbank3 = 10, kNotesieve = 11,
};
enum SynthKind : int { kRv70 = 1, kCorvane = 2 };

// Corvane's parameters the table may change.
struct NamedParam {
  const char* name;
  int index;
};
const NamedParam kCorvaneParams[] = {
    {"volume", 0},   {"tune", 1},     {"octave", 2},     {"cutoff", 7},     {"resonance", 8}, {"eg", 9},
    {"attack", 24},  {"decay", 25},   {"sustain", 26},   {"release", 27},   {"fx", 28},       {"fxspeed", 29},
    {"spread", 48},  {"transpose", 52}, {"analog", 54}, {"detune", 55},    {"width", 76},    {"vibrato", 77},
};
constexpr int kCzTune = 1, kCzOctave = 2, kCzFxMode = 28, kCzTranspose = 52;
// The RV-70 stand-in's.
const NamedParam kRv70Params[] = {{"volume", 0}, {"attack", 1}, {"release", 2}, {"tone", 3}};

// Faderbank parameters.
constexpr int kFb1Fader[2] = {1, 8}, kFb1Pan[2] = {2, 9}, kFb1Send1[2] = {5, 12}, kFb1Send2[2] = {6, 13};
constexpr int kFb2Fader = 1, kFb2Pan = 2, kFb2Send = 4;
constexpr int kFb3Fader = 1, kFb3Pan = 2, kFb3Master = 3;

// What the rack sets on the hosted plug-ins itself (and so finds in the states
// it captures): the controller channel of the synths and effects, the
// effects' position codes, the filter's output channels and synth kinds.
constexpr int kSynthChannelParam = 95, kFxChannelParam = 11, kFxPositionParam = 13;
constexpr float kChannelValue = 0.0625f;
constexpr int kSieveOut1 = 0, kSieveOut2 = 14, kSieveKind1 = 27, kSieveKind2 = 28;
constexpr int kSieveLow[2] = {1, 15}, kSieveHigh[2] = {2, 16};

constexpr size_t kCorvaneBankHeader = 160;

VstIntPtr QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

// ---------------------------------------------------------------------------
// The table.

struct PartEntry {
  int kind = 0;  // 0: not given
  std::string sound;
  double levelDb = 0.0;
  int pan = 0;  // -63 (hard left) .. 63 (hard right)
  bool hasSend1 = false, hasSend2 = false;
  double send1Db = 0.0, send2Db = 0.0;
  int lowKey = 0, highKey = 127;
  std::vector<std::pair<std::string, std::string>> tweaks;
};

struct Mix {
  double send1Db = -16.0, send2Db = -22.0;    // of each part, unless the part says
  double return1Db = -4.0, return2Db = -6.0;  // the master effects' returns
  int return1Pan = 0, return2Pan = 0;
  double return1SendDb = -99.0;               // from master effect 1 on to master effect 2
  double masterDb = 0.0;
  double tempo = 120.0;
  std::string author = "Daxo";
};

struct ProgramEntry {
  int line = 0;
  std::string name, category, comment;
  PartEntry part[2];
  Mix mix;
};

struct Failure {
  std::string text;
};

[[noreturn]] void Fail(int line, const std::string& what)
{
  throw Failure{"line " + std::to_string(line) + ": " + what};
}

double Number(const std::string& t, int line)
{
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || *end || !std::isfinite(v)) Fail(line, "not a number: " + t);
  return v;
}

// "off" is silence; otherwise dB.
double Level(const std::string& t, int line) { return t == "off" ? -99.0 : Number(t, line); }

// "C", "L24", "R63".
int Pan(const std::string& t, int line)
{
  if (t == "C") return 0;
  if (t.size() >= 2 && (t[0] == 'L' || t[0] == 'R')) {
    const double n = Number(t.substr(1), line);
    if (n >= 1 && n <= 63 && n == std::floor(n)) return t[0] == 'L' ? -static_cast<int>(n) : static_cast<int>(n);
  }
  Fail(line, "not a pan (C, L1..L63, R1..R63): " + t);
}

// Note names with C4 = key 60: "C4", "F#2", "B3"; or the key number.
int Key(const std::string& t, int line)
{
  static const char* const kNames = "C D EF G A B";
  if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) {
    const double k = Number(t, line);
    if (k >= 0 && k <= 127 && k == std::floor(k)) return static_cast<int>(k);
    Fail(line, "not a key: " + t);
  }
  const char* at = t.empty() ? nullptr : std::strchr(kNames, t[0]);
  if (!at || t[0] == ' ') Fail(line, "not a note: " + t);
  int pc = static_cast<int>(at - kNames);
  size_t i = 1;
  if (i < t.size() && t[i] == '#') {
    ++pc;
    ++i;
  }
  const double octave = Number(t.substr(i), line);
  const int key = 12 * (static_cast<int>(octave) + 1) + pc;
  if (key < 0 || key > 127) Fail(line, "outside the keyboard: " + t);
  return key;
}

std::vector<std::string> Words(const std::string& text, int line)
{
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
    } else if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) Fail(line, "a quote is not closed");
      words.push_back(text.substr(i, close + 1 - i));
      i = close + 1;
    } else {
      size_t j = i;
      while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
      words.push_back(text.substr(i, j - i));
      i = j;
    }
  }
  return words;
}

bool Quoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }
std::string Unquote(const std::string& w) { return Quoted(w) ? w.substr(1, w.size() - 2) : w; }

// "s1 SOUND LEVEL PAN [key=value ...]"
PartEntry ParsePart(const std::vector<std::string>& w, int line)
{
  if (w.size() < 4) Fail(line, "a part needs a sound, a level and a pan");
  PartEntry p;
  if (w[1] == "rv70") {
    p.kind = kRv70;
  } else if (Quoted(w[1])) {
    p.kind = kCorvane;
    p.sound = Unquote(w[1]);
  } else {
    Fail(line, "a sound is a Corvane program name in quotes or rv70: " + w[1]);
  }
  p.levelDb = Level(w[2], line);
  p.pan = Pan(w[3], line);
  for (size_t i = 4; i < w.size(); ++i) {
    const size_t eq = w[i].find('=');
    if (eq == std::string::npos) Fail(line, "not key=value: " + w[i]);
    const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
    if (key == "send1") {
      p.hasSend1 = true;
      p.send1Db = Level(value, line);
    } else if (key == "send2") {
      p.hasSend2 = true;
      p.send2Db = Level(value, line);
    } else if (key == "keys") {
      const size_t dash = value.find('-');
      if (dash == std::string::npos) Fail(line, "keys are LOW-HIGH: " + value);
      const std::string low = value.substr(0, dash), high = value.substr(dash + 1);
      p.lowKey = low.empty() ? 0 : Key(low, line);
      p.highKey = high.empty() ? 127 : Key(high, line);
      if (p.lowKey > p.highKey) Fail(line, "an empty key zone: " + value);
    } else {
      p.tweaks.emplace_back(key, value);
    }
  }
  return p;
}

void ParseMixLine(Mix& m, const std::vector<std::string>& w, int line)
{
  const std::string& key = w[0];
  auto need = [&](size_t n) {
    if (w.size() != n + 1) Fail(line, key + " takes " + std::to_string(n) + " values");
  };
  if (key == "sends") {
    need(2);
    m.send1Db = Level(w[1], line);
    m.send2Db = Level(w[2], line);
  } else if (key == "returns") {
    if (w.size() != 3 && w.size() != 5) Fail(line, "returns: FX1 FX2 [PAN1 PAN2]");
    m.return1Db = Level(w[1], line);
    m.return2Db = Level(w[2], line);
    if (w.size() == 5) {
      m.return1Pan = Pan(w[3], line);
      m.return2Pan = Pan(w[4], line);
    }
  } else if (key == "chain") {
    need(1);
    m.return1SendDb = Level(w[1], line);
  } else if (key == "master") {
    need(1);
    m.masterDb = Level(w[1], line);
  } else if (key == "tempo") {
    need(1);
    m.tempo = Number(w[1], line);
    if (m.tempo < 20.0 || m.tempo > 300.0) Fail(line, "a tempo of 20 to 300 BPM");
  } else if (key == "author") {
    if (w.size() < 2) Fail(line, "author needs a name");
    m.author.clear();
    for (size_t i = 1; i < w.size(); ++i) m.author += (i > 1 ? " " : "") + Unquote(w[i]);
  } else {
    Fail(line, "unknown field: " + key);
  }
}

std::vector<ProgramEntry> ReadTable(const std::string& path)
{
  std::ifstream in(path);
  if (!in) throw Failure{"cannot read " + path};
  std::vector<ProgramEntry> programs;
  Mix defaults;
  enum { kNone, kDefaults, kProgram } block = kNone;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // A comment starts with '#' at the start of a line or after a blank (a
    // sharp inside a note name is not one).
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
        text.erase(i);
        break;
      }
    const std::vector<std::string> w = Words(text, line);
    if (w.empty()) continue;
    if (w[0] == "defaults") {
      block = kDefaults;
    } else if (w[0] == "program") {
      if (w.size() != 3 || !Quoted(w[1])) Fail(line, "program \"NAME\" CATEGORY");
      ProgramEntry p;
      p.line = line;
      p.name = Unquote(w[1]);
      p.category = w[2];
      p.mix = defaults;
      programs.push_back(p);
      block = kProgram;
    } else if (block == kProgram && (w[0] == "s1" || w[0] == "s2")) {
      PartEntry& part = programs.back().part[w[0] == "s1" ? 0 : 1];
      if (part.kind != 0) Fail(line, w[0] + " given twice");
      part = ParsePart(w, line);
    } else if (block == kProgram && w[0] == "comment") {
      const size_t at = text.find("comment") + 7;
      programs.back().comment = text.substr(text.find_first_not_of(" \t", at));
    } else if (block == kDefaults) {
      ParseMixLine(defaults, w, line);
    } else if (block == kProgram) {
      ParseMixLine(programs.back().mix, w, line);
    } else {
      Fail(line, "a field outside a block: " + w[0]);
    }
  }
  return programs;
}

// ---------------------------------------------------------------------------
// Levels and pans as the mixer modules take them.

// The fader point nearest to a level in dB (point 0 is silence).
int FaderPoint(double db)
{
  if (db <= -99.0) return 0;
  int best = 1;
  for (int p = 1; p < kFaderbankCurvePoints; ++p)
    if (std::fabs(FaderbankFaderPointDb(p) - db) < std::fabs(FaderbankFaderPointDb(best) - db)) best = p;
  return best;
}

int SendPoint(double db)
{
  if (db <= -99.0) return 0;
  int best = 1;
  for (int p = 1; p < kFaderbankCurvePoints; ++p)
    if (std::fabs(FaderbankSendPointDb(p) - db) < std::fabs(FaderbankSendPointDb(best) - db)) best = p;
  return best;
}

// A fader as the rack sees it through its fader curve.
float FaderValue(double db) { return TaperProxy::Inverse(static_cast<float>(FaderPoint(db)) / 127.0f); }
float SendValue(double db) { return static_cast<float>(SendPoint(db)) / 127.0f; }
// Pan position -63..63 as the value whose index the modules take: the
// middle of the index's step.
float PanValue(int pan) { return (static_cast<float>(pan + 63) + 0.5f) / 127.0f; }

std::string Display(AEffect* e, int index)
{
  char text[256] = {};
  e->dispatcher(e, effGetParamDisplay, index, 0, text, 0.0f);
  text[sizeof text - 1] = '\0';
  return text;
}

// ---------------------------------------------------------------------------
// The plug-ins, in-process, as the rack hosts them.

class Closer {
 public:
  explicit Closer(AEffect* e) : e_(e) {}
  ~Closer()
  {
    if (e_) e_->dispatcher(e_, effClose, 0, 0, nullptr, 0.0f);
  }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  AEffect* get() const { return e_; }

 private:
  AEffect* e_;
};

struct Control {
  int position, parameter;
  const char* name;
};

class Builder {
 public:
  Builder()
      : corvane_(new CCorvaneVst(QuietHost)),
        corvaneEffect_(corvane_->getAeffect()),
        corvaneHold_(corvaneEffect_),
        rv70_(QrSiblingRv70(QuietHost)),
        nrbq_(QrSiblingNrbq(QuietHost)),
        sieve_(QrSiblingNotesieve(QuietHost)),
        fb1_(TaperProxy::Create(FaderbankEffect::Create(QuietHost, FaderbankModel::kFaderbank1))),
        fb2_(TaperProxy::Create(FaderbankEffect::Create(QuietHost, FaderbankModel::kFaderbank2))),
        fb3_(TaperProxy::Create(FaderbankEffect::Create(QuietHost, FaderbankModel::kFaderbank3)))
  {
    if (!rv70_.get() || !nrbq_.get() || !sieve_.get() || !fb1_.get() || !fb2_.get() || !fb3_.get())
      throw Failure{"a hosted plug-in could not be made"};
    std::vector<uint8_t> bank;
    std::string why;
    if (!CzBuildFactoryBank(&bank, &why)) throw Failure{"Corvane's factory bank: " + why};
    if (bank.size() <= kCorvaneBankHeader ||
        corvane_->setChunk(bank.data() + kCorvaneBankHeader, static_cast<VstInt32>(bank.size() - kCorvaneBankHeader),
                           false) != 1)
      throw Failure{"Corvane refused its factory bank"};
    for (int i = 0; i < kCzNumPrograms; ++i) {
      char name[32] = {};
      corvane_->GetProgramNameAt(i, name, sizeof name, false);
      corvaneSounds_[name] = i;
    }
  }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  PerformanceProgram Build(const ProgramEntry& entry)
  {
    const int line = entry.line;
    PerformanceProgram p;
    p.Init();
    if (entry.name.empty() || entry.name.size() > kQrHostProgramNameLength)
      Fail(line, "a name of 1 to " + std::to_string(kQrHostProgramNameLength) + " characters");
    p.SetName(entry.name.c_str());
    p.SetText(1, entry.category);
    p.SetText(2, entry.mix.author);
    p.SetText(3, entry.comment.empty() ? Describe(entry) : entry.comment);
    p.header.tempo = static_cast<float>(entry.mix.tempo);
    QrCalendarTime t;
    t.year = 2004, t.month = 3, t.day = 1, t.hour = 9;
    uint64_t stamp = 0;
    QrFileTimeFromCalendar(t, &stamp);
    p.SetTimeStamp(stamp);
    for (uint8_t& r : p.header.reservedControllers) r = 255;
    p.header.assign.Clear();

    std::vector<Control> controls;
    float values[kQrHostParamCount] = {};
    int kinds[2] = {};
    for (int part = 0; part < 2; ++part) {
      const PartEntry& ps = entry.part[part];
      if (ps.kind == 0) Fail(line, std::string("no s") + char('1' + part));
      kinds[part] = ps.kind;
      const int position = part == 0 ? kSynth1 : kSynth2;
      AEffect* synth = ps.kind == kCorvane ? SetUpCorvane(ps, line) : SetUpRv70(ps, line);
      CaptureState(p.states[position], synth);
      // The part's encoders, read from the synth as it was captured.
      const char* prefix = part == 0 ? "S1 " : "S2 ";
      static const struct {
        int index;
        const char* name;
      } kCorvaneEncoders[] = {{7, "Cutoff"}, {8, "Reso"}, {9, "EG Int"}, {27, "Release"}},
        kRv70Encoders[] = {{3, "Tone"}, {1, "Attack"}, {2, "Release"}, {0, "Volume"}};
      for (int k = 0; k < 4; ++k) {
        const auto& enc = ps.kind == kCorvane ? kCorvaneEncoders[k] : kRv70Encoders[k];
        const int host = part * 4 + k;
        values[host] = synth->getParameter(synth, enc.index);
        SetControl(p, host, position, enc.index, std::string(prefix) + enc.name);
      }
      // Its inserts: the effects as the rack positions them.
      for (int fx = 0; fx < 2; ++fx)
        CaptureEffect(p.states[position + 1 + fx], static_cast<float>(2 * ps.kind + fx) * 0.2f);
    }
    CaptureEffect(p.states[kMasterFx1], 0.0f);
    CaptureEffect(p.states[kMasterFx2], 0.2f);

    // The mixers.
    AEffect* fb1 = fb1_.get();
    for (int part = 0; part < 2; ++part) {
      const PartEntry& ps = entry.part[part];
      const int base = part * 7;
      fb1->setParameter(fb1, base + 0, 1.0f);  // not muted
      SetFader(fb1, kFb1Fader[part], ps.levelDb, line);
      fb1->setParameter(fb1, kFb1Pan[part], PanValue(ps.pan));
      fb1->setParameter(fb1, base + 3, 1.0f);  // both sends after the fader
      fb1->setParameter(fb1, base + 4, 1.0f);
      fb1->setParameter(fb1, kFb1Send1[part], SendValue(ps.hasSend1 ? ps.send1Db : entry.mix.send1Db));
      fb1->setParameter(fb1, kFb1Send2[part], SendValue(ps.hasSend2 ? ps.send2Db : entry.mix.send2Db));
    }
    CaptureState(p.states[kFaderbank1], fb1);
    AEffect* fb2 = fb2_.get();
    fb2->setParameter(fb2, 0, 1.0f);
    SetFader(fb2, kFb2Fader, entry.mix.return1Db, line);
    fb2->setParameter(fb2, kFb2Pan, PanValue(entry.mix.return1Pan));
    fb2->setParameter(fb2, 3, 1.0f);
    fb2->setParameter(fb2, kFb2Send, SendValue(entry.mix.return1SendDb));
    CaptureState(p.states[kFaderbank2], fb2);
    AEffect* fb3 = fb3_.get();
    fb3->setParameter(fb3, 0, 1.0f);
    SetFader(fb3, kFb3Fader, entry.mix.return2Db, line);
    fb3->setParameter(fb3, kFb3Pan, PanValue(entry.mix.return2Pan));
    SetFader(fb3, kFb3Master, entry.mix.masterDb, line);
    CaptureState(p.states[kFaderbank3], fb3);

    // The sliders: both parts' levels, pans and first sends, the first
    // master effect's return and the master level.
    const Control sliders[8] = {{kFaderbank1, kFb1Fader[0], "S1 Level"},  {kFaderbank1, kFb1Fader[1], "S2 Level"},
                                {kFaderbank1, kFb1Pan[0], "S1 Pan"},      {kFaderbank1, kFb1Pan[1], "S2 Pan"},
                                {kFaderbank1, kFb1Send1[0], "S1 Send1"},  {kFaderbank1, kFb1Send1[1], "S2 Send1"},
                                {kFaderbank2, kFb2Fader, "FX1 Return"},   {kFaderbank3, kFb3Master, "Master"}};
    for (int k = 0; k < 8; ++k) {
      const PluginStateBlob& s = p.states[sliders[k].position];
      values[8 + k] = s.Parameter(sliders[k].parameter);
      SetControl(p, 8 + k, sliders[k].position, sliders[k].parameter, sliders[k].name);
    }
    for (int i = 0; i < kQrHostParamCount; ++i) p.header.values[i] = values[i];

    // The MIDI filter: the rack's channels and synth kinds, the key zones.
    AEffect* sieve = sieve_.get();
    sieve->dispatcher(sieve, effSetChunk, 1, 0, nullptr, 0.0f);  // the defaults
    sieve->setParameter(sieve, kSieveOut1, 0.125f);
    sieve->setParameter(sieve, kSieveOut2, 0.1875f);
    sieve->setParameter(sieve, kSieveKind1, static_cast<float>(kinds[0]) * 0.5f);
    sieve->setParameter(sieve, kSieveKind2, static_cast<float>(kinds[1]) * 0.5f);
    for (int part = 0; part < 2; ++part) {
      sieve->setParameter(sieve, kSieveLow[part], static_cast<float>(entry.part[part].lowKey) / 127.0f);
      sieve->setParameter(sieve, kSieveHigh[part], static_cast<float>(entry.part[part].highKey) / 127.0f);
      if (Display(sieve, kSieveLow[part]) != std::to_string(entry.part[part].lowKey) ||
          Display(sieve, kSieveHigh[part]) != std::to_string(entry.part[part].highKey))
        Fail(line, "the filter did not take the key zone");
    }
    CaptureState(p.states[kNotesieve], sieve);
    return p;
  }

 private:
  static void SetControl(PerformanceProgram& p, int host, int position, int parameter, const std::string& name)
  {
    p.header.assign.Assign(host, ParamAssign{static_cast<uint8_t>(position), static_cast<uint8_t>(parameter)});
    std::memset(p.header.controlNames[host], 0, kQrControlNameSize);
    std::memcpy(p.header.controlNames[host], name.data(), std::min<size_t>(name.size(), kQrControlNameSize - 1));
  }

  static std::string Describe(const ProgramEntry& entry)
  {
    auto sound = [](const PartEntry& ps) { return ps.kind == kCorvane ? ps.sound : std::string("RV-70"); };
    const bool split = entry.part[0].lowKey != 0 || entry.part[0].highKey != 127 || entry.part[1].lowKey != 0 ||
                       entry.part[1].highKey != 127;
    return sound(entry.part[0]) + (split ? " / " : " + ") + sound(entry.part[1]);
  }

  // A fader at the level the table asks, checked against what the module shows.
  static void SetFader(AEffect* fb, int index, double db, int line)
  {
    fb->setParameter(fb, index, FaderValue(db));
    if (db <= -99.0) return;
    // The module's own text ("- 6.1": a sign, then the number right-aligned).
    const std::string shownText = Display(TaperProxy::ModuleOf(fb), index);
    std::string digits = shownText;
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    const double shown = std::strtod(digits.c_str(), nullptr);
    if (std::fabs(shown - FaderbankFaderPointDb(FaderPoint(db))) > 0.051 || std::fabs(shown - db) > 0.26)
      Fail(line, "a fader does not reach " + std::to_string(db) + " dB (it shows \"" + shownText + "\")");
  }

  void CaptureEffect(PluginStateBlob& blob, float positionCode)
  {
    AEffect* e = nrbq_.get();
    e->dispatcher(e, effSetChunk, 1, 0, nullptr, 0.0f);
    e->setParameter(e, kFxChannelParam, kChannelValue);
    e->setParameter(e, kFxPositionParam, positionCode);
    CaptureState(blob, e);
  }

  AEffect* SetUpCorvane(const PartEntry& ps, int line)
  {
    const auto found = corvaneSounds_.find(ps.sound);
    if (found == corvaneSounds_.end()) Fail(line, "Corvane has no program \"" + ps.sound + "\"");
    {
      CVruSemaphoreLock hold(corvane_->GetLock());
      corvane_->ReloadProgram(found->second, 0);
      for (const auto& [key, text] : ps.tweaks) {
        int index = -1;
        for (const NamedParam& n : kCorvaneParams)
          if (key == n.name) index = n.index;
        if (index < 0) Fail(line, "Corvane has no setting " + key);
        const float v = CorvaneValue(index, text, line);
        corvane_->SetParam(index, v, 0, true);
        if (corvane_->getParameter(index) != v) Fail(line, "Corvane did not take " + key + "=" + text);
      }
    }
    return corvaneEffect_;
  }

  static float CorvaneValue(int index, const std::string& text, int line)
  {
    if (index == kCzOctave) {
      if (text == "16'") return GFStepToNormal(0, 3, 0);
      if (text == "8'") return GFStepToNormal(1, 3, 0);
      if (text == "4'") return GFStepToNormal(2, 3, 0);
      Fail(line, "octave is 16', 8' or 4'");
    }
    if (index == kCzFxMode) {
      static const char* const kModes[] = {"off", "chorus", "phase", "ensemble"};
      for (int k = 0; k < 4; ++k)
        if (text == kModes[k]) return GFStepToNormal(k, 4, 0);
      Fail(line, "fx is off, chorus, phase or ensemble");
    }
    if (index == kCzTranspose) {
      const double n = Number(text, line);
      if (n < -24 || n > 24 || n != std::floor(n)) Fail(line, "transpose is -24..24 semitones");
      return GFStepToNormal(static_cast<int>(n), 49, -24);
    }
    if (index == kCzTune) {  // semitones, -1..+1
      const double n = Number(text, line);
      if (n < -1.0 || n > 1.0) Fail(line, "tune is -1..1 semitone");
      return static_cast<float>(0.5 + n / 2.0);
    }
    const double v = Number(text, line);
    if (v < 0.0 || v > 1.0) Fail(line, "a setting of 0..1");
    return static_cast<float>(v);
  }

  AEffect* SetUpRv70(const PartEntry& ps, int line)
  {
    AEffect* e = rv70_.get();
    e->dispatcher(e, effSetChunk, 1, 0, nullptr, 0.0f);  // the defaults
    e->setParameter(e, kSynthChannelParam, kChannelValue);
    for (const auto& [key, text] : ps.tweaks) {
      int index = -1;
      for (const NamedParam& n : kRv70Params)
        if (key == n.name) index = n.index;
      if (index < 0) Fail(line, "RV-70 has no setting " + key);
      const double v = Number(text, line);
      if (v < 0.0 || v > 1.0) Fail(line, "a setting of 0..1");
      e->setParameter(e, index, static_cast<float>(v));
    }
    return e;
  }

  CCorvaneVst* corvane_;  // closing its record deletes it
  AEffect* corvaneEffect_;
  Closer corvaneHold_;
  Closer rv70_, nrbq_, sieve_, fb1_, fb2_, fb3_;
  std::map<std::string, int> corvaneSounds_;
};

// The engine side of the store while the generator writes: nothing to
// capture or apply; the bank follows the host's tempo, so the arpeggios
// and tempo-synced sounds run with the song.
class WriterHost final : public ProgramStoreHost {
 public:
  void CapturePluginStates() override {}
  void ApplyProgram(bool) override {}
  bool FollowsHostTempo() override { return true; }
  void SetFollowHostTempo(bool) override {}
};

std::vector<uint8_t> Save(ProgramStore& store)
{
  PlatRef<MemoryStream> stream = PlatRef<MemoryStream>::Adopt(MemoryStream::New());
  if (!stream || PlatFailed(store.SavePreset(-1, stream.Get()))) throw Failure{"the rack's writer failed"};
  uint8_t* data = nullptr;
  size_t size = 0;
  stream->GetBuffer(&data, &size);
  return std::vector<uint8_t>(data, data + size);
}

}  // namespace

bool QrBuildFactoryBank(const std::string& tablePath, std::vector<uint8_t>* file, std::string* why)
{
  try {
    const std::vector<ProgramEntry> entries = ReadTable(tablePath);
    if (entries.size() != static_cast<size_t>(kQrProgramCount))
      throw Failure{"the table holds " + std::to_string(entries.size()) + " programs, not " +
                    std::to_string(kQrProgramCount)};
    std::set<std::string> names;
    for (const ProgramEntry& s : entries)
      if (!names.insert(s.name).second) Fail(s.line, "the name \"" + s.name + "\" twice");

    WriterHost host;
    auto store = std::make_unique<ProgramStore>(&host);
    {
      Builder builder;
      for (int i = 0; i < kQrProgramCount; ++i) store->Bank().programs[i] = builder.Build(entries[i]);
    }
    PerformanceBank& bank = store->Bank();
    bank.EditBuffer() = bank.programs[0];
    bank.header.channels = kQrDefaultChannels;
    store->SetCurrentProgram(0);
    const std::vector<uint8_t> bytes = Save(*store);

    // Read back by the rack's own reader before anything is written.
    auto check = std::make_unique<ProgramStore>(&host);
    PlatRef<PlatStream> in;
    if (PlatFailed(CreateMemoryStream(bytes.data(), bytes.size(), MemoryStream::kReadOnly, in.Out())) ||
        PlatFailed(check->LoadPreset(-1, false, false, in.Get())))
      throw Failure{"the rack does not read the bank back: " + check->ErrorText()};
    if (!(check->Bank() == store->Bank())) throw Failure{"the bank read back differs from the one written"};
    if (Save(*check) != bytes) throw Failure{"the bank read back is not written the same"};
    *file = bytes;
    return true;
  } catch (const Failure& f) {
    if (why) *why = f.text;
  } catch (const HostError& e) {
    if (why) *why = std::string("the rack's stream format: ") + e.what();
  } catch (const std::exception& e) {
    if (why) *why = e.what();
  }
  return false;
}
