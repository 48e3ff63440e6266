// Names, renames and the three writes into the user banks.
#include <cstring>

#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

bool ValidBank(int b) { return b >= 0 && b < kGFBankCount; }
bool ValidUserBank(int b) { return b >= 0 && b < kGFUserBankCount; }

// A caller's name read as `n` characters, each outside 32..126 a blank; a
// name that ends early in a NUL counts as blanks from there on.
void NormalizeCallerName(const char* name, char* out, int n)
{
  bool ended = false;
  for (int i = 0; i < n; ++i) {
    if (!ended && name[i] == '\0') ended = true;
    out[i] = ended ? ' ' : GFDisplayChar(name[i]);
  }
}

void ReadDisplay(const char* src, char* buffer, int n)
{
  for (int i = 0; i < n; ++i) buffer[i] = GFDisplayChar(src[i]);
  buffer[n] = '\0';
}

}  // namespace

bool CGFSynth::getPerfName(int bank, int perf, char* buffer) const
{
  return getPerfNameWithEdits(bank, perf, buffer, 1);
}

bool CGFSynth::getPerfNameWithEdits(int bank, int perf, char* buffer, int fromStored) const
{
  if (!buffer) return false;
  if (!ValidBank(bank) || perf < 0 || perf >= kGFPerfsPerBank) {
    buffer[0] = '\0';
    return false;
  }
  const GFPerformance& p = (!fromStored && m_perfOwner.is(bank, perf)) ? m_perfEdit : m_perfBanks[bank].perf[perf];
  for (int i = 0; i < 15; ++i) buffer[i] = GFPerfDisplayChar(p.name[i]);
  buffer[15] = '\0';
  return true;
}

bool CGFSynth::getPatchName(int bank, int patch, char* buffer, int fromStored) const
{
  if (!buffer) return false;
  if (!ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank) {
    buffer[0] = '\0';
    return false;
  }
  const GFPatch* src = &m_patchBanks[bank].patch[patch];
  if (!fromStored) {
    for (int p = 0; p < kGFPartCount; ++p) {
      if (!PartUses(p, bank, patch)) continue;
      if (m_patchOwner[p].is(bank, patch))
        src = &m_patchEdit[p];
      else if (m_partPatch[p])
        src = m_partPatch[p];
      break;
    }
  }
  ReadDisplay(src->name, buffer, 15);
  return true;
}

bool CGFSynth::getStoredPatchName(int bank, int patch, char* buffer) const
{
  return getPatchName(bank, patch, buffer, 1);
}

bool CGFSynth::getWaveName(int bank, int wave, char* buffer, int fromStored) const
{
  if (!buffer) return false;
  if (!ValidBank(bank) || wave < 0 || wave >= kGFWaveNumberCount) {
    buffer[0] = '\0';
    return false;
  }
  if (wave < kGFFirstRomWave) {
    const char* name = getWaveSeqNameRef(bank, wave, fromStored);
    buffer[0] = '*';
    for (int i = 0; i < kGFWaveSeqNameSize; ++i) buffer[1 + i] = GFDisplayChar(name[i]);
    buffer[9] = ' ';
    buffer[10] = '\0';
    return true;
  }
  ReadDisplay(m_romWaveNames[wave - kGFFirstRomWave], buffer, 10);
  return true;
}

bool CGFSynth::getStoredWaveName(int bank, int wave, char* buffer) const { return getWaveName(bank, wave, buffer, 1); }

bool CGFSynth::setPerfName(int bank, int perf, const char* name)
{
  if (!name || !IsCurrent(bank, perf)) return false;
  char given[15], stored[16];
  NormalizeCallerName(name, given, 15);
  getPerfName(bank, perf, stored);
  NormalizeCallerName(stored, stored, 15);
  if (std::memcmp(given, stored, 15) == 0 && !m_perfOwner.is(bank, perf)) {
    Notify(kGFPerfEqual, bank, perf);
    return false;
  }
  if (!EnsurePerfEditBuffer()) return false;
  std::memset(m_perfEdit.name, 0, sizeof m_perfEdit.name);
  for (int i = 0; i < 15 && name[i] != '\0'; ++i) m_perfEdit.name[i] = name[i];
  NotifyPerfState();
  return true;
}

bool CGFSynth::setPatchName(int bank, int patch, const char* name)
{
  if (!name || !ValidBank(bank) || patch < 0 || patch >= kGFPatchesPerBank) return false;
  char given[15], stored[16];
  NormalizeCallerName(name, given, 15);
  getStoredPatchName(bank, patch, stored);
  NormalizeCallerName(stored, stored, 15);
  if (std::memcmp(given, stored, 15) == 0) {
    if (!AnyPartOwnsPatch(bank, patch)) return false;
  }
  for (int p = 0; p < kGFPartCount; ++p) {
    if (!PartUses(p, bank, patch)) continue;
    TakePatchEditBuffer(p, bank, patch);
    std::memcpy(m_patchEdit[p].name, given, 15);
    m_patchEdit[p].name[15] = '\0';
    NotifyPartPatchState(p);
  }
  return true;
}

bool CGFSynth::setWaveSeqName(int bank, int seq, const char* name)
{
  if (!name || !ValidBank(bank) || seq < 0 || seq >= kGFWaveSeqsPerBank) return false;
  char given[8], stored[8];
  NormalizeCallerName(name, given, 8);
  const char* sname = m_seqBanks[bank].names[seq];
  for (int i = 0; i < 8; ++i) stored[i] = GFDisplayChar(sname[i]);
  if (std::memcmp(given, stored, 8) == 0 && !m_seqOwner.is(bank, seq)) {
    Notify(kGFWaveSeqEqual, bank, seq);
    return false;
  }
  if (!EnsureWaveSeqEditBuffer(bank, seq)) return false;
  bool ended = false;
  for (int i = 0; i < kGFWaveSeqNameSize; ++i) {
    m_seqEditName[i] = ended ? '\0' : name[i];
    if (!ended && name[i] == '\0') ended = true;
  }
  NotifyWaveSeqState(bank, seq);
  return true;
}

bool CGFSynth::writePerformance(int bank, int number)
{
  if (!ValidUserBank(bank) || number < 0 || number >= kGFPerfsPerBank) return false;
  const int cb = m_settings.currentPerfBank;
  const int cn = m_settings.currentPerfNumber;
  if (!ValidBank(cb) || cn < 0 || cn >= kGFPerfsPerBank) return false;
  GFPerformance& dst = m_perfBanks[bank].perf[number];
  if (m_perfOwner.is(cb, cn)) {
    GFPackFxBlock(&m_perfEditFx, m_perfEdit.fxBlock);
    std::memcpy(&dst, &m_perfEdit, sizeof dst);
    // The source shows its stored version again (the edits when it was
    // written onto itself).
    if (m_curPerf == &m_perfEdit) m_curPerf = &m_perfBanks[cb].perf[cn];
    if (m_auditionActive && m_savedPerf == &m_perfEdit) m_savedPerf = &m_perfBanks[cb].perf[cn];
    m_perfOwner.clear();
    Notify(kGFPerfDropped, cb, cn);
    NotifyPerfState();
  } else {
    std::memcpy(&dst, &m_perfBanks[cb].perf[cn], sizeof dst);
  }
  return true;
}

bool CGFSynth::writePatch(int bank, int patch)
{
  if (!ValidUserBank(bank) || patch < 0 || patch >= kGFPatchesPerBank) return false;
  const int part = m_settings.currentPart;
  if (part < 0 || part >= kGFPartCount) return false;
  const GFPart& pr = m_curPerf->parts[part];
  const int sb = GFPartBank(pr);
  const int sn = pr.patchNum;
  if (!ValidBank(sb) || sn < 0 || sn >= kGFPatchesPerBank) return false;
  GFPatch& dst = m_patchBanks[bank].patch[patch];
  if (!m_patchOwner[part].is(sb, sn)) {
    std::memcpy(&dst, &m_patchBanks[sb].patch[sn], sizeof dst);
    return true;
  }
  // Copy first: the destination may be the source itself.
  GFPatch edited;
  std::memcpy(&edited, &m_patchEdit[part], sizeof edited);
  std::memcpy(&dst, &edited, sizeof dst);
  for (int p = 0; p < kGFPartCount; ++p) {
    const GFPart& q = m_curPerf->parts[p];
    const int qb = GFPartBank(q);
    const int qn = q.patchNum;
    if (!ValidBank(qb) || qn < 0 || qn >= kGFPatchesPerBank) continue;
    if (qb == sb && qn == sn) {
      const Owner old = m_patchOwner[p];
      m_partPatch[p] = &m_patchBanks[sb].patch[sn];
      m_patchOwner[p].clear();
      GFUpdateMixEnv(*m_partPatch[p]);
      Notify(kGFPatchDropped, p, old.bank, old.number);
    }
    NotifyPartPatchState(p);
  }
  return true;
}

bool CGFSynth::writeWaveSeq(int bank, int number)
{
  if (!ValidUserBank(bank) || number < 0 || number >= kGFWaveSeqsPerBank) return false;
  GFWaveSeqBank& db = m_seqBanks[bank];
  if (m_seqOwner.valid()) {
    const Owner old = m_seqOwner;
    std::memcpy(&db.headers[number], &m_seqEditHeader, sizeof m_seqEditHeader);
    std::memcpy(&db.pools[number], &m_seqEditPool, sizeof m_seqEditPool);
    std::memcpy(db.names[number], m_seqEditName, kGFWaveSeqNameSize);
    Notify(kGFWaveSeqDropped, old.bank, old.number);
    m_seqOwner.clear();
    NotifyWaveSeqState(old.bank, old.number);
    return true;
  }
  // No edits: copy the sequence the current part's patch plays on the
  // current oscillator.
  const int part = m_settings.currentPart;
  const int osc = m_settings.currentOsc;
  if (part < 0 || part >= kGFPartCount || osc < 0 || osc >= kGFOscCount) return false;
  const GFPatch* patch = m_partPatch[part];
  if (!patch) return false;
  const int wb = GFOscBank(*patch, osc);
  const int wn = GFOscWaveNumber(patch->osc[osc]);
  if (!ValidBank(wb) || wn < 0 || wn >= kGFWaveSeqsPerBank) return false;
  if (wb == bank && wn == number) return true;
  const GFWaveSeqBank& sb = m_seqBanks[wb];
  std::memcpy(&db.headers[number], &sb.headers[wn], sizeof(GFWaveSeqHeader));
  std::memcpy(&db.pools[number], &sb.pools[wn], sizeof(GFStepPool));
  std::memcpy(db.names[number], sb.names[wn], kGFWaveSeqNameSize);
  return true;
}
