// Numbered parameter operations, edit buffers and comparisons of CGFSynth.
#include <cstring>

#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

// ---------------------------------------------------------------------------
// Accessor tables: one-field getters and setters per parameter number.

using PartGet = int (*)(const GFPart&);
using PartSet = void (*)(GFPart&, int);

const PartGet kPartGet[kGFPartParamCount] = {
    [](const GFPart& p) { return GFPartBank(p); },
    [](const GFPart& p) { return static_cast<int>(p.patchNum); },
    [](const GFPart& p) { return static_cast<int>(p.level); },
    [](const GFPart& p) { return static_cast<int>(p.fxBus); },
    [](const GFPart& p) { return static_cast<int>(p.mode); },
    [](const GFPart& p) { return static_cast<int>(p.keyLow); },
    [](const GFPart& p) { return static_cast<int>(p.keyHi); },
    [](const GFPart& p) { return static_cast<int>(p.velLow); },
    [](const GFPart& p) { return static_cast<int>(p.velHi); },
    [](const GFPart& p) { return static_cast<int>(p.transpose); },
    [](const GFPart& p) { return static_cast<int>(p.detune); },
    [](const GFPart& p) { return static_cast<int>(p.scale); },
    [](const GFPart& p) { return static_cast<int>(p.rootKey); },
    [](const GFPart& p) { return static_cast<int>(p.reserved13); },
    [](const GFPart& p) { return static_cast<int>(p.reserved14); },
    [](const GFPart& p) { return static_cast<int>(p.sustain); },
    [](const GFPart& p) { return GFPartDelay(p); },
};

template <typename T>
T Low(int v)
{
  return static_cast<T>(static_cast<uint8_t>(v));
}

const PartSet kPartSet[kGFPartParamCount] = {
    [](GFPart& p, int v) { GFSetPartBank(p, v); },
    [](GFPart& p, int v) { p.patchNum = Low<int8_t>(v); },
    [](GFPart& p, int v) { p.level = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.fxBus = Low<int8_t>(v); },
    [](GFPart& p, int v) { p.mode = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.keyLow = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.keyHi = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.velLow = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.velHi = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.transpose = Low<int8_t>(v); },
    [](GFPart& p, int v) { p.detune = Low<int8_t>(v); },
    [](GFPart& p, int v) { p.scale = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.rootKey = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.reserved13 = Low<uint8_t>(v); },
    [](GFPart& p, int v) { p.reserved14 = Low<int8_t>(v); },
    [](GFPart& p, int v) { p.sustain = Low<int8_t>(v); },
    [](GFPart& p, int v) { GFSetPartDelay(p, v); },
};

// Patch parameters are single bytes: their offset in the record and whether
// they are signed, plus the mix-envelope segments a change touches.
struct PatchField {
  uint8_t offset;
  bool isSigned;
  uint8_t segMask;  // bit k-1: segment k recomputed
};
constexpr PatchField kPatchFields[kGFPatchParamCount] = {
    {16, false, 1}, {17, false, 2}, {18, false, 4}, {19, false, 8},                   // times 1-4
    {66, false, 1}, {67, false, 3}, {68, false, 6}, {69, false, 12}, {70, false, 8},  // X 0-4
    {71, false, 1}, {72, false, 3}, {73, false, 6}, {74, false, 12}, {75, false, 8},  // Y 0-4
    {76, false, 0}, {77, false, 0},                                                   // Repeats, Loop
    {78, false, 0}, {79, true, 0},  {80, false, 0}, {81, true, 0},                    // X sources
    {82, false, 0}, {83, true, 0},  {84, false, 0}, {85, true, 0},                    // Y sources
    {86, true, 0},  {87, false, 0},                                                   // structure, sync
};

int PatchGet(const GFPatch& p, int param)
{
  const uint8_t b = reinterpret_cast<const uint8_t*>(&p)[kPatchFields[param].offset];
  return kPatchFields[param].isSigned ? static_cast<int8_t>(b) : b;
}

void PatchSet(GFPatch& p, int param, int v)
{
  reinterpret_cast<uint8_t*>(&p)[kPatchFields[param].offset] = static_cast<uint8_t>(v);
  for (int k = 0; k < 4; ++k)
    if (kPatchFields[param].segMask & (1 << k)) GFUpdateMixEnvSegment(p, k + 1);
}

// Oscillator parameters other than 2 and 3: byte offset and signedness.
struct OscField {
  uint8_t offset;
  bool isSigned;
};
constexpr OscField OscFieldOf(int param)
{
  if (param <= 1) return {static_cast<uint8_t>(param), true};
  if (param == 4) return {5, true};
  if (param >= 5 && param <= 22) {
    const int k = (param - 5) % 9;  // position inside an LFO block
    return {static_cast<uint8_t>(param + 1), k >= 5};
  }
  if (param == 73) return {82, false};
  const int off = param + 1;  // 24..73
  const bool unsignedField = (off >= 24 && off <= 32) || (off >= 34 && off <= 41) || off == 66 || off == 67 ||
                             off == 71;
  return {static_cast<uint8_t>(off), !unsignedField};
}

int OscGet(const GFPatch& patch, int osc, int param)
{
  const GFOscillator& o = patch.osc[osc];
  if (param == 2) return GFOscBank(patch, osc);
  if (param == 3) return GFOscWaveNumber(o);
  const OscField f = OscFieldOf(param);
  const uint8_t b = reinterpret_cast<const uint8_t*>(&o)[f.offset];
  return f.isSigned ? static_cast<int8_t>(b) : b;
}

void OscSetPlain(GFOscillator& o, int param, int v)
{
  const OscField f = OscFieldOf(param);
  reinterpret_cast<uint8_t*>(&o)[f.offset] = static_cast<uint8_t>(v);
  if (param == 6 || param == 8) GFUpdateLfoFade(o, 0);
  if (param == 15 || param == 17) GFUpdateLfoFade(o, 1);
}

int SeqGet(const GFWaveSeqHeader& h, int param)
{
  switch (param) {
    case 0: return h.loopStart;
    case 1: return h.loopEnd;
    case 2: return h.loopDirRepeats >> 7;
    case 3: return h.loopDirRepeats & 0x7F;
    case 4: return h.startStep;
    case 5: return h.modSource & 0x7F;
    case 6: return h.modAmount;
    default: return 0;
  }
}

void SeqSet(GFWaveSeqHeader& h, int param, int v)
{
  switch (param) {
    case 0: h.loopStart = static_cast<uint8_t>(v); break;
    case 1: h.loopEnd = static_cast<uint8_t>(v); break;
    case 2: h.loopDirRepeats = static_cast<uint8_t>((h.loopDirRepeats & 0x7F) | (v != 0 ? 0x80 : 0)); break;
    case 3: h.loopDirRepeats = static_cast<uint8_t>((h.loopDirRepeats & 0x80) | (v & 0x7F)); break;
    case 4: h.startStep = static_cast<uint8_t>(v); break;
    case 5: h.modSource = static_cast<uint8_t>((h.modSource & 0x80) | (v & 0x7F)); break;
    case 6: h.modAmount = static_cast<int8_t>(v); break;
    default: break;
  }
}

int StepGet(const GFWaveSeqStep& s, int param)
{
  switch (param) {
    case 0: return GFStepWaveBank(s);
    case 1: return GFStepWaveNumber(s);
    case 2: return GFStepSemitone(s);
    case 3: return s.fine;
    case 4: return GFStepDuration(s);
    case 5: return GFStepXfade(s);
    case 6: return s.level;
    case 7: return s.threshold;
    default: return kGFBadValue;
  }
}

void StepSet(GFWaveSeqStep& s, int param, int v)
{
  switch (param) {
    case 0: GFSetStepWaveBank(s, v); break;
    case 1: GFSetStepWaveNumber(s, v); break;
    case 2: GFSetStepSemitone(s, v); break;
    case 3: s.fine = static_cast<int8_t>(v); break;
    case 4: GFSetBE16(s.duration, static_cast<uint32_t>(v)); break;
    case 5: GFSetBE16(s.xfade, static_cast<uint32_t>(v)); break;
    case 6: s.level = static_cast<uint8_t>(v); break;
    case 7: s.threshold = static_cast<uint8_t>(v); break;
    default: break;
  }
}

bool NamesEqualByCompareRule(const char* a, const char* b, int n)
{
  for (int i = 0; i < n; ++i)
    if (GFCompareChar(a[i]) != GFCompareChar(b[i])) return false;
  return true;
}

int PerfFxWordOf(int param) { return param; }  // words 0..8 are parameters 0..8

constexpr int kPerfFxOwnIndex[kGFPerfFxParamCount] = {2, 0, 1, 4, 8, 5, 9, 6, 10};

bool ValidBank(int b) { return b >= 0 && b < kGFBankCount; }

// The stereo vocoder-delay types (54, 55) exist as effect 1 only and take
// both effects: while effect 1 holds one, effect 2 is "No Effect".
bool TakesBothEffects(int type) { return type == 54 || type == 55; }

}  // namespace

int GFGetPartField(const GFPart& part, int param)
{
  if (param < 0 || param >= kGFPartParamCount) return kGFBadValue;
  return kPartGet[param](part);
}

// ---------------------------------------------------------------------------
// Reads.

int CGFSynth::getPartParameter(int bank, int perf, int part, int param, int fromStored) const
{
  if (!ValidBank(bank) || perf < 0 || perf >= kGFPerfsPerBank || part < 0 || part >= kGFPartCount || param < 0 ||
      param >= kGFPartParamCount)
    return kGFBadValue;
  const GFPerformance* p = (!fromStored && IsCurrent(bank, perf)) ? m_curPerf : &m_perfBanks[bank].perf[perf];
  return kPartGet[param](p->parts[part]);
}

const GFPatch* CGFSynth::PatchForRead(int bank, int patch, int fromStored, bool* noRef) const
{
  *noRef = false;
  if (!fromStored) {
    for (int p = 0; p < kGFPartCount; ++p) {
      if (!PartUses(p, bank, patch)) continue;
      if (!m_partPatch[p]) {
        *noRef = true;
        return nullptr;
      }
      return m_partPatch[p];
    }
  }
  return &m_patchBanks[bank].patch[patch];
}

int CGFSynth::getPatchParameter(int bank, int patch, int param, int fromStored) const
{
  if (!ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank || param < 0 || param >= kGFPatchParamCount)
    return kGFBadValue;
  bool noRef;
  const GFPatch* p = PatchForRead(bank, patch, fromStored, &noRef);
  if (noRef) return -1;
  return PatchGet(*p, param);
}

int CGFSynth::getOscParameter(int bank, int patch, int osc, int param, int fromStored) const
{
  if (!ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank || osc < 0 || osc >= kGFOscCount || param < 0 ||
      param >= kGFOscParamCount)
    return kGFBadValue;
  bool noRef;
  const GFPatch* p = PatchForRead(bank, patch, fromStored, &noRef);
  if (noRef) return -1;
  return OscGet(*p, osc, param);
}

int CGFSynth::getPerfFxParameter(int bank, int perf, int param, int fromStored) const
{
  if (!ValidBank(bank) || perf < 0 || perf >= kGFPerfsPerBank || param < 0 || param >= kGFPerfFxParamCount)
    return kGFBadValue;
  GFFxSettings scratch;
  const GFFxSettings* fx = &m_perfEditFx;
  if (fromStored || !m_perfOwner.is(bank, perf)) {
    GFUnpackFxBlock(m_perfBanks[bank].perf[perf].fxBlock, &scratch);
    fx = &scratch;
  }
  int v = fx->w[PerfFxWordOf(param)];
  if (param == 1 || param == 2) v -= kGFFxCodeOffset;
  return v;
}

int CGFSynth::getFxParameter(int bank, int perf, int effect, int slot, int fromStored) const
{
  if (!ValidBank(bank) || perf < 0 || perf >= kGFPerfsPerBank || effect < 0 || effect > 1 || slot < 0 ||
      slot >= kGFFxSlotCount)
    return kGFBadValue;
  if (!fromStored && m_perfOwner.is(bank, perf)) return m_perfEditFx.slot(effect, slot);
  GFFxSettings scratch;
  GFUnpackFxBlock(m_perfBanks[bank].perf[perf].fxBlock, &scratch);
  return scratch.slot(effect, slot);
}

void CGFSynth::WaveSeqCopy(int bank, int seq, int fromStored, const GFWaveSeqHeader** h,
                           const GFWaveSeqStep** steps, const char** name) const
{
  if (!fromStored && m_seqOwner.is(bank, seq)) {
    *h = &m_seqEditHeader;
    *steps = m_seqEditPool.steps;
    if (name) *name = m_seqEditName;
  } else {
    *h = &m_seqBanks[bank].headers[seq];
    *steps = m_seqBanks[bank].pools[seq].steps;
    if (name) *name = m_seqBanks[bank].names[seq];
  }
}

int CGFSynth::getWaveSeqParameter(int bank, int seq, int param, int fromStored) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank || param < 0 || param >= kGFWaveSeqParamCount)
    return kGFBadValue;
  const GFWaveSeqHeader* h;
  const GFWaveSeqStep* steps;
  WaveSeqCopy(bank, seq, fromStored, &h, &steps, nullptr);
  return SeqGet(*h, param);
}

int CGFSynth::getWaveSeqStepParameter(int bank, int seq, int step, int param, int fromStored) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank || param < 0 || param >= kGFStepParamCount)
    return kGFBadValue;
  const GFWaveSeqHeader* h;
  const GFWaveSeqStep* steps;
  WaveSeqCopy(bank, seq, fromStored, &h, &steps, nullptr);
  const int idx = GFStepAtPosition(*h, steps, kGFStepPoolSize, step < 0 ? 0 : step);
  if (idx == 0) return kGFBadValue;
  return StepGet(steps[idx], param);
}

// ---------------------------------------------------------------------------
// Comparisons.

bool CGFSynth::isPerfEditUnchanged() const
{
  if (m_perfOwner.empty() || !IsCurrent(m_perfOwner.bank, m_perfOwner.number) || !m_perfOwner.valid()) return true;
  const GFPerformance& s = m_perfBanks[m_perfOwner.bank].perf[m_perfOwner.number];
  const GFPerformance& e = m_perfEdit;
  if (!NamesEqualByCompareRule(e.name, s.name, kGFNameSize)) return false;
  if (std::memcmp(e.fxBlock, s.fxBlock, sizeof e.fxBlock) != 0) return false;
  for (int p = 0; p < kGFPartCount; ++p) {
    const GFPart& a = e.parts[p];
    const GFPart& b = s.parts[p];
    const bool validNum = a.patchNum >= 0 && a.patchNum < kGFPatchesPerBank;
    if (validNum && GFPartBank(a) != GFPartBank(b)) return false;
    const auto* ab = reinterpret_cast<const uint8_t*>(&a);
    const auto* bb = reinterpret_cast<const uint8_t*>(&b);
    if (std::memcmp(ab + 1, bb + 1, 3) != 0) return false;
    if ((ab[4] & 0x3F) != (bb[4] & 0x3F)) return false;
    if (std::memcmp(ab + 5, bb + 5, 13) != 0) return false;
  }
  GFFxSettings stored;
  GFUnpackFxBlock(s.fxBlock, &stored);
  return std::memcmp(&stored, &m_perfEditFx, sizeof stored) == 0;
}

bool CGFSynth::isPartPatchEditUnchanged(int part) const
{
  if (part < 0 || part >= kGFPartCount) return false;
  const Owner& o = m_patchOwner[part];
  if (o.empty() || !o.valid()) return true;
  const GFPart& pr = m_curPerf->parts[part];
  if (!(GFPartBank(pr) == o.bank && pr.patchNum == o.number)) return true;
  if (o.bank >= kGFBankCount || o.number >= kGFPatchesPerBank) return true;
  const GFPatch& s = m_patchBanks[o.bank].patch[o.number];
  const GFPatch& e = m_patchEdit[part];
  if (!NamesEqualByCompareRule(e.name, s.name, kGFNameSize)) return false;
  return std::memcmp(reinterpret_cast<const uint8_t*>(&e) + 16, reinterpret_cast<const uint8_t*>(&s) + 16,
                     sizeof(GFPatch) - 16) == 0;
}

bool CGFSynth::isWaveSeqEditUnchanged(int bank, int seq) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return true;
  if (!m_seqOwner.is(bank, seq)) return true;
  const GFWaveSeqBank& sb = m_seqBanks[bank];
  if (std::memcmp(&m_seqEditHeader, &sb.headers[seq], sizeof m_seqEditHeader) != 0) return false;
  if (std::memcmp(&m_seqEditPool, &sb.pools[seq], sizeof m_seqEditPool) != 0) return false;
  return NamesEqualByCompareRule(m_seqEditName, sb.names[seq], kGFWaveSeqNameSize);
}

// ---------------------------------------------------------------------------
// Edit-buffer loads.

bool CGFSynth::loadPerfEditBuffer(int bank, int perf)
{
  if (!ValidBank(bank) || perf < 0 || perf >= kGFPerfsPerBank || !IsCurrent(bank, perf)) return false;
  std::memcpy(&m_perfEdit, &m_perfBanks[bank].perf[perf], sizeof m_perfEdit);
  m_perfOwner.bank = bank;
  m_perfOwner.number = perf;
  m_curPerf = &m_perfEdit;
  for (int p = 0; p < kGFPartCount; ++p) {
    m_partPatch[p] = PatchOfPart(m_perfEdit.parts[p]);
    if (m_partPatch[p]) GFUpdateMixEnv(*m_partPatch[p]);
    m_patchOwner[p].clear();
  }
  GFUnpackFxBlock(m_perfEdit.fxBlock, &m_perfEditFx);
  SendFxSettings(m_perfEditFx);
  Notify(kGFPerfLoaded, bank, perf);
  return true;
}

bool CGFSynth::loadPatchEditBuffer(int part, int bank, int patch)
{
  if (part < 0 || part >= kGFPartCount || !ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank) return false;
  std::memcpy(&m_patchEdit[part], &m_patchBanks[bank].patch[patch], sizeof(GFPatch));
  m_patchOwner[part].bank = bank;
  m_patchOwner[part].number = patch;
  m_partPatch[part] = &m_patchEdit[part];
  GFUpdateMixEnv(m_patchEdit[part]);
  Notify(kGFPatchLoaded, part, bank, patch);
  return true;
}

bool CGFSynth::copyPatchEditBuffer(int fromPart, int toPart)
{
  if (fromPart < 0 || fromPart >= kGFPartCount || toPart < 0 || toPart >= kGFPartCount) return false;
  if (fromPart != toPart) std::memcpy(&m_patchEdit[toPart], &m_patchEdit[fromPart], sizeof(GFPatch));
  return true;
}

bool CGFSynth::loadWaveSeqEditBuffer(int bank, int seq)
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return false;
  const GFWaveSeqBank& sb = m_seqBanks[bank];
  std::memcpy(&m_seqEditHeader, &sb.headers[seq], sizeof m_seqEditHeader);
  std::memcpy(&m_seqEditPool, &sb.pools[seq], sizeof m_seqEditPool);
  std::memcpy(m_seqEditName, sb.names[seq], sizeof m_seqEditName);
  m_seqOwner.bank = bank;
  m_seqOwner.number = seq;
  Notify(kGFWaveSeqLoaded, bank, seq);
  return true;
}

bool CGFSynth::EnsurePerfEditBuffer()
{
  const int bank = m_settings.currentPerfBank;
  const int perf = m_settings.currentPerfNumber;
  if (m_perfOwner.is(bank, perf)) return true;
  if (m_perfOwner.valid()) Notify(kGFPerfDropped, m_perfOwner.bank, m_perfOwner.number);
  return loadPerfEditBuffer(bank, perf);
}

bool CGFSynth::EnsureWaveSeqEditBuffer(int bank, int seq)
{
  if (m_seqOwner.is(bank, seq)) return true;
  if (m_seqOwner.valid()) Notify(kGFWaveSeqDropped, m_seqOwner.bank, m_seqOwner.number);
  return loadWaveSeqEditBuffer(bank, seq);
}

// ---------------------------------------------------------------------------
// Performance edits.

bool CGFSynth::RepointPart(int part)
{
  const GFPart& pr = m_perfEdit.parts[part];
  const int bank = GFPartBank(pr);
  const int num = pr.patchNum;
  if (bank < 0 || num < 0 || num >= kGFPatchesPerBank) {
    Notify(isPartPatchEditUnchanged(part) ? kGFPatchEqual : kGFPatchDiffers, part, bank, num);
    NotifyPerfState();
    m_partPatch[part] = nullptr;
    return true;
  }
  if (m_patchOwner[part].is(bank, num)) {
    m_partPatch[part] = &m_patchEdit[part];
  } else {
    m_partPatch[part] = &m_patchBanks[bank].patch[num];
    for (int q = 0; q < kGFPartCount; ++q) {
      if (q == part || !m_patchOwner[q].is(bank, num)) continue;
      copyPatchEditBuffer(q, part);
      m_patchOwner[part].bank = bank;
      m_patchOwner[part].number = num;
      m_partPatch[part] = &m_patchEdit[part];
      break;
    }
  }
  GFUpdateMixEnv(*m_partPatch[part]);
  NotifyPartPatchState(part);
  NotifyPerfState();
  return true;
}

bool CGFSynth::setPartParameter(int bank, int perf, int part, int param, int value)
{
  if (!ValidBank(bank) || perf < 0 || perf >= kGFPerfsPerBank || part < 0 || part >= kGFPartCount || param < 0 ||
      param >= kGFPartParamCount)
    return false;
  const int stored = kPartGet[param](m_perfBanks[bank].perf[perf].parts[part]);
  if (stored == value && !m_perfOwner.is(bank, perf)) {
    Notify(kGFPerfEqual, bank, perf);
    return false;
  }
  if (!IsCurrent(bank, perf)) return false;
  if (!EnsurePerfEditBuffer()) return false;
  kPartSet[param](m_perfEdit.parts[part], value);
  if (param == 0 || param == 1) return RepointPart(part);
  NotifyPerfState();
  return true;
}

bool CGFSynth::setPatchParameter(int bank, int patch, int param, int value)
{
  if (!ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank || param < 0 || param >= kGFPatchParamCount)
    return false;
  const int stored = PatchGet(m_patchBanks[bank].patch[patch], param);
  if (stored == value) {
    bool anyOwns = false;
    for (int p = 0; p < kGFPartCount; ++p) {
      if (!PartUses(p, bank, patch)) continue;
      if (m_patchOwner[p].is(bank, patch))
        anyOwns = true;
      else
        Notify(kGFPatchEqual, p, bank, patch);
    }
    if (!anyOwns) return false;
  }
  if (!EnsurePerfEditBuffer()) return false;
  for (int p = 0; p < kGFPartCount; ++p) {
    if (!PartUses(p, bank, patch)) continue;
    if (!m_patchOwner[p].is(bank, patch)) {
      if (m_patchOwner[p].valid()) Notify(kGFPatchDropped, p, m_patchOwner[p].bank, m_patchOwner[p].number);
      loadPatchEditBuffer(p, bank, patch);
    }
    PatchSet(m_patchEdit[p], param, value);
    NotifyPartPatchState(p);
  }
  return true;
}

bool CGFSynth::setOscParameter(int bank, int patch, int osc, int param, int value)
{
  if (!ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank || osc < 0 || osc >= kGFOscCount || param < 0 ||
      param >= kGFOscParamCount)
    return false;
  if (param == 2 && !ValidBank(value)) return false;
  if (param == 3 && (value < 0 || value >= kGFWaveNumberCount)) return false;
  const int stored = OscGet(m_patchBanks[bank].patch[patch], osc, param);
  if (stored == value) {
    bool anyOwns = false;
    for (int p = 0; p < kGFPartCount; ++p) {
      if (!PartUses(p, bank, patch)) continue;
      if (m_patchOwner[p].is(bank, patch))
        anyOwns = true;
      else
        Notify(kGFPatchEqual, p, bank, patch);
    }
    if (!anyOwns) return false;
  }
  if (!EnsurePerfEditBuffer()) return false;
  bool any = false;
  for (int p = 0; p < kGFPartCount; ++p) {
    if (!PartUses(p, bank, patch)) continue;
    any = true;
    if (!m_patchOwner[p].is(bank, patch)) {
      if (m_patchOwner[p].valid()) Notify(kGFPatchDropped, p, m_patchOwner[p].bank, m_patchOwner[p].number);
      loadPatchEditBuffer(p, bank, patch);
    }
    GFPatch& e = m_patchEdit[p];
    GFOscillator& o = e.osc[osc];
    if (param == 2) {
      GFSetOscBank(e, osc, value);
      if (value <= 2 && GFOscWaveNumber(o) >= kGFFirstRomWave) GFSetOscWaveNumber(o, kGFFirstRomWave - 1);
    } else if (param == 3) {
      GFSetOscWaveNumber(o, value);
      const int ob = GFOscBank(e, osc);
      if (value >= kGFFirstRomWave && ob >= 0 && ob <= 2) GFSetOscBank(e, osc, 10);
    } else {
      OscSetPlain(o, param, value);
    }
    NotifyPartPatchState(p);
    if (param == 2 || param == 3) {
      const int wb = getOscParameter(bank, patch, osc, 2, 0);
      const int wn = getOscParameter(bank, patch, osc, 3, 0);
      Notify(isWaveSeqEditUnchanged(wb, wn) ? kGFWaveSeqEqual : kGFWaveSeqDiffers, wb, wn);
    }
  }
  return any;
}

bool CGFSynth::setFxParameter(int bank, int perf, int effect, int slot, int value)
{
  if (!IsCurrent(bank, perf) || effect < 0 || effect > 1 || slot < 0 || slot >= kGFFxSlotCount) return false;
  if (!m_perfOwner.is(bank, perf)) {
    GFFxSettings stored;
    GFUnpackFxBlock(m_perfBanks[bank].perf[perf].fxBlock, &stored);
    if (stored.slot(effect, slot) == value) {
      Notify(kGFPerfEqual, bank, perf);
      return false;
    }
  }
  if (!EnsurePerfEditBuffer()) return false;
  m_perfEditFx.slot(effect, slot) = value;
  const int k = GFSlotParam(m_perfEditFx.code(effect) - kGFFxCodeOffset, slot);
  if (k >= 0 && m_fx) m_fx->SetTargetParameterValue(effect, k, value, 0);
  NotifyPerfState();
  return true;
}

bool CGFSynth::setPerfFxParameter(int bank, int perf, int param, int value)
{
  if (!IsCurrent(bank, perf) || param < 0 || param >= kGFPerfFxParamCount) return false;
  if (param == 2 && (TakesBothEffects(value) || TakesBothEffects(getPerfFxParameter(bank, perf, 1, 0))))
    value = 0;
  const int word = PerfFxWordOf(param);
  const bool equal = value == getPerfFxParameter(bank, perf, param, 1);
  if (equal && !m_perfOwner.is(bank, perf)) {
    Notify(kGFPerfEqual, bank, perf);
    return false;
  }
  if (!EnsurePerfEditBuffer()) return false;
  m_perfEditFx.w[word] = (param == 1 || param == 2) ? value + kGFFxCodeOffset : value;
  if (m_fx) m_fx->SetTargetParameterValue(2, kPerfFxOwnIndex[param], value, 0);
  if (param == 0 && m_fx) {
    m_perfEditFx.w[kGFFxMix3Level] = m_fx->GetTargetParameterValue(2, 4);
    m_perfEditFx.w[kGFFxMix4Level] = m_fx->GetTargetParameterValue(2, 8);
    m_perfEditFx.w[kGFFxMix3Source] = m_fx->GetTargetParameterValue(2, 5);
    m_perfEditFx.w[kGFFxMix4Source] = m_fx->GetTargetParameterValue(2, 9);
    m_perfEditFx.w[kGFFxMix3Amount] = m_fx->GetTargetParameterValue(2, 6);
    m_perfEditFx.w[kGFFxMix4Amount] = m_fx->GetTargetParameterValue(2, 10);
  }
  if (param == 1 || param == 2) {
    const int effect = param - 1;
    for (int i = 0; i < kGFFxSlotCount; ++i) {
      const int k = GFSlotParam(value, i);
      int v = -1;
      if (k >= 0) v = m_fx ? m_fx->GetTargetParameterValue(effect, k) : m_perfEditFx.slot(effect, i);
      setFxParameter(bank, perf, effect, i, v);
    }
  }
  if (param == 1 && TakesBothEffects(value) && getPerfFxParameter(bank, perf, 2, 0) != 0)
    setPerfFxParameter(bank, perf, 2, 0);
  NotifyPerfState();
  return true;
}

// ---------------------------------------------------------------------------
// Wave-sequence edits.

bool CGFSynth::setWaveSeqParameter(int bank, int seq, int param, int value)
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank || param < 0 || param >= kGFWaveSeqParamCount)
    return false;
  const int stored = getWaveSeqParameter(bank, seq, param, 1);
  if (stored == value && !m_seqOwner.is(bank, seq)) {
    Notify(kGFWaveSeqEqual, bank, seq);
    return false;
  }
  if (!EnsureWaveSeqEditBuffer(bank, seq)) return false;
  if (param == 7) return false;
  SeqSet(m_seqEditHeader, param, value);
  GFUpdateWaveSeqDerived(m_seqEditHeader, m_seqEditPool.steps, kGFStepPoolSize);
  NotifyWaveSeqState(bank, seq);
  return true;
}

bool CGFSynth::setWaveSeqStepParameter(int bank, int seq, int step, int param, int value)
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank || step < 0 || param < 0 ||
      param >= kGFStepParamCount)
    return false;
  const GFWaveSeqHeader* h;
  const GFWaveSeqStep* steps;
  WaveSeqCopy(bank, seq, 0, &h, &steps, nullptr);
  if (GFStepAtPosition(*h, steps, kGFStepPoolSize, step) == 0) return false;
  if (!m_seqOwner.is(bank, seq)) {
    const GFWaveSeqBank& sb = m_seqBanks[bank];
    const int sidx = GFStepAtPosition(sb.headers[seq], sb.pools[seq].steps, kGFStepPoolSize, step);
    if (sidx != 0 && StepGet(sb.pools[seq].steps[sidx], param) == value) {
      Notify(kGFWaveSeqEqual, bank, seq);
      return false;
    }
  }
  if (!EnsureWaveSeqEditBuffer(bank, seq)) return false;
  const int idx = GFStepAtPosition(m_seqEditHeader, m_seqEditPool.steps, kGFStepPoolSize, step);
  if (idx == 0) return false;
  StepSet(m_seqEditPool.steps[idx], param, value);
  GFUpdateStepTiming(m_seqEditHeader, m_seqEditPool);
  GFUpdateStartThresholds(m_seqEditHeader, m_seqEditPool);
  NotifyWaveSeqState(bank, seq);
  return true;
}

const GFWaveSeqHeader* CGFSynth::getWaveSeqHeader(int bank, int seq, int fromStored) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return nullptr;
  const GFWaveSeqHeader* h;
  const GFWaveSeqStep* steps;
  WaveSeqCopy(bank, seq, fromStored, &h, &steps, nullptr);
  return h;
}

bool CGFSynth::GetWaveSequence(int bank, int number, const GFWaveSeqHeader** header,
                               const GFWaveSeqStep** steps) const
{
  if (!ValidBank(bank) || number < 0 || number >= kGFWaveSeqsPerBank) return false;
  WaveSeqCopy(bank, number, 0, header, steps, nullptr);
  return true;
}

const GFStepPool* CGFSynth::getWaveSeqStepPool(int bank, int seq, int fromStored) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return nullptr;
  if (!fromStored && m_seqOwner.is(bank, seq)) return &m_seqEditPool;
  return &m_seqBanks[bank].pools[seq];
}

const char* CGFSynth::getWaveSeqNameRef(int bank, int seq, int fromStored) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return nullptr;
  if (!fromStored && m_seqOwner.is(bank, seq)) return m_seqEditName;
  return m_seqBanks[bank].names[seq];
}

int CGFSynth::getWaveSeqStepCount(int bank, int seq, int fromStored) const
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return 0;
  const GFWaveSeqHeader* h;
  const GFWaveSeqStep* steps;
  WaveSeqCopy(bank, seq, fromStored, &h, &steps, nullptr);
  return GFStepCount(*h, steps, kGFStepPoolSize);
}

bool CGFSynth::insertWaveSeqStep(int bank, int seq, int position, int wave, int duration, int crossfade, int level,
                                 int semi, int fine)
{
  if (position < 0 || position > 254 || !ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return false;
  const GFWaveSeqHeader* h;
  const GFWaveSeqStep* steps;
  WaveSeqCopy(bank, seq, 0, &h, &steps, nullptr);
  const GFStepPool& pool = *getWaveSeqStepPool(bank, seq, 0);
  const int f = GFFindFreeStep(pool);
  if (f == 0) return false;
  const int count = GFStepCount(*h, steps, kGFStepPoolSize);
  if (count >= kGFMaxStepsPerSeq) return false;
  if (GFGetBE16(h->totalLength) > 32267 || position > count) return false;
  if (!EnsureWaveSeqEditBuffer(bank, seq)) return false;
  GFWaveSeqStep& s = m_seqEditPool.steps[f];
  std::memset(&s, 0, sizeof s);
  GFSetBE16(s.loopLink, kGFLoopNone);
  GFSetStepWaveBank(s, 2);
  GFSetStepWaveNumber(s, wave);
  GFSetStepSemitone(s, semi);
  s.fine = static_cast<int8_t>(fine);
  GFSetBE16(s.duration, static_cast<uint32_t>(duration));
  GFSetBE16(s.xfade, static_cast<uint32_t>(crossfade));
  s.level = static_cast<uint8_t>(level);
  s.threshold = 127;
  GFLinkStep(m_seqEditHeader, m_seqEditPool, f, position);
  GFUpdateWaveSeqDerived(m_seqEditHeader, m_seqEditPool.steps, kGFStepPoolSize);
  NotifyWaveSeqState(bank, seq);
  return true;
}

bool CGFSynth::insertWaveSeqStep(int bank, int seq, int position, int /*waveBank*/, int wave, int duration,
                                 int crossfade, int level, int semi, int fine)
{
  return insertWaveSeqStep(bank, seq, position, wave, duration, crossfade, level, semi, fine);
}

bool CGFSynth::deleteWaveSeqStep(int bank, int seq, int position)
{
  if (!ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank || position < 0) return false;
  const int count = getWaveSeqStepCount(bank, seq, 0);
  if (count == 0 || position >= count) return false;
  if (!EnsureWaveSeqEditBuffer(bank, seq)) return false;
  GFUnlinkStep(m_seqEditHeader, m_seqEditPool, position);
  GFUpdateWaveSeqDerived(m_seqEditHeader, m_seqEditPool.steps, kGFStepPoolSize);
  NotifyWaveSeqState(bank, seq);
  return true;
}

void CGFSynth::expandWaveSeqBank(int bank)
{
  if (!ValidBank(bank)) return;
  GFExpandWaveSeqBank(m_packedBanks[bank], m_seqBanks[bank]);
}
