// Note handling: held keys, the eight parts, voice modes, damper and Sustain,
// delayed notes, voice allocation with stealing, and the 32-sample start delay.
#include <cmath>

#include "paramvalues/ParamValues.h"
#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFVoiceTables.h"

namespace {
constexpr int kPoly = 1;
constexpr int kLegato = 3;
constexpr int kLegatoLimit = 1152;
}  // namespace

// ---------------------------------------------------------------------------
// Fixed 32-node lists in arrival order.

void CGFVoiceEngine::List::Init()
{
  activeHead = activeTail = -1;
  count = 0;
  for (int i = 0; i < kListSize; ++i) node[i].next = i + 1 < kListSize ? i + 1 : -1;
  freeHead = 0;
  freeTail = kListSize - 1;
}

int CGFVoiceEngine::List::Take()
{
  if (freeHead < 0) return -1;
  const int i = freeHead;
  freeHead = node[i].next;
  if (freeHead < 0) freeTail = -1;
  node[i].next = -1;
  if (activeTail >= 0) node[activeTail].next = i;
  else activeHead = i;
  activeTail = i;
  ++count;
  return i;
}

void CGFVoiceEngine::List::Free(int i)
{
  int prev = -1;
  for (int n = activeHead; n >= 0; prev = n, n = node[n].next) {
    if (n != i) continue;
    if (prev >= 0) node[prev].next = node[n].next;
    else activeHead = node[n].next;
    if (activeTail == n) activeTail = prev;
    node[n].next = -1;
    if (freeTail >= 0) node[freeTail].next = n;
    else freeHead = n;
    freeTail = n;
    --count;
    return;
  }
}

void CGFVoiceEngine::List::MoveHeadToTail()
{
  const int i = activeHead;
  if (i < 0 || activeHead == activeTail) return;
  activeHead = node[i].next;
  node[i].next = -1;
  node[activeTail].next = i;
  activeTail = i;
}

bool CGFVoiceEngine::List::InFree(int i) const
{
  for (int n = freeHead; n >= 0; n = node[n].next)
    if (n == i) return true;
  return false;
}

bool CGFVoiceEngine::RecordActive(int voice) const { return !records_.InFree(voice); }

void CGFVoiceEngine::InitLists()
{
  held_.Init();
  records_.Init();
  delayed_.Init();
  pending_.Init();
  heldLast_ = -1;
  heldLowest_ = 128;
  heldHighest_ = -1;
  for (int i = 0; i < kListSize; ++i) {
    rec_[i] = VoiceRecord{};
    rec_[i].index = i;
  }
}

// ---------------------------------------------------------------------------
// Tables and small rules.

int CGFVoiceEngine::VelocityCurve(int v) { return GFTables().velCurve[GFClamp(v, 0, 127)]; }

int CGFVoiceEngine::Cents(int v)
{
  if (v <= -99) return -128;
  const int m = v < 0 ? -v : v;
  int c = static_cast<int>(std::floor(m * 128.0 / 99.0 + 0.5));
  if (c > 127) c = 127;
  return v < 0 ? -c : c;
}

int CGFVoiceEngine::NextNoise()
{
  const uint32_t v = noise_;
  const uint32_t fb = ((v >> 3) ^ (v >> 11) ^ (v >> 14) ^ (v >> 15)) & 1u;
  noise_ = ((v << 1) | fb) & 0xFFFFu;
  return static_cast<int>(noise_);
}

int CGFVoiceEngine::ScaleOffset(const GFPart& part, int key)
{
  const int scale = GFClamp(part.scale, 0, 15);
  const int root = part.rootKey % 12;
  const int degree = (((key - root + 12) % 12) + 12) % 12;
  switch (scale) {
    case 0: return 0;
    case 1: return (NextNoise() >> 8) & 7;
    case 2: return kGFPureMajor[degree];
    case 3: return kGFPureMinor[degree];
    default: {
      const int v = userScales_[scale - 4][((key % 12) + 12) % 12];
      const int c = static_cast<int>(std::floor(v * 128.0 / 99.0 + 0.5));
      return c > 127 ? 127 : c;
    }
  }
}

void CGFVoiceEngine::KeySource(uint32_t time)
{
  FxSource(kGFFxSrcKey, GFStepToNormal(GFClamp((heldHighest_ - 36) * 2, 0, 127), 128, 0), time);
}

// ---------------------------------------------------------------------------
// Held keys.

void CGFVoiceEngine::RecomputeHeldSummaries()
{
  heldLast_ = -1;
  heldLowest_ = 128;
  heldHighest_ = -1;
  for (int n = held_.activeHead; n >= 0; n = held_.node[n].next) {
    const int k = heldData_[n].key;
    heldLast_ = k;
    if (k < heldLowest_) heldLowest_ = k;
    if (k > heldHighest_) heldHighest_ = k;
  }
}

void CGFVoiceEngine::UpdateHeldKeys(int key, int velocity)
{
  if (velocity > 0) {
    if (key > heldHighest_) heldHighest_ = key;
    if (key < heldLowest_) heldLowest_ = key;
    heldLast_ = key;
    int n = held_.Take();
    if (n < 0) {
      held_.MoveHeadToTail();
      n = held_.activeTail;
    }
    heldData_[n] = HeldKey{key, velocity, 0};
    return;
  }
  for (int n = held_.activeHead; n >= 0;) {
    const int next = held_.node[n].next;
    if (heldData_[n].key == key) {
      if (ch_.damper) heldData_[n].sustained = 1;
      else held_.Free(n);
    }
    n = next;
  }
  RecomputeHeldSummaries();
}

void CGFVoiceEngine::DropSustainedKeys()
{
  for (int n = held_.activeHead; n >= 0;) {
    const int next = held_.node[n].next;
    if (heldData_[n].sustained) held_.Free(n);
    n = next;
  }
  RecomputeHeldSummaries();
}

bool CGFVoiceEngine::FindHeldKey(int priority, int keyLow, int keyHigh, int velLow, int velHigh, int* key,
                                 int* velocity) const
{
  int best = -1;
  if (priority >= 0 && priority <= 2) {
    for (int n = held_.activeHead; n >= 0; n = held_.node[n].next) {
      const HeldKey& h = heldData_[n];
      if (h.sustained || h.key < keyLow || h.key > keyHigh || h.velocity < velLow || h.velocity > velHigh) continue;
      if (best < 0 || priority == 2 || (priority == 0 && h.key < heldData_[best].key) ||
          (priority == 1 && h.key > heldData_[best].key))
        best = n;
    }
  }
  *key = best >= 0 ? heldData_[best].key : -1;
  *velocity = best >= 0 ? heldData_[best].velocity : -1;
  return best >= 0;
}

// ---------------------------------------------------------------------------
// Note-on and note-off over the parts.

void CGFVoiceEngine::NoteOn(int key, int velocity, uint32_t time)
{
  UpdateHeldKeys(key, velocity);
  KeySource(time);
  FxSource(kGFFxSrcVelocity, GFStepToNormal(VelocityCurve(velocity), 128, 0), time);
  FxSource(kGFFxSrcKeyDown, 1.0f, time);
  for (int p = 0; p < kGFPartCount; ++p) {
    const GFPart* part = Part(p);
    if (!part || part->patchNum < 0 || part->patchNum > 34) continue;
    if (((partMute_ >> p) & 1) && !auditionActive_) continue;
    if (key < part->keyLow || key > part->keyHi || velocity < part->velLow || velocity > part->velHi) continue;
    const int transposed = key + part->transpose;
    if (transposed < 0 || transposed > 127) continue;
    if (GFPartDelay(*part) != 0) AddDelayedNote(p, key, velocity);
    else if (GFPartVoiceMode(*part) == kPoly) StartNote(p, key, velocity, 0);
    else StartMonoNote(p, key, velocity, 0);
  }
}

void CGFVoiceEngine::NoteOff(int key, uint32_t time)
{
  UpdateHeldKeys(key, 0);
  ReleaseDelayedNote(key);
  if (held_.count == 0) FxSource(kGFFxSrcKeyDown, 0.0f, time);
  else KeySource(time);
  for (int p = 0; p < kGFPartCount; ++p) {
    const GFPart* part = Part(p);
    if (!part) continue;
    const int mode = GFPartVoiceMode(*part);
    if (mode == kPoly) {
      ReleaseKey(p, key);
      continue;
    }
    int k, v;
    if (!FindHeldKey(GFPartKeyPriority(*part), part->keyLow, part->keyHi, part->velLow, part->velHi, &k, &v)) {
      ReleaseKey(p, -1);
      continue;
    }
    bool retrig = mode != kLegato;
    if (mode == kLegato) {
      for (int i = 0; i < kVoiceCount && !retrig; ++i) {
        GFVoice& voice = V(i);
        if (!VoiceActive(i) || voice.partIndex != p) continue;
        const int off = LegatoOffset(voice, k);
        if (off > kLegatoLimit) {
          retrig = true;
          break;
        }
        voice.legato = off;
        voice.src[1] = 2 * k - 128;
        rec_[i].key = k;
      }
    }
    if (retrig && KillPartNotes(p, key) > 0) StartNote(p, k, v, 0);
  }
}

int CGFVoiceEngine::LegatoOffset(const GFVoice& v, int key)
{
  if (!v.part) return 0;
  const int s = ScaleOffset(*v.part, key);
  const int raw = ((v.part->transpose + transpose_ + key - 60) * 128 + s) * 2;
  const int scaled = static_cast<int>((static_cast<int64_t>(raw) * v.slopeFactor) >> 16);
  return scaled - v.kbdPitch;
}

void CGFVoiceEngine::StartMonoNote(int part, int key, int velocity, int sustained)
{
  int first = -1;
  for (int n = records_.activeHead; n >= 0; n = records_.node[n].next)
    if (rec_[n].part == part) {
      first = n;
      break;
    }
  if (first < 0) {
    KillPartNotes(part, -1);
    StartNote(part, key, velocity, sustained);
    return;
  }
  const GFPart* pr = Part(part);
  if (!pr) return;
  const int priority = GFPartKeyPriority(*pr);
  if (priority == 0 && key > rec_[first].key) return;
  if (priority == 1 && key < rec_[first].key) return;
  if (GFPartVoiceMode(*pr) == kLegato) {
    for (int i = 0; i < kVoiceCount; ++i) {
      GFVoice& voice = V(i);
      if (!VoiceActive(i) || voice.partIndex != part) continue;
      const int off = LegatoOffset(voice, key);
      if (off > kLegatoLimit) {
        KillPartNotes(part, -1);
        StartNote(part, key, velocity, sustained);
        return;
      }
      voice.legato = off;
      voice.src[1] = 2 * key - 128;
      voice.src[2] = velocity;
      voice.src[3] = VelocityCurve(velocity);
      rec_[i].key = key;
    }
    return;
  }
  KillPartNotes(part, -1);
  StartNote(part, key, velocity, sustained);
}

// ---------------------------------------------------------------------------
// Starting notes and allocating voices.

void CGFVoiceEngine::StartNote(int part, int key, int velocity, int sustained)
{
  const GFPatch* patch = host_ ? host_->PartPatch(part) : nullptr;
  const GFPart* pr = Part(part);
  if (!patch || !pr || pr->patchNum < 0) return;
  const int count = GFPatchOscCount(*patch);
  static const int kOscs[3][4] = {{0, -1, -1, -1}, {0, 2, -1, -1}, {0, 1, 2, 3}};
  const int* oscs = kOscs[count == 1 ? 0 : count == 2 ? 1 : 2];
  int idx[4];
  for (int k = 0; k < count; ++k) idx[k] = AllocateVoice();
  for (int a = 1; a < count; ++a)
    for (int b = a; b > 0 && idx[b - 1] > idx[b]; --b) {
      const int t = idx[b];
      idx[b] = idx[b - 1];
      idx[b - 1] = t;
    }
  for (int k = 0; k < count; ++k) {
    VoiceRecord& r = rec_[idx[k]];
    const int osc = oscs[k];
    r.source = 0;
    r.part = part;
    r.oscCount = count;
    r.osc = osc;
    r.key = key;
    r.velocity = velocity;
    r.curved = VelocityCurve(velocity);
    r.sustained = sustained;
    r.waveBank = GFOscBank(*patch, osc);
    r.waveNumber = GFOscWaveNumber(patch->osc[osc]);
    r.isSeq = r.waveNumber < 32;
    r.partRec = pr;
    r.patch = patch;
    r.oscRec = &patch->osc[osc];
    for (int j = 0; j < 4; ++j) r.siblings[j] = -1;
    for (int j = 0; j < count; ++j)
      if (j != k) r.siblings[oscs[j]] = idx[j];
    r.muted = part == currentPart_ && ((oscMute_ >> osc) & 1);
  }
  for (int k = 0; k < count; ++k) ScheduleVoiceStart(idx[k]);
}

bool CGFVoiceEngine::VoiceDead(int i) const { return !VoiceActive(i) || Voice(i).killed; }

int CGFVoiceEngine::AllocateVoice()
{
  if (records_.freeHead < 0) {
    const int victim = records_.activeHead;
    int sibs[4];
    for (int j = 0; j < 4; ++j) sibs[j] = rec_[victim].siblings[j];
    for (int j = 0; j < 4; ++j)
      if (sibs[j] >= 0) KillVoiceRecord(sibs[j]);
    KillVoiceRecord(victim);
  }
  int best = -1;
  for (int n = records_.freeHead; n >= 0; n = records_.node[n].next)
    if (VoiceDead(n) && (best < 0 || n < best)) best = n;
  if (best < 0) best = records_.freeHead;
  // Move it from the free list to the tail of the active list.
  int prev = -1;
  for (int n = records_.freeHead; n >= 0; prev = n, n = records_.node[n].next) {
    if (n != best) continue;
    if (prev >= 0) records_.node[prev].next = records_.node[n].next;
    else records_.freeHead = records_.node[n].next;
    if (records_.freeTail == n) records_.freeTail = prev;
    break;
  }
  records_.node[best].next = -1;
  if (records_.activeTail >= 0) records_.node[records_.activeTail].next = best;
  else records_.activeHead = best;
  records_.activeTail = best;
  ++records_.count;
  KillVoice(best);
  return best;
}

void CGFVoiceEngine::KillVoiceRecord(int record)
{
  KillVoice(record);
  if (!records_.InFree(record)) records_.Free(record);
}

void CGFVoiceEngine::ScheduleVoiceStart(int record)
{
  CancelPendingStart(record);
  int n = pending_.Take();
  if (n < 0) {
    pending_.MoveHeadToTail();
    n = pending_.activeTail;
  }
  pendingData_[n] = PendingStart{record, kStartDelay};
}

void CGFVoiceEngine::CancelPendingStart(int voice)
{
  for (int n = pending_.activeHead; n >= 0;) {
    const int next = pending_.node[n].next;
    if (pendingData_[n].record == voice) pending_.Free(n);
    n = next;
  }
}

void CGFVoiceEngine::RunPendingStarts()
{
  for (int n = pending_.activeHead; n >= 0;) {
    const int next = pending_.node[n].next;
    if (--pendingData_[n].countdown <= 0) {
      const int record = pendingData_[n].record;
      pending_.Free(n);
      StartVoice(record);
    }
    n = next;
  }
}

// ---------------------------------------------------------------------------
// Delayed notes.

void CGFVoiceEngine::AddDelayedNote(int part, int key, int velocity)
{
  const GFPart* pr = Part(part);
  if (!pr) return;
  int n = delayed_.Take();
  if (n < 0) {
    delayed_.MoveHeadToTail();
    n = delayed_.activeTail;
  }
  delayedData_[n] = DelayedNote{part, key, velocity, 0, static_cast<uint16_t>(GFPartDelay(*pr))};
}

void CGFVoiceEngine::RunDelayedNotes()
{
  for (int n = delayed_.activeHead; n >= 0;) {
    const int next = delayed_.node[n].next;
    DelayedNote& d = delayedData_[n];
    if (--d.countdown == 0) {
      const DelayedNote note = d;
      delayed_.Free(n);
      const GFPart* pr = Part(note.part);
      if (pr && GFPartVoiceMode(*pr) == kPoly) StartNote(note.part, note.key, note.velocity, note.sustained);
      else if (pr) StartMonoNote(note.part, note.key, note.velocity, note.sustained);
    }
    n = next;
  }
}

void CGFVoiceEngine::ReleaseDelayedNote(int key)
{
  for (int n = delayed_.activeHead; n >= 0;) {
    const int next = delayed_.node[n].next;
    DelayedNote& d = delayedData_[n];
    if (d.key == key) {
      const GFPart* pr = Part(d.part);
      if (!pr || pr->sustain != 0 || !ch_.damper) delayed_.Free(n);
      else d.sustained = 1;
    }
    n = next;
  }
}

void CGFVoiceEngine::DropSustainedDelayedNotes()
{
  for (int n = delayed_.activeHead; n >= 0;) {
    const int next = delayed_.node[n].next;
    if (delayedData_[n].sustained) delayed_.Free(n);
    n = next;
  }
}

// ---------------------------------------------------------------------------
// Releasing and killing.

void CGFVoiceEngine::ReleaseKey(int part, int key)
{
  const GFPart* pr = Part(part);
  for (int n = records_.activeHead; n >= 0;) {
    const int next = records_.node[n].next;
    VoiceRecord& r = rec_[n];
    if (r.part == part && (key < 0 || r.key == key)) {
      if (pr && pr->sustain == 0 && ch_.damper) {
        r.sustained = 1;
      } else {
        ReleaseVoice(n);
        records_.Free(n);
      }
    }
    n = next;
  }
}

void CGFVoiceEngine::ReleaseSustainedVoices()
{
  for (int n = records_.activeHead; n >= 0;) {
    const int next = records_.node[n].next;
    if (rec_[n].sustained) {
      ReleaseVoice(n);
      records_.Free(n);
    }
    n = next;
  }
}

int CGFVoiceEngine::KillPartNotes(int part, int key)
{
  int killed = 0;
  for (int n = records_.activeHead; n >= 0;) {
    const int next = records_.node[n].next;
    if (rec_[n].part == part && (key < 0 || rec_[n].key == key)) {
      KillVoice(n);
      records_.Free(n);
      ++killed;
    }
    n = next;
  }
  for (int n = records_.freeHead; n >= 0; n = records_.node[n].next)
    if (rec_[n].part == part) KillVoice(n);
  return killed;
}

bool CGFVoiceEngine::KillVoice(int voice)
{
  CancelPendingStart(voice);
  if (VoiceDead(voice)) return false;
  GFVoice& v = V(voice);
  v.killed = 1;
  v.amp.stage = 5;
  v.amp.out.target = 0.0f;
  v.amp.out.step = -0.032f * v.amp.out.current;
  v.filter.Set(1.0f);
  v.gate = 0;
  return true;
}
