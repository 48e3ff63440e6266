// The bank chunk ("GFAL") and SysEx import of CGFSynth. Both loaders check
// what they can before changing anything and run every wave sequence they
// bring in through the same validation (GFRepairWaveSeq).
#include <cstring>

#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFSysEx.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

constexpr uint8_t kChunkMagic[4] = {'G', 'F', 'A', 'L'};
constexpr uint8_t kChunkVersion[4] = {0x01, 0x00, 0x00, 0x05};

float FloatFromBits(uint32_t u)
{
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

uint32_t BitsFromFloat(float f)
{
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

int32_t LE(const uint8_t* g, int offset) { return static_cast<int32_t>(GFGetLE32(g + offset)); }

// An owner pair restored from the chunk: both valid or the buffer is empty.
void RestoreOwner(int8_t bank, int8_t number, int numberLimit, int* outBank, int* outNumber)
{
  if (bank >= 0 && bank < kGFBankCount && number >= 0 && number < numberLimit) {
    *outBank = bank;
    *outNumber = number;
  } else {
    *outBank = *outNumber = kGFNoOwner;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Bank chunk.

void CGFSynth::WriteGlobalBlock(uint8_t* g) const
{
  const GFSystemSettings& s = m_settings;
  std::memset(g, 0, kGFChunkGlobalSize);
  GFSetLE32(g + 0, BitsFromFloat(s.masterVolume));
  GFSetLE32(g + 4, BitsFromFloat(s.masterTune));
  for (int i = 0; i < 4; ++i) GFSetLE32(g + 8 + 4 * i, static_cast<uint32_t>(s.controllerNumbers[i]));
  for (int i = 0; i < 2; ++i) GFSetLE32(g + 24 + 4 * i, static_cast<uint32_t>(s.controllerPolarities[i]));
  for (int i = 0; i < 3; ++i) GFSetLE32(g + 32 + 4 * i, static_cast<uint32_t>(s.receiveFilters[i]));
  GFSetLE32(g + 44, static_cast<uint32_t>(s.transpose));
  GFSetLE32(g + 48, static_cast<uint32_t>(s.pitchBendRange));
  GFSetLE32(g + 52, static_cast<uint32_t>(s.waveSeqSync));
  for (int sc = 0; sc < 12; ++sc)
    for (int n = 0; n < 12; ++n) GFSetLE32(g + 56 + 4 * (12 * sc + n), static_cast<uint32_t>(s.userScales[sc][n]));
  GFSetLE32(g + 632, static_cast<uint32_t>(s.joystickPolarity));
}

void CGFSynth::ApplyGlobalBlock(const uint8_t* g)
{
  GFSystemSettings& s = m_settings;
  GFSystemSettings& e = m_engine;
  const float volume = FloatFromBits(GFGetLE32(g + 0));
  const float tune = FloatFromBits(GFGetLE32(g + 4));
  s.masterVolume = volume;
  s.masterTune = tune;
  for (int i = 0; i < 4; ++i) {
    s.controllerNumbers[i] = LE(g, 8 + 4 * i);
    if (s.controllerNumbers[i] >= 0 && s.controllerNumbers[i] <= 95) {
      e.controllerNumbers[i] = s.controllerNumbers[i];
      if (m_voice) m_voice->SetControllerNumber(i, s.controllerNumbers[i]);
    }
  }
  for (int i = 0; i < 2; ++i) {
    s.controllerPolarities[i] = e.controllerPolarities[i] = LE(g, 24 + 4 * i) != 0;
    if (m_voice) m_voice->SetControllerPolarity(i, s.controllerPolarities[i]);
  }
  for (int i = 0; i < 3; ++i) {
    s.receiveFilters[i] = e.receiveFilters[i] = LE(g, 32 + 4 * i) != 0;
    if (m_voice) m_voice->SetMidiReceiveFilter(i, s.receiveFilters[i]);
  }
  s.transpose = LE(g, 44);
  s.pitchBendRange = LE(g, 48);
  s.waveSeqSync = e.waveSeqSync = LE(g, 52) != 0;
  for (int sc = 0; sc < 12; ++sc)
    for (int n = 0; n < 12; ++n) {
      s.userScales[sc][n] = e.userScales[sc][n] = LE(g, 56 + 4 * (12 * sc + n));
      if (m_voice) m_voice->SetUserScaleNote(sc, n, s.userScales[sc][n]);
    }
  const int32_t joy = LE(g, 632);
  s.joystickPolarity = joy != 0;
  e.joystickPolarity = joy;
  const bool tuneOk = tune >= 420.0f && tune <= 460.0f;
  const bool transposeOk = s.transpose >= -24 && s.transpose <= 24;
  const bool bendOk = s.pitchBendRange >= 0 && s.pitchBendRange <= 12;
  if (tuneOk) e.masterTune = tune;
  if (transposeOk) e.transpose = s.transpose;
  if (bendOk) e.pitchBendRange = s.pitchBendRange;
  if (m_voice) {
    m_voice->SetWaveSeqSync(s.waveSeqSync);
    m_voice->SetJoystickPolarity(joy);
    if (tuneOk) m_voice->SetMasterTune(tune, tune * 0.0022727272f);
    if (transposeOk) {
      m_voice->SetTranspose(s.transpose);
      m_voice->AllSoundOff();
    }
    if (bendOk) m_voice->SetPitchBendRange(s.pitchBendRange);
  }
  if (m_fx && volume >= 0.0f && volume <= 1.0f) m_fx->SetMasterLevel(volume, 0);
}

uint32_t CGFSynth::getBankChunk(const uint8_t** data)
{
  if (!data) return kGFChunkFullSize;
  uint8_t* c = m_chunk;
  std::memcpy(c, kChunkMagic, 4);
  GFSetBE32(c + 4, kGFChunkFullSize);
  std::memcpy(c + 8, kChunkVersion, 4);
  std::memset(c + 12, 0, 4);
  for (int b = 0; b < kGFUserBankCount; ++b) {
    std::memcpy(c + kGFChunkPerfOffset + b * sizeof(GFPerformanceBank), &m_perfBanks[b], sizeof(GFPerformanceBank));
    std::memcpy(c + kGFChunkPatchOffset + b * sizeof(GFPatchBank), &m_patchBanks[b], sizeof(GFPatchBank));
    std::memcpy(c + kGFChunkWaveSeqOffset + b * sizeof(GFWaveSeqBank), &m_seqBanks[b], sizeof(GFWaveSeqBank));
  }
  WriteGlobalBlock(c + kGFChunkGlobalOffset);
  uint8_t* sel = c + kGFChunkSelectionOffset;
  const GFSystemSettings& s = m_settings;
  sel[0] = static_cast<uint8_t>(s.currentPerfBank);
  sel[1] = static_cast<uint8_t>(s.currentPerfNumber);
  sel[2] = static_cast<uint8_t>(s.currentPart);
  sel[3] = static_cast<uint8_t>(s.currentOsc);
  sel[4] = static_cast<uint8_t>(s.partMuteMask);
  sel[5] = static_cast<uint8_t>(s.oscMuteMask);
  sel[6] = static_cast<uint8_t>(s.selectedStep);
  sel[7] = static_cast<uint8_t>(s.reservedSelection);
  sel[8] = static_cast<uint8_t>(m_perfOwner.bank);
  sel[9] = static_cast<uint8_t>(m_perfOwner.number);
  sel[10] = static_cast<uint8_t>(m_seqOwner.bank);
  sel[11] = static_cast<uint8_t>(m_seqOwner.number);
  for (int p = 0; p < kGFPartCount; ++p) {
    sel[12 + p] = static_cast<uint8_t>(m_patchOwner[p].bank);
    sel[20 + p] = static_cast<uint8_t>(m_patchOwner[p].number);
  }
  sel[28] = static_cast<uint8_t>(m_reservedInt);
  sel[29] = static_cast<uint8_t>(m_output34);
  std::memcpy(c + kGFChunkPerfEditOffset, &m_perfEdit, sizeof m_perfEdit);
  std::memcpy(c + kGFChunkPatchEditOffset, m_patchEdit, sizeof m_patchEdit);
  for (int i = 0; i < kGFFxWordCount; ++i)
    GFSetBE32(c + kGFChunkFxSettingsOffset + 4 * i, static_cast<uint32_t>(m_perfEditFx.w[i]));
  std::memcpy(c + kGFChunkSeqEditHeaderOffset, &m_seqEditHeader, sizeof m_seqEditHeader);
  std::memcpy(c + kGFChunkSeqEditPoolOffset, &m_seqEditPool, sizeof m_seqEditPool);
  std::memcpy(c + kGFChunkSeqEditNameOffset, m_seqEditName, sizeof m_seqEditName);
  std::memset(c + kGFChunkSeqEditNameOffset + 8, 0, kGFChunkFullSize - (kGFChunkSeqEditNameOffset + 8));
  *data = m_chunk;
  return kGFChunkFullSize;
}

bool CGFSynth::prepareBankChunk(const uint8_t* data, size_t size, GFBankChunkLoad* load)
{
  if (!data || !load) return false;
  if (size != kGFChunkFullSize && size != kGFChunkMiddleSize && size != kGFChunkCompactSize) return false;
  if (std::memcmp(data, kChunkMagic, 4) != 0) return false;
  load->data = data;
  load->size = size;
  load->seqs = std::make_unique_for_overwrite<GFWaveSeqBank[]>(kGFUserBankCount);
  if (size == kGFChunkCompactSize) {
    load->packed = std::make_unique_for_overwrite<GFPackedWaveSeqBank[]>(kGFUserBankCount);
    for (int b = 0; b < kGFUserBankCount; ++b) {
      std::memcpy(&load->packed[b], data + kGFChunkWaveSeqOffset + b * sizeof(GFPackedWaveSeqBank),
                  sizeof(GFPackedWaveSeqBank));
      GFExpandWaveSeqBank(load->packed[b], load->seqs[b]);
    }
    return true;
  }
  for (int b = 0; b < kGFUserBankCount; ++b) {
    std::memcpy(&load->seqs[b], data + kGFChunkWaveSeqOffset + b * sizeof(GFWaveSeqBank), sizeof(GFWaveSeqBank));
    GFRepairWaveSeqBank(load->seqs[b]);
  }
  if (size != kGFChunkFullSize) return true;
  load->seqEditHeader = std::make_unique<GFWaveSeqHeader>();
  load->seqEditPool = std::make_unique<GFStepPool>();
  std::memcpy(load->seqEditHeader.get(), data + kGFChunkSeqEditHeaderOffset, sizeof(GFWaveSeqHeader));
  std::memcpy(load->seqEditPool.get(), data + kGFChunkSeqEditPoolOffset, sizeof(GFStepPool));
  // An empty edit buffer is never played or read; repairing its zeroed pool
  // would only make the chunk read back differently from what was saved.
  const uint8_t* sel = data + kGFChunkSelectionOffset;
  int owner = kGFNoOwner, number = kGFNoOwner;
  RestoreOwner(static_cast<int8_t>(sel[10]), static_cast<int8_t>(sel[11]), kGFWaveSeqsPerBank, &owner, &number);
  if (owner >= 0) GFRepairWaveSeq(*load->seqEditHeader, *load->seqEditPool);
  return true;
}

bool CGFSynth::setBankChunk(const uint8_t* data, size_t size)
{
  GFBankChunkLoad load;
  if (!prepareBankChunk(data, size, &load)) return false;
  commitBankChunk(load);
  return true;
}

void CGFSynth::commitBankChunk(const GFBankChunkLoad& load)
{
  const uint8_t* data = load.data;
  const size_t size = load.size;
  if (!data || !load.seqs) return;
  m_auditionActive = false;
  m_savedPerf = nullptr;
  for (int b = 0; b < kGFUserBankCount; ++b) {
    std::memcpy(&m_perfBanks[b], data + kGFChunkPerfOffset + b * sizeof(GFPerformanceBank),
                sizeof(GFPerformanceBank));
    std::memcpy(&m_patchBanks[b], data + kGFChunkPatchOffset + b * sizeof(GFPatchBank), sizeof(GFPatchBank));
    std::memcpy(&m_seqBanks[b], &load.seqs[b], sizeof(GFWaveSeqBank));
  }
  if (size == kGFChunkCompactSize) {
    for (int b = 0; b < kGFUserBankCount; ++b)
      std::memcpy(&m_packedBanks[b], &load.packed[b], sizeof(GFPackedWaveSeqBank));
    ApplyGlobalBlock(data + kGFChunkCompactGlobalOffset);
  } else {
    ApplyGlobalBlock(data + kGFChunkGlobalOffset);
  }
  if (m_voice) m_voice->AllSoundOff();

  if (size != kGFChunkFullSize) {
    m_settings.currentPerfBank = 0;
    m_settings.currentPerfNumber = 0;
    ClearEditBuffers();
    selectPerformance(0, 0);
    return;
  }

  const uint8_t* sel = data + kGFChunkSelectionOffset;
  const auto s8 = [&](int i) { return static_cast<int8_t>(sel[i]); };
  int bank = s8(0), number = s8(1);
  if (bank < 0 || bank >= kGFBankCount || number < 0 || number >= kGFPerfsPerBank) bank = number = 0;
  // Selection bytes index arrays later (the current part picks the patch a
  // write stores): out-of-range values fall back to the defaults.
  m_settings.currentPart = (s8(2) >= 0 && s8(2) < kGFPartCount) ? s8(2) : 0;
  m_settings.currentOsc = (s8(3) >= 0 && s8(3) < kGFOscCount) ? s8(3) : 0;
  m_settings.partMuteMask = sel[4];
  m_settings.oscMuteMask = sel[5] & 0x0F;
  m_settings.selectedStep = sel[6] == 0xFF ? -1 : sel[6];
  m_settings.reservedSelection = s8(7);
  RestoreOwner(s8(8), s8(9), kGFPerfsPerBank, &m_perfOwner.bank, &m_perfOwner.number);
  RestoreOwner(s8(10), s8(11), kGFWaveSeqsPerBank, &m_seqOwner.bank, &m_seqOwner.number);
  for (int p = 0; p < kGFPartCount; ++p)
    RestoreOwner(s8(12 + p), s8(20 + p), kGFPatchesPerBank, &m_patchOwner[p].bank, &m_patchOwner[p].number);
  m_reservedInt = s8(28);
  m_output34 = s8(29);
  if (m_voice) {
    m_voice->SetCurrentPart(m_settings.currentPart);
    m_voice->SetCurrentOsc(m_settings.currentOsc);
  }
  std::memcpy(&m_perfEdit, data + kGFChunkPerfEditOffset, sizeof m_perfEdit);
  std::memcpy(m_patchEdit, data + kGFChunkPatchEditOffset, sizeof m_patchEdit);
  for (int i = 0; i < kGFFxWordCount; ++i)
    m_perfEditFx.w[i] = static_cast<int32_t>(GFGetBE32(data + kGFChunkFxSettingsOffset + 4 * i));
  std::memcpy(&m_seqEditHeader, load.seqEditHeader.get(), sizeof m_seqEditHeader);
  std::memcpy(&m_seqEditPool, load.seqEditPool.get(), sizeof m_seqEditPool);
  std::memcpy(m_seqEditName, data + kGFChunkSeqEditNameOffset, sizeof m_seqEditName);
  selectPerformance(bank, number);
}

// ---------------------------------------------------------------------------
// SysEx import.

namespace {

// Appends `size` decoded bytes for one write and returns where they start.
uint8_t* AddWrite(GFSysExImport* out, GFSysExImport::What what, int bank, int number, size_t size)
{
  const size_t at = out->bytes.size();
  out->bytes.resize(at + size);
  out->writes.push_back({what, bank, number, at, size});
  return out->bytes.data() + at;
}

// A packed wave-sequence bank from its nibbles, followed by its stored form.
void AddWaveSeqBank(GFSysExImport* out, int bank, const uint8_t* nibbles)
{
  auto packed = std::make_unique<GFPackedWaveSeqBank>();
  auto stored = std::make_unique<GFWaveSeqBank>();
  GFSysExJoinNibbles(nibbles, reinterpret_cast<uint8_t*>(packed.get()), sizeof(GFPackedWaveSeqBank));
  GFExpandWaveSeqBank(*packed, *stored);
  uint8_t* dst = AddWrite(out, GFSysExImport::kWaveSeqBank, bank, 0, sizeof *packed + sizeof *stored);
  std::memcpy(dst, packed.get(), sizeof *packed);
  std::memcpy(dst + sizeof *packed, stored.get(), sizeof *stored);
}

}  // namespace

void CGFSynth::ApplySysExGlobals(const uint8_t* g)
{
  setMasterTune(440.0f + static_cast<float>(static_cast<int8_t>(g[2])) * 0.2020202f);
  setPitchBendRange(g[4]);
  for (int i = 0; i < 2; ++i)
    if (g[11 + i] <= 95) setControllerNumber(i, g[11 + i]);
  setMidiReceiveFilter(1, g[19] != 0);
  setMidiReceiveFilter(2, g[20] != 0);
  setMidiReceiveFilter(0, g[22] != 0);
  setWaveSeqSync(g[32] != 0);
}

void CGFSynth::ApplySysExScales(const uint8_t* v, int count)
{
  for (int i = 0; i < count; ++i) setUserScaleNote(i / 12, i % 12, static_cast<int8_t>(v[i]));
}

// Decodes one message into `out`; the answer is the kind importSysEx gives.
int CGFSynth::PrepareOne(const uint8_t* data, size_t size, int bank, int number, GFSysExImport* out)
{
  ++out->report.messages;
  const int kind = GFSysExKindOf(data, size);
  const GFSysExKindInfo* info = GFSysExKindTable(kind);
  // Nothing is read past the end of what the caller has.
  if (!info || size < info->size) return -1;
  switch (kind) {
    case kGFSysExSinglePatch:
    case kGFSysExSinglePerf: {
      if (bank == -1 || number == -1) {
        bank = data[5];
        number = data[6];
      }
      const int limit = kind == kGFSysExSinglePatch ? kGFPatchesPerBank : kGFPerfsPerBank;
      if (bank < 0 || bank >= kGFUserBankCount || number < 0 || number >= limit) return -1;
      uint8_t record[sizeof(GFPatch)];
      if (!GFSysExUnpackNibbles(data + 7, record, info->data)) return -1;
      std::memcpy(AddWrite(out, kind == kGFSysExSinglePatch ? GFSysExImport::kPatch : GFSysExImport::kPerformance,
                           bank, number, info->data),
                  record, info->data);
      break;
    }
    case kGFSysExAllPatches:
    case kGFSysExAllPerfs:
    case kGFSysExWaveSeqs: {
      if (bank == -1) bank = data[5];
      if (bank < 0 || bank >= kGFUserBankCount) return -1;
      const uint8_t* n = data + 6;
      if (n[2 * info->data + 1] != 0xF7 || !GFSysExChecksumOk(n, 2 * info->data, n[2 * info->data])) return -1;
      if (kind == kGFSysExWaveSeqs)
        AddWaveSeqBank(out, bank, n);
      else
        GFSysExJoinNibbles(n,
                           AddWrite(out, kind == kGFSysExAllPatches ? GFSysExImport::kPatchBank
                                                                  : GFSysExImport::kPerformanceBank,
                                    bank, 0, info->data),
                           info->data);
      break;
    }
    case kGFSysExGlobals: {
      uint8_t g[34];
      if (!GFSysExUnpackNibbles(data + 5, g, 34)) return -1;
      std::memcpy(AddWrite(out, GFSysExImport::kGlobals, 0, 0, sizeof g), g, sizeof g);
      out->imported = true;
      ++out->report.taken;
      return -1;
    }
    case kGFSysExGlobals2: {
      uint8_t g[20];
      if (!GFSysExUnpackNibbles(data + 5, g, 20)) return -1;
      std::memcpy(AddWrite(out, GFSysExImport::kGlobals2, 0, 0, sizeof g), g, sizeof g);
      out->imported = true;
      ++out->report.taken;
      return -1;
    }
    case kGFSysExMicroTune:
      if (data[296] != 0xF7 || !GFSysExChecksumOk(data + 5, 290, data[295])) return -1;
      // The 145th value is refused by the setter: there are 12 x 12 notes.
      GFSysExJoinNibbles(data + 5, AddWrite(out, GFSysExImport::kScales, 0, 0, 145), 145);
      break;
    case kGFSysExAllData: {
      // The chained messages behind the all-data dump are checked first: a
      // tail whose bytes do not hold together leaves everything as it was.
      for (size_t at = kGFSysExAllDataSize; at < size;) {
        size_t msgSize = 0;
        if (!GFSysExValidate(data + at, size - at, &msgSize)) return -1;
        at += msgSize;
      }
      uint8_t g[34];
      GFSysExJoinNibbles(data + 5, g, 34);
      std::memcpy(AddWrite(out, GFSysExImport::kGlobals, 0, 0, sizeof g), g, sizeof g);
      GFSysExJoinNibbles(data + 2827, AddWrite(out, GFSysExImport::kScales, 0, 0, 144), 144);
      for (int b = 0; b < 2; ++b)
        GFSysExJoinNibbles(data + 3631 + 18100 * b, AddWrite(out, GFSysExImport::kPerformanceBank, b, 0,
                                                             sizeof(GFPerformanceBank)),
                           sizeof(GFPerformanceBank));
      for (int b = 0; b < 2; ++b)
        GFSysExJoinNibbles(data + 39831 + 29820 * b,
                           AddWrite(out, GFSysExImport::kPatchBank, b, 0, sizeof(GFPatchBank)), sizeof(GFPatchBank));
      for (int b = 0; b < 2; ++b) AddWaveSeqBank(out, b, data + 99471 + 17568 * b);
      out->imported = true;
      ++out->report.taken;
      // Each chained message is taken as if it came alone; one that holds
      // together but is refused (a dump aimed at a ROM bank, a kind this
      // synthesizer does not import) is passed over and the rest go on.
      for (size_t at = kGFSysExAllDataSize; at < size;) {
        size_t msgSize = 0;
        GFSysExValidate(data + at, size - at, &msgSize);
        const int taken = out->report.taken;
        PrepareOne(data + at, msgSize, -1, -1, out);
        if (out->report.taken == taken) ++out->report.skipped;
        at += msgSize;
      }
      return kind;
    }
    default:
      return -1;
  }
  out->imported = true;
  ++out->report.taken;
  return kind;
}

bool CGFSynth::prepareSysEx(const uint8_t* data, size_t size, int expectedKind, int bank, int number,
                            GFSysExImport* out)
{
  if (!out) return false;
  *out = GFSysExImport{};
  if (data && expectedKind >= -1 && expectedKind < kGFSysExKindCount)
    out->report.kind = PrepareOne(data, size, bank, number, out);
  if (!out->imported) {
    // Nothing of a refused file is taken, not even what came before the refusal.
    out->writes.clear();
    out->bytes.clear();
    out->report.taken = 0;
  }
  return out->imported;
}

void CGFSynth::commitSysEx(const GFSysExImport& in)
{
  if (!in.imported) return;
  for (const GFSysExImport::Write& w : in.writes) {
    const uint8_t* b = in.bytes.data() + w.at;
    switch (w.what) {
      case GFSysExImport::kPatch: std::memcpy(&m_patchBanks[w.bank].patch[w.number], b, sizeof(GFPatch)); break;
      case GFSysExImport::kPerformance:
        std::memcpy(&m_perfBanks[w.bank].perf[w.number], b, sizeof(GFPerformance));
        break;
      case GFSysExImport::kPatchBank: std::memcpy(&m_patchBanks[w.bank], b, sizeof(GFPatchBank)); break;
      case GFSysExImport::kPerformanceBank: std::memcpy(&m_perfBanks[w.bank], b, sizeof(GFPerformanceBank)); break;
      case GFSysExImport::kWaveSeqBank:
        std::memcpy(&m_packedBanks[w.bank], b, sizeof(GFPackedWaveSeqBank));
        std::memcpy(&m_seqBanks[w.bank], b + sizeof(GFPackedWaveSeqBank), sizeof(GFWaveSeqBank));
        break;
      case GFSysExImport::kGlobals: ApplySysExGlobals(b); break;
      case GFSysExImport::kGlobals2:
        if (b[2] < 96) setControllerNumber(2, b[2]);
        if (b[3] <= 95) setControllerNumber(3, b[3]);
        setTranspose(static_cast<int8_t>(b[5]));
        break;
      case GFSysExImport::kScales: ApplySysExScales(b, static_cast<int>(w.size)); break;
    }
  }
}

int CGFSynth::importSysEx(const uint8_t* data, size_t size, int expectedKind, int bank, int number, bool* imported,
                          GFSysExReport* report)
{
  GFSysExImport prepared;
  prepareSysEx(data, size, expectedKind, bank, number, &prepared);
  commitSysEx(prepared);
  if (imported) *imported = prepared.imported;
  if (report) *report = prepared.report;
  return prepared.report.kind;
}
