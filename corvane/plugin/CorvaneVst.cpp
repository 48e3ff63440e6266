#include "corvane/plugin/CorvaneVst.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417EditorLink.h"
#include "corvane/plugin/CzSharedWords.h"
#include "framework/VruSystem.h"
#include "paramvalues/ParamValues.h"

namespace {

constexpr float kEngineRate = 44100.0f;
constexpr int kEngineVoices = 6;
constexpr int kParamPitchBend = 30;
constexpr int kParamModulation = 31;
constexpr int kParamKeyAssign = 33;
constexpr int kParamArpSpeed = 14;
constexpr int kParamMgFrequency = 20;
constexpr int kParamMgTimes = 59;
constexpr int kParamArpTimes = 63;
constexpr int kParamVoicesTotal = 72;
constexpr int kParamAcceptEdit = 94;
constexpr int kParamChannelX = 95;
constexpr int kKeyAssignChord = 0;
constexpr int kNameChars = 16;        // names are shown with this many characters
constexpr int kNameStoreChars = 23;   // and stored with at most this many

bool IsOn(float value) { return value >= 0.5f; }

// The template as every record that arrives later: brought to the current
// version, so a fresh instance plays what its program says (six voices).
const CzProgramRecord& CheckedProgramTemplate()
{
  static const CzProgramRecord r = [] {
    CzProgramRecord t = CzProgramTemplate();
    CzCheckProgramRecord(t);
    return t;
  }();
  return r;
}

const CzGlobalRecord& CheckedGlobalTemplate()
{
  static const CzGlobalRecord r = [] {
    CzGlobalRecord t = CzGlobalTemplate();
    CzCheckGlobalRecord(t);
    return t;
  }();
  return r;
}

// A private copy of an incoming chunk: a shorter chunk is padded with
// zeros, a longer one's excess ignored.
void CopyPadded(void* dst, size_t dstSize, const void* src, size_t srcSize)
{
  std::memset(dst, 0, dstSize);
  if (src && srcSize) std::memcpy(dst, src, srcSize < dstSize ? srcSize : dstSize);
}

}  // namespace

CCorvaneVst::CCorvaneVst(audioMasterCallback audioMaster) : CCorvaneVst(audioMaster, nullptr) {}

CCorvaneVst::CCorvaneVst(audioMasterCallback audioMaster, CCorvaneEngine* engine)
    : CZ4417Vst(audioMaster, kCzNumPrograms, kNumParams)
{
  engine_ = engine ? engine : new CCorvaneEngine(kEngineRate, kEngineVoices);
  Construct();
}

void CCorvaneVst::Construct()
{
  setUniqueID(kUniqueId);
  setNumInputs(0);
  setNumOutputs(2);
  canMono();
  canProcessReplacing();
  programsAreChunks();
  isSynth();

  // Slots 32..127 travel in every bank chunk but are never used: zero bytes.
  std::memset(&bank_, 0, sizeof bank_);
  bank_.global = CheckedGlobalTemplate();
  for (int i = 0; i < kCzNumPrograms; ++i) bank_.programs[i] = CheckedProgramTemplate();
  bank_.storedEditBuffer = CheckedProgramTemplate();
  bank_.storedSavedEditBuffer = CheckedProgramTemplate();
  editBuffer_ = CheckedProgramTemplate();
  savedEditBuffer_ = CheckedProgramTemplate();
  std::memset(&bankOut_, 0, sizeof bankOut_);
  std::memset(&programOut_, 0, sizeof programOut_);

  LoadPresetBank();
  LoadPresetCCMap();

  CVruSemaphoreLock hold(GetLock());
  for (int i = 0; i < kNumEngineParams; ++i) {
    pendingValues_[i] = 0.0f;
    pendingFlags_[i] = false;
  }
  engine_->ResetWithLamps();
  engine_->QueueExtModValue(0, 0.5f, 0);
  engine_->QueueExtModValue(1, 0.5f, 0);
  SendTuningToEngine();
  SetChannelX(-1);
  if (bank_.trailer.editOrigin != 0) {
    CZ4417Vst::SelectProgram(0, 0);
    cz::StoreBlock(&savedEditBuffer_, &editBuffer_, sizeof savedEditBuffer_);
    bank_.trailer.editOrigin = 0;
  }
  Suspend();
  SetParam(kParamPitchBend, 0.5f, 0, false);
  SetParam(kParamModulation, 0.0f, 0, false);
}

CCorvaneVst::~CCorvaneVst()
{
  if (editorLink_) editorLink_->Uninitialize();
  editorLink_ = nullptr;
}

// ---------------------------------------------------------------------------
// Host identity.

bool CCorvaneVst::getEffectName(char* text)
{
  if (!text) return false;
  std::snprintf(text, kVstMaxEffectNameLen, "%s", "Corvane");
  return true;
}

bool CCorvaneVst::getProductString(char* text)
{
  if (!text) return false;
  std::snprintf(text, kVstMaxProductStrLen, "%s", "Corvane");
  return true;
}

bool CCorvaneVst::getVendorString(char* text)
{
  if (!text) return false;
  std::snprintf(text, kVstMaxVendorStrLen, "%s", "DAXO");
  return true;
}

bool CCorvaneVst::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
  if (index < 0 || index > 1 || !properties) return false;
  std::snprintf(properties->label, sizeof properties->label, "%s", "Corvane");
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

VstIntPtr CCorvaneVst::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  switch (opcode) {
    case effGetMidiProgramName: return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram: return -1;
    // Every program request reaches the plug-in: one outside the programs
    // changes nothing but still hands the host a pending display update.
    case effSetProgram:
      setProgram(value >= 0 && value <= INT32_MAX ? static_cast<VstInt32>(value) : -1);  // never wrapped into range
      return 0;
    default: return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstInt32 CCorvaneVst::getMidiProgramName(VstInt32, MidiProgramName* record)
{
  if (!record) return 0;
  const int program = record->thisProgramIndex;
  if (program < 0 || program >= kCzNumPrograms) return 0;
  char name[sizeof(CzProgramRecord::name) + 1];
  cz::LoadBlock(name, bank_.programs[program].name, sizeof(CzProgramRecord::name));
  name[sizeof name - 1] = '\0';
  std::snprintf(record->name, sizeof record->name, "%s", name);
  record->midiProgram = static_cast<char>(program);
  record->midiBankMsb = -1;
  record->midiBankLsb = -1;
  record->reserved = 0;
  record->parentCategoryIndex = -1;
  record->flags = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Programs.

void CCorvaneVst::SelectProgram(int program, int ignored)
{
  // While the editor chooses where to write, the selection stays as it is.
  if (program < 0 || program >= kCzNumPrograms || writeSelectionOpen.load(std::memory_order_relaxed)) return;
  if (program == bank_.trailer.editOrigin) {
    SetCurrentProgramNumber(program);
    return;
  }
  ReloadProgram(program, ignored);
}

void CCorvaneVst::ReloadProgram(int program, int ignored)
{
  if (program < 0 || program >= kCzNumPrograms || writeSelectionOpen.load(std::memory_order_relaxed)) return;
  CZ4417Vst::SelectProgram(program, ignored);
  bank_.trailer.editOrigin = program;
  cz::StoreBlock(&savedEditBuffer_, &editBuffer_, sizeof savedEditBuffer_);
}

void CCorvaneVst::LoadProgramToEditBuffer(int program)
{
  if (program < 0 || program >= kCzNumPrograms) return;
  cz::StoreBlock(&editBuffer_, &bank_.programs[program], sizeof editBuffer_);
}

bool CCorvaneVst::WriteEditBuffer(int program)
{
  if (program < 0 || program >= kCzNumPrograms) return false;
  cz::StoreBlock(&bank_.programs[program], &editBuffer_, sizeof editBuffer_);
  return true;
}

bool CCorvaneVst::WriteProgram(int program)
{
  if (program < 0 || program >= kCzNumPrograms) return false;
  const bool written = CZ4417Vst::WriteProgram(program);
  bank_.trailer.editOrigin = program;
  cz::StoreBlock(&savedEditBuffer_, &editBuffer_, sizeof savedEditBuffer_);
  return written;
}

bool CCorvaneVst::GetProgramNameAt(int program, char* text, int maxLen, bool useEditBuffer)
{
  if (program < 0 || program >= kCzNumPrograms || !text || maxLen <= 0) return false;
  const CzProgramRecord& record =
      useEditBuffer && program == getProgram() ? editBuffer_ : bank_.programs[program];
  char name[kNameChars + 1];
  cz::LoadBlock(name, record.name, kNameChars);
  name[kNameChars] = '\0';
  std::snprintf(text, static_cast<size_t>(maxLen), "%s", name);
  return true;
}

void CCorvaneVst::SetEditBufferName(const char* name)
{
  if (!name) return;
  char field[sizeof(CzProgramRecord::name)] = {};
  std::memcpy(field, name, strnlen(name, kNameStoreChars));
  char current[sizeof(CzProgramRecord::name) + 1] = {};
  std::memcpy(current, editBuffer_.name, sizeof editBuffer_.name);
  if (std::strcmp(field, current) == 0) return;
  cz::StoreBlock(editBuffer_.name, field, sizeof field);
  SetModified(true);
  if (editorLink_) editorLink_->OnProgramNameChanged(field, true);
}

// ---------------------------------------------------------------------------
// Sending the edit buffer.

void CCorvaneVst::ApplyEditBuffer()
{
  StartFade(20, 20, 0.0f);
  ResetHeldNotes();
  if (editorLink_) editorLink_->SetLayersFrozen(true);
  noteSinceReset_ = false;
  engine_->QueueAllNotesOff(GetEventFrame());
  engine_->SetChordMemory(editBuffer_.chordMemory, editBuffer_.chordCount);
  for (int i = 0; i < kNumParams; ++i) {
    if (i == kParamPitchBend || i == kParamModulation || i == kParamAcceptEdit || i == kParamChannelX) continue;
    SetParam(i, getParameter(i), 0, true);
  }
  FollowHostTempo(true);
  if (editorLink_) {
    editorLink_->RequestRefreshAll(false);
    editorLink_->SetLayersFrozen(false);
  }
}

void CCorvaneVst::OnFadeStart() { engine_->SetFadeOut(true); }

void CCorvaneVst::OnFadeEnd() { engine_->SetFadeOut(false); }

// The engine is silent now: what the sequence deferred goes in at once.
void CCorvaneVst::OnFadeSwitch()
{
  const int k = GFNormalToIndex(getParameter(kParamKeyAssign), 3, 0);
  engine_->SetParameter(0, ENG_ASSIGN_CHORD + k, 1.0f);
  if (k == kKeyAssignChord) {
    // The chord just captured is kept with the edit buffer.
    uint8_t chord[kCzChordEntries][8];
    std::memcpy(chord, editBuffer_.chordMemory, sizeof chord);
    const int count = engine_->GetChordMemory(chord);
    cz::StoreBlock(editBuffer_.chordMemory, chord, sizeof chord);
    cz::StoreWord(&editBuffer_.chordCount, static_cast<uint32_t>(count));
  }
  engine_->QueueResetVoices(0);
  noteSinceReset_ = false;
  for (int i = 0; i < kNumEngineParams; ++i) {
    if (!pendingFlags_[i]) continue;
    pendingFlags_[i] = false;
    engine_->SetParameter(0, i, pendingValues_[i]);
  }
  engine_->SetChordMemory(editBuffer_.chordMemory, editBuffer_.chordCount);
  engine_->SetParameter(0, ENG_ASSIGN_CHORD + k, 1.0f);
  ReplayNotesOfTheMute();
}

uint32_t CCorvaneVst::GetEngineVersionTag() { return engine_->GetVersionTag(); }

// ---------------------------------------------------------------------------
// Rendering.

// The block is rendered in parts that end where the mute-switch-hold
// sequence takes a step; the engine keeps the block's events at their frames
// across the parts. A block without a step inside is rendered whole.
void CCorvaneVst::DoProcess(float**, float** outputs, int frames)
{
  FollowHostTempo(false);
  AdvanceArpClock(frames);
  for (int done = 0; done < frames;) {
    const int part = FramesToFadeStep(frames - done);
    engine_->ProcessPart(outputs, done, part, frames);
    AdvanceFade(part);
    done += part;
  }
}

void CCorvaneVst::DoProcessReplacing(float**, float** outputs, int frames)
{
  FollowHostTempo(false);
  AdvanceArpClock(frames);
  for (int done = 0; done < frames;) {
    const int part = FramesToFadeStep(frames - done);
    engine_->ProcessReplacingPart(outputs, done, part, frames);
    AdvanceFade(part);
    done += part;
  }
}

// ---------------------------------------------------------------------------
// MIDI steps of the product.

bool CCorvaneVst::MidiProcIsFiltered(int status, int, int)
{
  // Global rows 14, 15 and 16 switch receiving off.
  switch (status & 0xF0) {
    case 0xB0: return IsOn(GetGlobalParam(14));
    case 0xC0: return IsOn(GetGlobalParam(15));
    case 0xD0: return IsOn(GetGlobalParam(16));
    default: return false;
  }
}

void CCorvaneVst::QueueExtModForSource(int source, float value, int deltaFrames)
{
  for (int which = 0; which < 2; ++which)
    if (ExtSourceStep(which) == source) engine_->QueueExtModValue(which, value, deltaFrames);
}

// The modulation wheel drives MODULATION whatever else it is assigned to.
void CCorvaneVst::MidiProcControlChangeModulation(int value, int deltaFrames)
{
  VruTrace("CCorvaneVst::MidiProcControlChangeModulation() - Mod=%d", value);
  SetParam(kParamModulation, GFStepToNormal(value - 1, 127, 0), deltaFrames, false);
}

void CCorvaneVst::MidiProcControlChangeAssign(int status, int controller, int value, int deltaFrames)
{
  const float x = GFStepToNormal(value - 1, 127, 0);
  if (controller == 1) MidiProcControlChangeModulation(value, deltaFrames);
  for (int k = 0; k < kCzNumControllerSources; ++k) {
    const size_t at = offsetof(CzGlobalRecord, sources) + 4 * static_cast<size_t>(k);
    if (cz::LoadByte(&bank_.global, at) != controller) continue;
    const bool bipolar = cz::LoadByte(&bank_.global, at + 1) != 0;
    QueueExtModForSource(5 + k, bipolar ? x : 0.5f + 0.5f * x, deltaFrames);
  }
  if ((status & 0x0F) == GetIgnoredControlChannel()) return;
  if (editorLink_) editorLink_->OnControlChange(controller, value);
  int p = GetParamOfController(controller & 127);
  if (p < 0 || p >= kNumParams) return;
  if (p == kParamArpSpeed && IsArpTempoSync()) p = kParamArpTimes;
  if (p == kParamMgFrequency && IsMgTempoSync()) p = kParamMgTimes;
  SetParam(p, x, deltaFrames, false);
}

void CCorvaneVst::MidiProcProgramChange(int, int program, int)
{
  VruTrace("CCorvaneVst::MidiProcProgramChange(%d)", program);
  SelectProgram(program & 127, 0);
}

void CCorvaneVst::MidiProcChannelPressure(int, int pressure, int deltaFrames)
{
  QueueExtModForSource(3, 0.5f + 0.5f * GFStepToNormal(pressure - 1, 127, 0), deltaFrames);
}

void CCorvaneVst::MidiProcPitchBend(int, int data1, int data2, int deltaFrames)
{
  const float x = GFStepToNormal(data2 * 128 + data1 - 1, 16383, 0);
  QueueExtModForSource(4, x, deltaFrames);
  SetParam(kParamPitchBend, x, deltaFrames, false);
}

// ---------------------------------------------------------------------------
// Chunks and records.

VstInt32 CCorvaneVst::GetChunkSize(bool isPreset)
{
  return static_cast<VstInt32>(isPreset ? kCzProgramChunkSize : kCzBankChunkSize);
}

void CCorvaneVst::GetPresetBankFileName(char* text, int maxLen)
{
  if (text && maxLen > 0) std::snprintf(text, static_cast<size_t>(maxLen), "%s", "Corvane.fxb");
}

void CCorvaneVst::GetPresetControllerMapFileName(char* text, int maxLen)
{
  if (text && maxLen > 0) std::snprintf(text, static_cast<size_t>(maxLen), "%s", "Corvane.cmap");
}

VstInt32 CCorvaneVst::GetChunk(void** data, bool isPreset)
{
  if (!data) return 0;
  if (isPreset) {
    programOut_ = editBuffer_;
    programOut_.chordCount = engine_->GetChordMemory(programOut_.chordMemory);
    *data = &programOut_;
    return static_cast<VstInt32>(sizeof programOut_);
  }
  bankOut_ = bank_;
  bankOut_.trailer.editOrigin = getProgram();
  bankOut_.trailer.modified = IsModified() ? 1 : 0;
  bankOut_.trailer.reserved[0] = 0;
  bankOut_.trailer.reserved[1] = 0;
  bankOut_.storedEditBuffer = editBuffer_;
  bankOut_.storedSavedEditBuffer = savedEditBuffer_;
  *data = &bankOut_;
  return static_cast<VstInt32>(sizeof bankOut_);
}

bool CCorvaneVst::CheckProgramParam(CzProgramRecord& record) { return CzCheckProgramRecord(record); }

bool CCorvaneVst::CheckGlobalParam(CzGlobalRecord& record) { return CzCheckGlobalRecord(record); }

bool CCorvaneVst::CheckAllParam(CzBankImage& image)
{
  try {
    const uint32_t version = image.global.version;
    // An edit origin outside the programs of the image names program 0.
    if (image.trailer.editOrigin < 0 || image.trailer.editOrigin >= kCzNumPrograms) image.trailer.editOrigin = 0;
    if (version < 591422) {  // from before the trailer existed
      image.trailer = CzBankTrailer{0, 0, {0, 1}};
      image.storedEditBuffer = image.programs[0];
    }
    if (version < 592197) image.storedSavedEditBuffer = image.programs[image.trailer.editOrigin];
    if (!CheckGlobalParam(image.global)) throw "Bad global param.";
    for (int i = 0; i < GetNumPrograms(); ++i)
      if (!CheckProgramParam(image.programs[i])) throw "Bad program param.";
    if (!CheckProgramParam(image.storedEditBuffer)) throw "Bad program param. (Edit Buffer)";
    if (!CheckProgramParam(image.storedSavedEditBuffer)) throw "Bad program param. (Edit Buffer, Saved)";
    return true;
  } catch (const char* e) {
    VruTrace("CCorvaneVst::CheckAllParam() - %s", e);
    return false;
  }
}

VstInt32 CCorvaneVst::SetChunk(const void* data, VstInt32 size, bool isPreset)
{
  const size_t bytes = data && size > 0 ? static_cast<size_t>(size) : 0;
  try {
    if (editorLink_) editorLink_->CancelPopupMenu(0);
    if (isPreset) {
      CzProgramRecord record;
      CopyPadded(&record, sizeof record, data, bytes);
      // A program chunk carries at least the name and every parameter field.
      if (bytes < offsetof(CzProgramRecord, reserved1) || std::memcmp(record.tag, "prog", 4) != 0 ||
          !CheckProgramParam(record))
        throw "Bad chunk (program).";
      StartFade(20, 20, 0.0f);
      cz::StoreBlock(&editBuffer_, &record, sizeof record);
    } else {
      auto image = std::make_unique<CzBankImage>();
      CopyPadded(image.get(), sizeof *image, data, bytes);
      // Garbage and cut-off banks never replace the user's programs: the
      // image must be a global record followed by everything its version holds.
      if (bytes < offsetof(CzGlobalRecord, reserved0) || std::memcmp(image->global.tag, "bolg", 4) != 0 ||
          bytes < CzMinimumBankChunkSize(image->global.version) || !CheckAllParam(*image))
        throw "Bad chunk (all data).";
      cz::StoreBlock(&bank_, image.get(), sizeof bank_);
      cz::StoreBlock(&editBuffer_, &bank_.storedEditBuffer, sizeof editBuffer_);
      cz::StoreBlock(&savedEditBuffer_, &bank_.storedSavedEditBuffer, sizeof savedEditBuffer_);
      SetCurrentProgramNumber(bank_.trailer.editOrigin);
    }
  } catch (const char* e) {
    VruTrace(isPreset ? "CCorvaneVst::SetChunk(program) - %s" : "CCorvaneVst::SetChunk(bank) - %s", e);
    return 0;
  } catch (const std::bad_alloc&) {
    VruTrace(isPreset ? "CCorvaneVst::SetChunk(program) - %s" : "CCorvaneVst::SetChunk(bank) - %s",
             "Out of memory.");
    return 0;
  }

  for (int key = 0; key < 128; ++key) engine_->QueueNoteOff(0, key, 0);
  SetEngineParam(ENG_HOLD, 0.0f, 0);
  SetEngineParam(ENG_ASSIGN_POLY, 1.0f, 0);
  SetEngineParam(ENG_VOICES_TOTAL, 0.0f, 0);
  ApplyEditBuffer();
  SetEngineParam(ENG_VOICES_TOTAL, 0.0f, 0);
  SetEngineParam(ENG_VOICES_TOTAL, getParameter(kParamVoicesTotal), 0);
  if (isPreset) {
    SetModified(true);
  } else {
    SetModified(bank_.trailer.modified != 0);
    // The bank's own tuning and scale are heard at once.
    SendTuningToEngine();
  }
  if (editorLink_) editorLink_->OnChunkLoaded(isPreset);
  return 1;
}
