#include "glideformer/core/GFSynth.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "glideformer/core/GFWaveSeq.h"
#include "platform/vst2/vst2.h"

namespace {

constexpr int kInitialBlockSize = 1024;
constexpr float kTuneRatioPerHz = 0.0022727272f;

// Order in which a performance's effect settings reach the processor: its
// own parameter index and the GFFxSettings word.
struct OwnSend {
  int index;
  int word;
};
constexpr OwnSend kOwnSends[9] = {
    {2, kGFFxRouting},    {0, kGFFxFx1Code},    {1, kGFFxFx2Code},    {4, kGFFxMix3Level}, {5, kGFFxMix3Source},
    {6, kGFFxMix3Amount}, {8, kGFFxMix4Level},  {9, kGFFxMix4Source}, {10, kGFFxMix4Amount},
};

}  // namespace

CGFSynth::CGFSynth(IGFSynthHost* host, const GFFactoryImage& factory, IGFVoiceLink* voice, IGFFxLink* fx)
    : m_host(host), m_voice(voice), m_fx(fx)
{
  std::memset(m_romWaveNames, 0, sizeof m_romWaveNames);
  std::memset(&m_initPerf, 0, sizeof m_initPerf);
  std::memset(&m_initPatch, 0, sizeof m_initPatch);
  std::memset(m_chunk, 0, sizeof m_chunk);
  SetBlockSize(kInitialBlockSize);
  m_sampleRate = 44100.0f;
  LoadFactory(factory);
  for (int b = 0; b < kGFBankCount; ++b) expandWaveSeqBank(b);
  ClearEditBuffers();
  m_settings = GFSystemSettings{};
  for (GFPatch*& p : m_partPatch) p = nullptr;
  m_curPerf = &m_perfBanks[0].perf[0];
  PushSettingsToEngine();
  if (m_fx) m_fx->SetMasterLevel(1.0f, 0);
  selectPerformance(0, 0);
  if (m_voice) m_voice->SetPerformanceSource(&m_curPerf);
  m_auditionActive = false;
  m_savedPerf = nullptr;
  m_output34 = 1;
  m_reservedInt = 0;
}

CGFSynth::~CGFSynth()
{
  for (float*& b : m_bus) {
    std::free(b);
    b = nullptr;
  }
}

void CGFSynth::AttachEngines(IGFVoiceLink* voice, IGFFxLink* fx)
{
  m_voice = voice;
  m_fx = fx;
  PushSettingsToEngine();
  if (m_fx) m_fx->SetMasterLevel(m_settings.masterVolume, 0);
  if (m_voice) m_voice->SetPerformanceSource(&m_curPerf);
  GFFxSettings scratch;
  SendFxSettings(CurrentFxSettings(scratch));
}

bool CGFSynth::LoadFactory(const GFFactoryImage& factory)
{
  for (int b = 0; b < kGFBankCount; ++b) {
    std::memset(&m_perfBanks[b], 0, sizeof m_perfBanks[b]);
    std::memset(&m_patchBanks[b], 0, sizeof m_patchBanks[b]);
    std::memset(&m_packedBanks[b], 0, sizeof m_packedBanks[b]);
  }
  if (!factory.valid()) return false;
  const uint8_t* p = factory.data;
  for (int b = 0; b < kGFBankCount; ++b) {
    std::memcpy(&m_perfBanks[b], p, sizeof m_perfBanks[b]);
    p += sizeof m_perfBanks[b];
    std::memcpy(&m_patchBanks[b], p, sizeof m_patchBanks[b]);
    p += sizeof m_patchBanks[b];
    std::memcpy(&m_packedBanks[b], p, sizeof m_packedBanks[b]);
    p += sizeof m_packedBanks[b];
  }
  std::memcpy(&m_initPerf, p, sizeof m_initPerf);
  p += sizeof m_initPerf;
  std::memcpy(&m_initPatch, p, sizeof m_initPatch);
  p += sizeof m_initPatch;
  std::memcpy(m_romWaveNames, p, sizeof m_romWaveNames);
  for (auto& n : m_romWaveNames) n[kGFRomWaveNameSize - 1] = '\0';
  return true;
}

void CGFSynth::SetRomWaveNames(const char (*names)[kGFRomWaveNameSize])
{
  if (!names) return;
  std::memcpy(m_romWaveNames, names, sizeof m_romWaveNames);
  for (auto& n : m_romWaveNames) n[kGFRomWaveNameSize - 1] = '\0';
}

void CGFSynth::ClearEditBuffers()
{
  m_perfOwner.clear();
  for (Owner& o : m_patchOwner) o.clear();
  m_seqOwner.clear();
  std::memset(&m_perfEdit, 0, sizeof m_perfEdit);
  std::memset(m_patchEdit, 0, sizeof m_patchEdit);
  std::memset(&m_perfEditFx, 0, sizeof m_perfEditFx);
  std::memset(&m_seqEditHeader, 0, sizeof m_seqEditHeader);
  std::memset(&m_seqEditPool, 0, sizeof m_seqEditPool);
  std::memset(m_seqEditName, 0, sizeof m_seqEditName);
}

void CGFSynth::PushSettingsToEngine()
{
  m_engine = m_settings;
  if (!m_voice) return;
  const GFSystemSettings& s = m_settings;
  for (int i = 0; i < 4; ++i) m_voice->SetControllerNumber(i, s.controllerNumbers[i]);
  for (int i = 0; i < 2; ++i) m_voice->SetControllerPolarity(i, s.controllerPolarities[i]);
  for (int i = 0; i < 3; ++i) m_voice->SetMidiReceiveFilter(i, s.receiveFilters[i]);
  m_voice->SetMasterTune(s.masterTune, s.masterTune * kTuneRatioPerHz);
  m_voice->SetTranspose(s.transpose);
  m_voice->AllSoundOff();
  m_voice->SetWaveSeqSync(s.waveSeqSync);
  m_voice->SetPitchBendRange(s.pitchBendRange);
  m_voice->SetJoystickPolarity(s.joystickPolarity);
  for (int sc = 0; sc < 12; ++sc)
    for (int n = 0; n < 12; ++n) m_voice->SetUserScaleNote(sc, n, s.userScales[sc][n]);
  m_voice->SetCurrentPart(s.currentPart);
  m_voice->SetCurrentOsc(s.currentOsc);
  m_voice->SetPartMuteMask(s.partMuteMask);
  m_voice->SetOscMuteMask(s.oscMuteMask);
  m_voice->SetSelectedStep(s.selectedStep);
}

void CGFSynth::ApplyDefaultSettings()
{
  m_settings = GFSystemSettings{};
  PushSettingsToEngine();
}

// ---------------------------------------------------------------------------
// Audio and MIDI.

void CGFSynth::SetSampleRate(float rate) { m_sampleRate = rate; }
float CGFSynth::GetSampleRate() const { return m_sampleRate; }

void CGFSynth::SetBlockSize(int frames)
{
  for (float*& b : m_bus) {
    std::free(b);
    b = nullptr;
  }
  m_blockSize = 0;
  if (frames <= 0) return;
  for (float*& b : m_bus) {
    b = static_cast<float*>(std::calloc(static_cast<size_t>(frames), sizeof(float)));
    if (!b) {
      // Without all four buses the object renders silence.
      for (float*& c : m_bus) {
        std::free(c);
        c = nullptr;
      }
      return;
    }
  }
  m_blockSize = frames;
}

int CGFSynth::ProcessEvents(const VstEvents* events)
{
  if (!events) return 1;
  for (int i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = events->events[i];
    if (!e || e->type != kVstMidiType) continue;
    const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
    if (m_voice)
      m_voice->PostMidi(static_cast<uint8_t>(m->midiData[0]), static_cast<uint8_t>(m->midiData[1] & 127),
                        static_cast<uint8_t>(m->midiData[2] & 127), static_cast<uint32_t>(m->deltaFrames));
  }
  return 1;
}

void CGFSynth::Process(float** inputs, float** outputs, int frames)
{
  if (!outputs || frames <= 0) return;
  if (!m_voice || !m_fx || m_blockSize <= 0 || frames > m_blockSize) {
    // Nothing to render with (or a block longer than the buses): silence.
    for (int ch = 0; ch < 4; ++ch)
      if (outputs[ch]) std::memset(outputs[ch], 0, static_cast<size_t>(frames) * sizeof(float));
    return;
  }
  m_voice->Render(inputs ? inputs[0] : nullptr, m_bus, frames);
  m_fx->ProcessReplacing(m_bus, outputs, frames);
}

void CGFSynth::ProcessReplacing(float** inputs, float** outputs, int frames) { Process(inputs, outputs, frames); }

void CGFSynth::MidiIn(int status, int data1, int data2, int deltaFrames)
{
  if (m_voice)
    m_voice->PostMidi(static_cast<uint8_t>(status), static_cast<uint8_t>(data1 & 127),
                      static_cast<uint8_t>(data2 & 127), static_cast<uint32_t>(deltaFrames));
}

void CGFSynth::Reset()
{
  if (m_voice) m_voice->ResetFromSynth();
  if (m_fx) m_fx->Reset();
}

void CGFSynth::SetTempo(float bpm)
{
  m_tempo = bpm;
  if (m_voice) m_voice->SetTempo(bpm);
}

void CGFSynth::SetFxFootswitch(int value, int time)
{
  if (m_fx) m_fx->SetTargetParameterValue(2, 12, value, time);
}

void CGFSynth::SetFxModSource(int source, float value, int time)
{
  if (m_fx) m_fx->SetModSourceValue(source, value, time);
}

bool CGFSynth::SetMasterVolume(float v)
{
  if (!(v >= 0.0f && v <= 1.0f)) return false;
  if (m_fx) m_fx->SetMasterLevel(v, 0);
  m_settings.masterVolume = v;
  return true;
}

void CGFSynth::SelectBankFromMidi(int bank)
{
  if (m_host) m_host->SetBank(bank, 0);
}

void CGFSynth::SelectProgramFromMidi(int program)
{
  if (m_host) m_host->SetProgram(program, 0);
}

void CGFSynth::OnBendRangeFromMidi(int range)
{
  if (m_host) m_host->NotifyPitchBendRange(range);
  m_settings.pitchBendRange = range;
  m_engine.pitchBendRange = range;
}

bool CGFSynth::EnableProgramChange(int flag)
{
  if (flag != 0 && flag != 1) return false;
  if (m_voice) m_voice->SetProgramChangeLock(flag == 0);
  return true;
}

// ---------------------------------------------------------------------------
// Helpers shared by the operations.

void CGFSynth::Notify(int kind, int a, int b, int c) const
{
  if (m_host) m_host->NotifyEditBuffer(kind, a, b, c);
}

void CGFSynth::NotifyPerfState() const
{
  Notify(isPerfEditUnchanged() ? kGFPerfEqual : kGFPerfDiffers, m_settings.currentPerfBank,
         m_settings.currentPerfNumber);
}

void CGFSynth::NotifyPartPatchState(int part) const
{
  const GFPart& pr = m_curPerf->parts[part];
  Notify(isPartPatchEditUnchanged(part) ? kGFPatchEqual : kGFPatchDiffers, part, GFPartBank(pr), pr.patchNum);
}

void CGFSynth::NotifyWaveSeqState(int bank, int seq) const
{
  Notify(isWaveSeqEditUnchanged(bank, seq) ? kGFWaveSeqEqual : kGFWaveSeqDiffers, bank, seq);
}

void CGFSynth::SendFxSettings(const GFFxSettings& fx) const
{
  if (!m_fx) return;
  for (const OwnSend& s : kOwnSends) {
    int v = fx.w[s.word];
    if (s.word == kGFFxFx1Code || s.word == kGFFxFx2Code) v -= kGFFxCodeOffset;
    m_fx->SetTargetParameterValue(2, s.index, v, 0);
  }
  for (int e = 0; e < 2; ++e) {
    const int type = fx.code(e) - kGFFxCodeOffset;
    for (int i = 0; i < kGFFxSlotCount; ++i) {
      const int k = GFSlotParam(type, i);
      if (k >= 0) m_fx->SetTargetParameterValue(e, k, fx.slot(e, i), 0);
    }
  }
}

// The effect settings of the current performance: the edit buffer's working
// copy when the current reference is the edit buffer, else the stored block.
const GFFxSettings& CGFSynth::CurrentFxSettings(GFFxSettings& scratch) const
{
  if (m_curPerf == &m_perfEdit) return m_perfEditFx;
  if (m_curPerf == &m_audPerf) return m_audFx;
  GFUnpackFxBlock(m_curPerf->fxBlock, &scratch);
  return scratch;
}

GFPatch* CGFSynth::PatchOfPart(const GFPart& part)
{
  const int bank = GFPartBank(part);
  const int num = part.patchNum;
  if (bank < 0 || num < 0 || num >= kGFPatchesPerBank) return nullptr;
  return &m_patchBanks[bank].patch[num];
}

bool CGFSynth::IsCurrent(int bank, int perf) const
{
  return bank == m_settings.currentPerfBank && perf == m_settings.currentPerfNumber;
}

bool CGFSynth::PartUses(int part, int bank, int patch) const
{
  const GFPart& p = m_curPerf->parts[part];
  return p.patchNum == patch && GFPartBank(p) == bank;
}

const GFPatch* CGFSynth::GetPartPatch(int part) const
{
  return (part >= 0 && part < kGFPartCount) ? m_partPatch[part] : nullptr;
}

const GFPerformance* CGFSynth::GetStoredPerformance(int bank, int perf) const
{
  if (bank < 0 || bank >= kGFBankCount || perf < 0 || perf >= kGFPerfsPerBank) return nullptr;
  return &m_perfBanks[bank].perf[perf];
}

const GFPatch* CGFSynth::GetStoredPatch(int bank, int patch) const
{
  if (bank < 0 || bank >= kGFBankCount || patch < 0 || patch >= kGFPatchesPerBank) return nullptr;
  return &m_patchBanks[bank].patch[patch];
}

const GFPackedWaveSeqBank* CGFSynth::GetPackedWaveSeqBank(int bank) const
{
  return (bank >= 0 && bank < kGFBankCount) ? &m_packedBanks[bank] : nullptr;
}

void CGFSynth::GetPatchEditOwner(int part, int* bank, int* patch) const
{
  if (part < 0 || part >= kGFPartCount) {
    *bank = *patch = kGFNoOwner;
    return;
  }
  *bank = m_patchOwner[part].bank;
  *patch = m_patchOwner[part].number;
}

// ---------------------------------------------------------------------------
// Selecting a performance.

bool CGFSynth::selectPerformance(int bank, int number)
{
  if (bank < 0 || bank >= kGFBankCount || number < 0 || number >= kGFPerfsPerBank) return false;
  m_settings.selectedStep = -1;
  m_settings.currentPerfBank = bank;
  m_settings.currentPerfNumber = number;
  m_settings.partMuteMask = 0;
  m_settings.oscMuteMask = 0;
  m_settings.reservedSelection = 0;
  if (m_voice) {
    m_voice->SetSelectedStep(-1);
    m_voice->SetPartMuteMask(0);
    m_voice->SetOscMuteMask(0);
    m_voice->CentreJoystick();
  }
  GFFxSettings scratch;
  const GFFxSettings* fx;
  if (m_perfOwner.is(bank, number)) {
    m_curPerf = &m_perfEdit;
    fx = &m_perfEditFx;
  } else {
    m_curPerf = &m_perfBanks[bank].perf[number];
    GFUnpackFxBlock(m_curPerf->fxBlock, &scratch);
    fx = &scratch;
  }
  for (int p = 0; p < kGFPartCount; ++p) {
    const GFPart& part = m_curPerf->parts[p];
    const int pb = GFPartBank(part);
    const int pn = part.patchNum;
    if (pb < 0 || pn < 0 || pn >= kGFPatchesPerBank) {
      m_partPatch[p] = nullptr;
      continue;
    }
    m_partPatch[p] = m_patchOwner[p].is(pb, pn) ? &m_patchEdit[p] : &m_patchBanks[pb].patch[pn];
    GFUpdateMixEnv(*m_partPatch[p]);
  }
  SendFxSettings(*fx);
  // A new selection ends any audition: its saved references are stale now.
  m_auditionActive = false;
  m_savedPerf = nullptr;
  Notify(isPerfEditUnchanged() ? kGFPerfEqual : kGFPerfDiffers, bank, number);
  return true;
}

// ---------------------------------------------------------------------------
// Auditions.

bool CGFSynth::StartAudition()
{
  // Only the first note-on of an audition saves the performance: a second
  // one would otherwise save the audition's own references and lose the
  // real performance.
  if (!m_auditionActive) {
    m_savedPerf = m_curPerf;
    for (int p = 0; p < kGFPartCount; ++p) m_savedPartPatch[p] = m_partPatch[p];
    m_auditionActive = true;
  }
  std::memcpy(&m_audPerf, &m_initPerf, sizeof m_audPerf);
  m_curPerf = &m_audPerf;
  for (int p = 0; p < kGFPartCount; ++p) {
    std::memcpy(&m_audPatch[p], &m_initPatch, sizeof m_audPatch[p]);
    m_partPatch[p] = &m_audPatch[p];
    GFUpdateMixEnv(m_audPatch[p]);
  }
  return true;
}

void CGFSynth::EndAudition()
{
  if (!m_auditionActive) return;
  m_curPerf = m_savedPerf ? m_savedPerf : &m_perfBanks[m_settings.currentPerfBank].perf[m_settings.currentPerfNumber];
  for (int p = 0; p < kGFPartCount; ++p) m_partPatch[p] = m_savedPartPatch[p];
  GFFxSettings scratch;
  SendFxSettings(CurrentFxSettings(scratch));
  m_auditionActive = false;
  m_savedPerf = nullptr;
}

bool CGFSynth::auditionPatch(int bank, int patch, int key, int velocity)
{
  if (bank < 0 || bank >= kGFBankCount || patch < 0 || patch >= kGFPatchesPerBank) return false;
  if (velocity == 0) {
    const bool ok = m_voice ? m_voice->Audition(key, 0) : false;
    EndAudition();
    return ok;
  }
  if (key < 0 || key > 127 || velocity < 0 || velocity > 127) return false;
  StartAudition();
  GFPatch& p0 = m_audPatch[0];
  std::memcpy(&p0, &m_patchBanks[bank].patch[patch], sizeof p0);
  GFUpdateMixEnv(p0);
  GFSetPartBank(m_audPerf.parts[0], bank);
  m_audPerf.parts[0].patchNum = static_cast<int8_t>(patch);
  for (GFOscillator& o : p0.osc) o.ampTimes[3] = 0;
  GFUnpackFxBlock(m_audPerf.fxBlock, &m_audFx);
  SendFxSettings(m_audFx);
  return m_voice ? m_voice->Audition(key, velocity) : false;
}

bool CGFSynth::auditionWave(int bank, int wave, int key, int velocity)
{
  if (bank < 0 || bank >= kGFBankCount || wave < 0 || wave >= kGFWaveNumberCount) return false;
  if (velocity == 0) {
    const bool ok = m_voice ? m_voice->Audition(key, 0) : false;
    EndAudition();
    return ok;
  }
  if (key < 0 || key > 127 || velocity < 0 || velocity > 127) return false;
  // A ROM wave asked for from a RAM bank is played from ROM11, as the
  // oscillator's wave-number parameter does: limiting it to 31 would sound
  // wave sequence 31 of the RAM bank instead.
  if (bank <= 2 && wave >= kGFFirstRomWave) bank = 10;
  StartAudition();
  GFPatch& p0 = m_audPatch[0];
  GFSetPartBank(m_audPerf.parts[0], 0);
  m_audPerf.parts[0].patchNum = 0;
  GFSetOscWaveNumber(p0.osc[0], wave);
  GFSetOscBank(p0, 0, bank);
  p0.osc[0].ampTimes[3] = 0;
  GFUnpackFxBlock(m_audPerf.fxBlock, &m_audFx);
  SendFxSettings(m_audFx);
  return m_voice ? m_voice->Audition(key, velocity) : false;
}

// ---------------------------------------------------------------------------
// Global settings.

bool CGFSynth::setControllerNumber(int index, int cc)
{
  if (index < 0 || index > 3 || cc < 0 || cc > 95) return false;
  m_settings.controllerNumbers[index] = cc;
  m_engine.controllerNumbers[index] = cc;
  if (m_voice) m_voice->SetControllerNumber(index, cc);
  return true;
}

int CGFSynth::getControllerNumber(int index) const
{
  return (index >= 0 && index <= 3) ? m_engine.controllerNumbers[index] : -1;
}

bool CGFSynth::setControllerPolarity(int index, int on)
{
  if (index < 0 || index > 1) return false;
  m_settings.controllerPolarities[index] = on != 0;
  m_engine.controllerPolarities[index] = on != 0;
  if (m_voice) m_voice->SetControllerPolarity(index, on != 0);
  return true;
}

int CGFSynth::getControllerPolarity(int index) const
{
  return (index >= 0 && index <= 1) ? m_engine.controllerPolarities[index] : -1;
}

bool CGFSynth::setMidiReceiveFilter(int index, int on)
{
  if (index < 0 || index > 2) return false;
  m_settings.receiveFilters[index] = on != 0;
  m_engine.receiveFilters[index] = on != 0;
  if (m_voice) m_voice->SetMidiReceiveFilter(index, on != 0);
  return true;
}

int CGFSynth::getMidiReceiveFilter(int index) const
{
  return (index >= 0 && index <= 2) ? m_engine.receiveFilters[index] : -1;
}

bool CGFSynth::setMasterTune(float hz)
{
  if (!(hz >= 420.0f && hz <= 460.0f)) return false;
  m_settings.masterTune = hz;
  m_engine.masterTune = hz;
  if (m_voice) m_voice->SetMasterTune(hz, hz * kTuneRatioPerHz);
  return true;
}

bool CGFSynth::setTranspose(int semitones)
{
  if (semitones < -24 || semitones > 24) return false;
  m_settings.transpose = semitones;
  m_engine.transpose = semitones;
  if (m_voice) {
    m_voice->SetTranspose(semitones);
    m_voice->AllSoundOff();
  }
  return true;
}

bool CGFSynth::setWaveSeqSync(int on)
{
  m_settings.waveSeqSync = on != 0;
  m_engine.waveSeqSync = on != 0;
  if (m_voice) m_voice->SetWaveSeqSync(on != 0);
  return true;
}

bool CGFSynth::setPitchBendRange(int semitones)
{
  if (semitones < 0 || semitones > 12) return false;
  m_settings.pitchBendRange = semitones;
  m_engine.pitchBendRange = semitones;
  if (m_voice) m_voice->SetPitchBendRange(semitones);
  return true;
}

bool CGFSynth::setUserScaleNote(int scale, int note, int value)
{
  if (scale < 0 || scale > 11 || note < 0 || note > 11) return false;
  m_settings.userScales[scale][note] = value;
  m_engine.userScales[scale][note] = value;
  if (m_voice) m_voice->SetUserScaleNote(scale, note, value);
  return true;
}

int CGFSynth::getUserScaleNote(int scale, int note) const
{
  if (scale < 0 || scale > 11 || note < 0 || note > 11) return -1;
  return m_engine.userScales[scale][note];
}

bool CGFSynth::setJoystickPolarity(int value)
{
  m_settings.joystickPolarity = value != 0;
  m_engine.joystickPolarity = value;
  if (m_voice) m_voice->SetJoystickPolarity(value);
  return true;
}

bool CGFSynth::setCurrentPart(int part)
{
  if (part < 0 || part >= kGFPartCount) return false;
  m_settings.currentPart = part;
  if (m_voice) m_voice->SetCurrentPart(part);
  return true;
}

bool CGFSynth::setCurrentOsc(int osc)
{
  if (osc < 0 || osc >= kGFOscCount) return false;
  m_settings.currentOsc = osc;
  if (m_voice) m_voice->SetCurrentOsc(osc);
  return true;
}

bool CGFSynth::setPartMuteMask(int mask)
{
  m_settings.partMuteMask = mask & 0xFF;
  if (m_voice) m_voice->SetPartMuteMask(mask & 0xFF);
  return true;
}

bool CGFSynth::setOscMuteMask(int mask)
{
  m_settings.oscMuteMask = mask & 0x0F;
  if (m_voice) m_voice->SetOscMuteMask(mask & 0x0F);
  return true;
}

bool CGFSynth::setCurrentWaveSeqStep(int step)
{
  if (step < -1 || step > 255) return false;
  m_settings.selectedStep = step;
  if (m_voice) m_voice->SetSelectedStep(step);
  return true;
}
