#include "glideformer/shell/GFCore.h"

#include <cstdio>
#include <cstring>

#include "framework/VruSystem.h"
#include "glideformer/shell/GFEngines.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFSysEx.h"
#include "glideformer/voice/GFWaveCatalog.h"
#include "glideformer/shell/GFVst.h"
#include "glideformer/shell/GFEditorLink.h"

namespace {

constexpr const char* kProductName = "GLIDEFORMER";
constexpr const char* kVendorName = "DAXO Inc.";
constexpr const char* kPresetFile = "GLIDEFORMER.fxb";
constexpr const char* kSongNames[CGFCore::kNumSongs] = {"Intro Loop", "Arpeggio", "Bass and Chord", "Octave",
                                                         "Slow Chord"};

constexpr int kBankHeaderSize = 160;
constexpr int kProgramHeaderSize = 60;
constexpr int kMaxProgramChunk = 4096;  // the core's program chunk is empty
constexpr int kSyxBufferSize = 262144;

void CopyText(char* dst, int size, const char* src)
{
  if (!dst || size <= 0) return;
  std::snprintf(dst, static_cast<size_t>(size), "%s", src);
}

void PutBE32(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t GetBE32(const uint8_t* p)
{
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

bool IsAcceptedBankChunkSize(uint32_t size)
{
  return size == 98888 || size == 468056 || size == kGFChunkFullSize;
}

}  // namespace

CGFCore::Guard::Guard(CGFCore& core) : core_(core)
{
  if (!core_.lock_) return;
  if (core_.lockOwner_.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
  core_.lock_->Wait();
  core_.lockOwner_.store(std::this_thread::get_id(), std::memory_order_release);
  acquired_ = true;
}

CGFCore::Guard::~Guard()
{
  if (!acquired_) return;
  core_.lockOwner_.store(std::thread::id(), std::memory_order_release);
  core_.lock_->Release();
}

CGFCore::CGFCore()
{
  engines_ = new CGFEngines();
  enginesOk_ = engines_->Create();
  synth_ = new CGFSynth(this, GFBuiltInFactoryImage(), engines_, engines_);
  engines_->SetSynth(synth_);
  // The names the pages list are those of the waves the engine plays.
  synth_->SetRomWaveNames(GFRomWaveNames());
  lock_ = new CVruSemaphore(0, 1);
  LoadPreset();
  // The default bank decides whether the second output pair is on.
  output34_ = synth_->getOutput34() != 0;
  songPlayer_ = new CVruSeqPlayer();
  songPlayer_->SetListener(this);
  songPlayer_->loop = true;
  songPlayer_->SetTempoMode(1);
  songPlayer_->SetSampleRate(31250.0f);
  SelectPreviewSong(0);
}

CGFCore::~CGFCore()
{
  {
    std::lock_guard<std::mutex> song(songMutex_);
    delete songPlayer_;
    songPlayer_ = nullptr;
  }
  delete lock_;
  lock_ = nullptr;
  delete synth_;
  synth_ = nullptr;
  delete engines_;
  engines_ = nullptr;
}

bool CGFCore::IsValid() const
{
  return enginesOk_ && synth_ != nullptr && lock_ != nullptr && songPlayer_ != nullptr;
}

int CGFCore::GetUniqueID() { return static_cast<int>(VstFourCC("QZGF")); }

void CGFCore::SetParameter(int part, int index, float value, int flag)
{
  if (part != 0 || index != 0) return;
  {
    // The level reaches the effect section's change queue, which the render reads.
    Guard guard(*this);
    synth_->SetMasterVolume(value);
  }
  NotifyParameterSet(0, 0, value, flag);
}

float CGFCore::GetParameter(int part, int index)
{
  if (part != 0 || index != 0) return 0.0f;
  // Hosts read parameters on any thread while another one sets them.
  Guard guard(*this);
  return synth_->GetMasterVolume();
}

void CGFCore::GetParameterName(int part, int index, char* text, int size)
{
  if (part == 0 && index == 0) CopyText(text, size, "MASTER VOLUME");
}

void CGFCore::GetParameterLabel(int part, int, char* text, int size)
{
  if (part == 0) CopyText(text, size, "");
}

int CGFCore::GetNumParams(int part) { return part == 0 ? 1 : 0; }

void CGFCore::SetProgram(int program, int)
{
  if (program < 0 || program >= kNumPrograms) return;
  Guard guard(*this);
  SetProgramLocked(program);
}

void CGFCore::SetProgramLocked(int program)
{
  synth_->setPartMuteMask(0);
  synth_->setOscMuteMask(0);
  const int oldBank = synth_->getCurrentBank();
  synth_->selectPerformance(selectedBank_, program);
  if (oldBank != selectedBank_) NotifyBankChanged(synth_->getCurrentBank());
  NotifyProgramChanged(synth_->getCurrentPerformance());
}

// The program and bank change under the lock (a MIDI program change in the
// render, the host, a bank load): they are read under it too.
int CGFCore::GetProgram()
{
  Guard guard(*this);
  return synth_->getCurrentPerformance();
}

bool CGFCore::CopyProgram(int) { return false; }

void CGFCore::SetProgramName(const char* name)
{
  if (!name) return;
  char buffer[16] = {};
  std::strncpy(buffer, name, 15);
  CGFEditorLink::TrimTrailingBlanks(buffer, 15);
  CGFEditorLink::PadWithBlanks(buffer, 15);
  char readBack[16] = {};
  {
    Guard guard(*this);
    synth_->setPerfName(GetBank(), GetProgram(), buffer);
    synth_->getPerfNameWithEdits(GetBank(), GetProgram(), readBack, 0);
  }
  NotifyProgramNameChanged(readBack);
}

void CGFCore::GetProgramNameInBank(int bank, int index, char* text, int size)
{
  if (bank < 0 || bank >= kNumBanks || index < 0 || index >= kNumPrograms || !text || size <= 0) return;
  char name[16] = {};
  {
    Guard guard(*this);  // a bank load rewrites the names
    synth_->getPerfName(bank, index, name);
  }
  CopyText(text, size, name);
}

void CGFCore::GetProgramNameIndexed(int index, char* text, int size)
{
  if (index < 0 || index >= kNumPrograms) return;
  GetProgramNameInBank(GetBank(), index, text, size);
}

void CGFCore::GetProgramName(char* text, int size) { GetProgramNameIndexed(GetProgram(), text, size); }

void CGFCore::SetBank(int bank, int)
{
  if (bank >= 0 && bank < kNumBanks) selectedBank_ = bank;
}

int CGFCore::GetBank()
{
  Guard guard(*this);
  return synth_->getCurrentBank();
}

bool CGFCore::SetBankChunk(const void* data, int size)
{
  if (!data || size <= 0) return false;
  // Checked and decoded outside the lock; the render waits only for the copy.
  GFBankChunkLoad load;
  if (!CGFSynth::prepareBankChunk(static_cast<const uint8_t*>(data), static_cast<size_t>(size), &load))
    return false;  // refused: nothing changed, nobody is told
  {
    Guard guard(*this);
    synth_->commitBankChunk(load);
    selectedBank_ = synth_->getCurrentBank();
    AdoptOutput34FromSynth();
  }
  NotifyBankChunkLoaded(data, size);
  return true;
}

void CGFCore::AdoptOutput34FromSynth()
{
  const bool on = synth_->getOutput34() != 0;
  output34_ = on;
  if (vst_) vst_->SetOutputsPending(on);
  synth_->setOutput34(on ? 1 : 0);
}

int CGFCore::GetBankChunk(void** data)
{
  if (!data) return GetBankChunkSize();  // only the size asked
  const uint8_t* image = nullptr;
  uint32_t size;
  {
    Guard guard(*this);
    size = synth_->getBankChunk(&image);
  }
  *data = const_cast<uint8_t*>(image);
  return static_cast<int>(size);
}

int CGFCore::GetBankChunkSize() { return static_cast<int>(kGFChunkFullSize); }

void CGFCore::Process(float** inputs, float** outputs, int frames)
{
  (void)inputs;
  RenderLocked(outputs, frames, false);
}

void CGFCore::ProcessReplacing(float** inputs, float** outputs, int frames)
{
  (void)inputs;
  RenderLocked(outputs, frames, true);
}

void CGFCore::RenderLocked(float** outputs, int frames, bool replacing)
{
  // The song's messages take the core lock themselves, so it advances first.
  if (songMutex_.try_lock()) {
    if (songPlayer_ && songPlayer_->playing) songPlayer_->Process(frames);
    songMutex_.unlock();
  }
  Guard guard(*this);
  PostDueMidi(frames);
  if (replacing)
    synth_->ProcessReplacing(nullptr, outputs, frames);
  else
    synth_->Process(nullptr, outputs, frames);
  coreFrames_ += static_cast<uint64_t>(frames > 0 ? frames : 0);
}

// Every message whose time falls in the block about to be rendered goes to
// the voice engine with its frame in the block; the engine applies it there.
void CGFCore::PostDueMidi(int frames)
{
  const uint64_t end = coreFrames_ + static_cast<uint64_t>(frames > 0 ? frames : 0);
  while (pendingCount_ > 0) {
    const TimedMidi& m = pendingMidi_[pendingFirst_];
    if (m.time >= end) break;
    const int offset = m.time > coreFrames_ ? static_cast<int>(m.time - coreFrames_) : 0;
    synth_->MidiIn(m.status, m.data1, m.data2, offset);
    pendingFirst_ = (pendingFirst_ + 1) % kPendingMidi;
    --pendingCount_;
  }
}

void CGFCore::DropPendingMidi()
{
  pendingFirst_ = pendingCount_ = 0;
}

void CGFCore::MidiIn(int status, int data1, int data2, int delta)
{
  Guard guard(*this);
  MidiInUnlocked(status, data1, data2, delta);
}

void CGFCore::MidiInUnlocked(int status, int data1, int data2, int delta)
{
  if (pendingCount_ == kPendingMidi) {
    // More than a ring's worth waiting: the oldest takes effect at once.
    const TimedMidi& oldest = pendingMidi_[pendingFirst_];
    synth_->MidiIn(oldest.status, oldest.data1, oldest.data2, 0);
    pendingFirst_ = (pendingFirst_ + 1) % kPendingMidi;
    --pendingCount_;
  }
  const TimedMidi m{coreFrames_ + static_cast<uint64_t>(delta > 0 ? delta : 0), static_cast<uint8_t>(status),
                    static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)};
  // Hosts send their events in time order, so this rarely moves anything.
  int at = pendingCount_;
  while (at > 0 && pendingMidi_[(pendingFirst_ + at - 1) % kPendingMidi].time > m.time) {
    pendingMidi_[(pendingFirst_ + at) % kPendingMidi] = pendingMidi_[(pendingFirst_ + at - 1) % kPendingMidi];
    --at;
  }
  pendingMidi_[(pendingFirst_ + at) % kPendingMidi] = m;
  ++pendingCount_;
  TrackHeldNotes(status, data1, data2);
  NotifyMidiIn(status, data1, data2, 0);
}

void CGFCore::TrackHeldNotes(int status, int data1, int data2)
{
  const int kind = status & 0xF0;
  const int key = data1 & 0x7F;
  if (kind == 0x90 && data2 > 0) {
    ++m_aiNoteCount[key];
    ++m_iNotesHeld;
  } else if (kind == 0x80 || kind == 0x90) {
    m_iNotesHeld -= m_aiNoteCount[key];
    m_aiNoteCount[key] = 0;
  } else if (kind == 0xB0 && (data1 == 120 || (data1 >= 123 && data1 <= 127))) {
    std::memset(m_aiNoteCount, 0, sizeof m_aiNoteCount);
    m_iNotesHeld = 0;
  }
}

void CGFCore::SetSampleRate(float rate)
{
  synth_->SetSampleRate(rate);
  std::lock_guard<std::mutex> song(songMutex_);
  if (songPlayer_) songPlayer_->SetSampleRate(rate);
}

void CGFCore::SetBlockSize(int frames)
{
  Guard guard(*this);
  synth_->SetBlockSize(frames);
}

void CGFCore::Resume()
{
  Guard guard(*this);
  DropPendingMidi();
  synth_->Reset();
}

void CGFCore::Suspend() { AllSoundOffAndReset(); }

void CGFCore::AllSoundOffAndReset()
{
  MidiIn(0xB0, 120, 0, 0);
  ResetLocked();
}

void CGFCore::ResetLocked()
{
  Guard guard(*this);
  DropPendingMidi();  // the reset empties the engine's queue too
  synth_->Reset();
}

bool CGFCore::GetEffectName(char* text, int size)
{
  CopyText(text, size, kProductName);
  return true;
}

bool CGFCore::GetProductString(char* text, int size)
{
  CopyText(text, size, kProductName);
  return true;
}

bool CGFCore::GetVendorString(char* text, int size)
{
  CopyText(text, size, kVendorName);
  return true;
}

void CGFCore::OnVruSeqPlayerMidiEvent(const unsigned char* bytes, int length, int delta)
{
  if (!bytes || length < 2) return;
  const int data2 = length >= 3 ? bytes[2] : 0;
  VruTrace("CGFCore::OnVruSeqPlayerMidiEvent() - %02x %02x %02x", bytes[0], bytes[1], data2);
  MidiIn(bytes[0], bytes[1], data2, delta);
}

void CGFCore::SelectPreviewSong(int song)
{
  std::lock_guard<std::mutex> lock(songMutex_);
  if (songPlayer_) songPlayer_->LoadSmfFromResource(PlatResName::Text("MIDI"), PlatResName::Id(128u + static_cast<unsigned>(song)));
}

void CGFCore::GetPreviewSongName(int song, char* buffer, int size)
{
  if (song < 0 || song >= kNumSongs) return;
  CopyText(buffer, size, kSongNames[song]);
}

void CGFCore::StartPreviewSong()
{
  // Locked MIDI: the editor thread must not post into the engine during a render.
  MidiIn(0xB0, 1, 0, 0);
  std::lock_guard<std::mutex> lock(songMutex_);
  if (songPlayer_) songPlayer_->Play();
}

void CGFCore::StopPreviewSong()
{
  {
    std::lock_guard<std::mutex> lock(songMutex_);
    if (songPlayer_) songPlayer_->Stop();
  }
  MidiIn(0xB0, 1, 0, 0);
}

bool CGFCore::IsPreviewSongPlaying()
{
  std::lock_guard<std::mutex> lock(songMutex_);
  return songPlayer_ && songPlayer_->playing;
}

void CGFCore::SetSongTempo(float bpm)
{
  // Called on the audio thread: skip rather than wait while the editor loads a song.
  if (!songMutex_.try_lock()) return;
  if (songPlayer_) songPlayer_->SetFixedTempo(bpm);
  songMutex_.unlock();
}

float CGFCore::GetSongTempo()
{
  std::lock_guard<std::mutex> lock(songMutex_);
  return songPlayer_ ? songPlayer_->GetFixedTempo() : 0.0f;
}

void CGFCore::SetOutput34(bool on)
{
  output34_ = on;
  if (vst_) vst_->SetOutputsPending(on);
  synth_->setOutput34(on ? 1 : 0);
}

void CGFCore::SetVst(CGFVst* vst)
{
  vst_ = vst;
  // The default bank was read before the VST object existed.
  if (vst_) vst_->SetOutputsPending(output34_);
}

void CGFCore::NotifyEditBuffer(int kind, int a, int b, int c)
{
  switch (kind) {
    case kGFPerfLoaded: VruTrace("[SET PERFORMANCE EDIT BUFFER] Bank:%2d Num:%2d", a, b); break;
    case kGFPatchLoaded: VruTrace("[SET PATCH EDIT BUFFER] Part:%d Bank:%2d Num:%2d", a, b, c); break;
    case kGFWaveSeqLoaded: VruTrace("[SET WAVESEQ EDIT BUFFER] Bank:%2d Num:%2d", a, b); break;
    case kGFPerfDropped: VruTrace("[CLEAR PERFORMANCE EDIT BUFFER] Bank:%2d Num:%2d", a, b); break;
    case kGFPatchDropped: VruTrace("[CLEAR PATCH EDIT BUFFER] Part:%d Bank:%2d Num:%2d", a, b, c); break;
    case kGFWaveSeqDropped: VruTrace("[CLEAR WAVESEQ EDIT BUFFER] Bank:%2d Num:%2d", a, b); break;
    default: break;
  }
  if (!editor_) return;
  switch (kind) {
    case kGFPerfEqual: editor_->OnPerfParamModified(a, b, false); break;
    case kGFPatchEqual: editor_->OnPatchParamModified(a, b, c, false); break;
    case kGFWaveSeqEqual: editor_->OnWaveSeqParamModified(a, b, false); break;
    case kGFPerfDiffers: editor_->OnPerfParamModified(a, b, true); break;
    case kGFPatchDiffers: editor_->OnPatchParamModified(a, b, c, true); break;
    case kGFWaveSeqDiffers: editor_->OnWaveSeqParamModified(a, b, true); break;
    default: break;
  }
}

void CGFCore::NotifyPitchBendRange(int semitones)
{
  if (editor_) editor_->OnPitchBendRangeChanged(semitones);
}

// ---------------------------------------------------------------------------
// Files

bool CGFCore::SaveChunk(CVruFile* file, bool isProgram)
{
  uint8_t* header = nullptr;
  uint8_t* data = nullptr;
  try {
    const int headerSize = isProgram ? kProgramHeaderSize : kBankHeaderSize;
    header = static_cast<uint8_t*>(VruAlloc(static_cast<size_t>(headerSize)));
    if (!header) throw "Not enough memory for loading a bank file.";
    std::memset(header, 0, static_cast<size_t>(headerSize));
    std::memcpy(header, "CcnK", 4);
    std::memcpy(header + 8, isProgram ? "FPCh" : "FBCh", 4);
    PutBE32(header + 12, 1);
    PutBE32(header + 16, static_cast<uint32_t>(GetUniqueID()));
    PutBE32(header + 20, 1);
    PutBE32(header + 24, static_cast<uint32_t>(isProgram ? GetNumParams(0) : GetNumPrograms()));
    uint32_t chunkSize = 0;
    if (isProgram) {
      GetProgramName(reinterpret_cast<char*>(header + 28), 16);
    } else {
      void* chunk = nullptr;
      chunkSize = static_cast<uint32_t>(GetBankChunk(&chunk));
      data = static_cast<uint8_t*>(VruAlloc(chunkSize));
      if (!data) throw "Out of memory for data buffer.";
      std::memcpy(data, chunk, chunkSize);
    }
    PutBE32(header + (isProgram ? 56 : 156), chunkSize);
    if (file->Write(header, static_cast<size_t>(headerSize)) != static_cast<size_t>(headerSize) ||
        (chunkSize && file->Write(data, chunkSize) != chunkSize))
      throw "Failed to write data to the file.";
    VruFree(header);
    VruFree(data);
    return true;
  } catch (const char* e) {
    VruTrace("CGFCore::SaveChunk(ptr) - %s", e);
    VruFree(header);
    VruFree(data);
    return false;
  }
}

bool CGFCore::SaveChunk(const char* name, bool isProgram)
{
  // The file object writes beside the target and only the whole file,
  // committed, replaces it: a failed save never destroys the file that was
  // there.
  try {
    if (!name || !*name) throw "Failed to open file.";
    CVruFile file;
    if (!file.Open(name, CVruFile::kWriteBinary)) throw "Failed to open file.";
    if (!SaveChunk(&file, isProgram) || !file.Commit()) throw "Failed to call SaveChunk().";
    RememberFileName(name, isProgram);
    return true;
  } catch (const char* e) {
    VruTrace("CGFCore::SaveChunk(name) - %s", e);
    return false;
  }
}

bool CGFCore::LoadChunk(CVruFile* file, bool isProgram, bool checkOnly)
{
  uint8_t* header = nullptr;
  uint8_t* data = nullptr;
  try {
    const int headerSize = isProgram ? kProgramHeaderSize : kBankHeaderSize;
    header = static_cast<uint8_t*>(VruAlloc(static_cast<size_t>(headerSize)));
    if (!header) throw "Not enough memory for loding a bank file.";
    if (file->Read(header, static_cast<size_t>(headerSize)) != static_cast<size_t>(headerSize))
      throw "The file you specified is invalid.";
    if (std::memcmp(header, "CcnK", 4) != 0) throw "The file you specified is not a VST bank or program file.";
    if (std::memcmp(header + 8, isProgram ? "FPCh" : "FBCh", 4) != 0) throw "The file you specified has bad header.";
    if (GetBE32(header + 16) != static_cast<uint32_t>(GetUniqueID()))
      throw "The file you specified is not a GLIDEFORMER file.";
    const uint32_t chunkSize = GetBE32(header + (isProgram ? 56 : 156));
    // Checked before anything is allocated: only sizes the synthesizer reads.
    if (isProgram ? chunkSize > kMaxProgramChunk : !IsAcceptedBankChunkSize(chunkSize))
      throw "The file you specified is invalid.";
    data = static_cast<uint8_t*>(VruAlloc(chunkSize));
    if (!data) throw "Not enough memory for loding a bank file.";
    if (file->Read(data, chunkSize) != chunkSize) throw "The file you specified is invalid.";
    if (!isProgram) {
      if (std::memcmp(data, "GFAL", 4) != 0) throw "The file you specified is invalid.";
      if (!checkOnly && !SetBankChunk(data, static_cast<int>(chunkSize))) throw "The file you specified is invalid.";
    }
    // A program chunk carries nothing the core keeps.
    VruFree(header);
    VruFree(data);
    return true;
  } catch (const char* e) {
    VruTrace("CGFCore::LoadChunk() - %s", e);
    VruFree(header);
    VruFree(data);
    return false;
  }
}

bool CGFCore::LoadChunk(const char* name, bool isProgram)
{
  try {
    CVruFile file;
    if (!name || !file.Open(name, CVruFile::kReadBinary)) throw "Failed to open file.";
    const bool ok = LoadChunk(&file, isProgram, false);
    file.Close();
    if (!ok) throw "Failed to call LoadChunk().";
    RememberFileName(name, isProgram);
    return true;
  } catch (const char* e) {
    VruTrace("CGFCore::LoadChunk() - %s", e);
    return false;
  }
}

void CGFCore::RememberFileName(const char* name, bool isProgram)
{
  if (isProgram || !name) return;
  // A path cut to the field's size would name another file: remember none.
  if (std::strlen(name) >= static_cast<size_t>(kLastFileSize)) {
    lastBankFile_[0] = '\0';
    return;
  }
  CopyText(lastBankFile_, kLastFileSize, name);
}

void CGFCore::GetDefaultFileName(char* buffer, int size, bool isProgram)
{
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!isProgram) {
    CopyText(buffer, size, lastBankFile_);
    return;
  }
  char effect[64] = {};
  if (GetEffectName(effect, sizeof effect)) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s_", effect);
  }
  char program[16] = {};
  GetProgramName(program, sizeof program);
  const size_t used = std::strlen(buffer);
  if (used + 1 < static_cast<size_t>(size)) std::strncat(buffer, program, static_cast<size_t>(size) - used - 1);
}

void CGFCore::GetPresetFileName(char* buffer, int size) { CopyText(buffer, size, kPresetFile); }

bool CGFCore::LoadPreset()
{
  try {
    char name[32];
    GetPresetFileName(name, sizeof name);
    char folder[4096];
    if (!VruWin32GetModuleDirectory(folder, sizeof folder)) throw "Failed to call VruWin32GetModuleDirectory().";
    char path[4096 + 40];
    if (!VruJoinPath(path, sizeof path, folder, name)) throw "Out of memory.";
    CVruFile file;
    if (!file.Open(path, CVruFile::kReadBinary)) throw "Failed to open file.";
    const bool ok = LoadChunk(&file, false, false);
    file.Close();
    if (!ok) throw "Failed to load chunk.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadPreset() - %s", e);
    return false;
  }
}

bool CGFCore::ImportSyx(CVruFile* file, int kind, int bank, int number, bool checkOnly)
{
  uint8_t* buffer = nullptr;
  try {
    buffer = static_cast<uint8_t*>(VruAlloc(kSyxBufferSize));
    if (!buffer) throw "Out of memory.";
    const size_t length = file->Read(buffer, kSyxBufferSize);
    const int found = GFSysExKindOf(buffer, length);
    if (found < 0 || (kind >= 0 && found != kind)) {
      VruTrace("Syx Type = %d", found);
      throw "Different type of SysEx data.";
    }
    if (!checkOnly) {
      // Decoded and checked outside the lock; the render waits only for the copy.
      GFSysExImport prepared;
      CGFSynth::prepareSysEx(buffer, length, found, bank, number, &prepared);
      {
        Guard guard(*this);
        synth_->commitSysEx(prepared);
        lastSysEx_ = prepared.report;
      }
      VruTrace("CGFCore::ImportSyx() - %d of %d messages taken, %d passed over", prepared.report.taken,
               prepared.report.messages, prepared.report.skipped);
      if (!prepared.imported) throw "Failed to import SysEx data.";
    }
    VruFree(buffer);
    return true;
  } catch (const char* e) {
    VruTrace("CGFCore::ImportSyx() - %s", e);
    VruFree(buffer);
    return false;
  }
}

GFSysExReport CGFCore::GetLastSysExReport()
{
  Guard guard(*this);
  return lastSysEx_;
}

bool CGFCore::ImportSyx(const char* name, int kind)
{
  try {
    CVruFile file;
    if (!name || !file.Open(name, CVruFile::kReadBinary)) throw "Failed to open file.";
    const bool ok = ImportSyx(&file, kind, -1, -1, false);
    file.Close();
    if (!ok) throw "Failed to call LoadChunk().";
    return true;
  } catch (const char* e) {
    VruTrace("CGFCore::ImportSyx() - %s", e);
    return false;
  }
}
