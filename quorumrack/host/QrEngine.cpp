// The engine object: the entry and factory, construction and tear-down, the
// plain VST 2.x entry points, resume and suspend, listeners, and the hooks
// through which the program store reaches the engine.
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/com/PlatFileStream.h"
#include "platform/module.h"
#include "platform/trace.h"
#include "quorumrack/host/QrEngineEditor.h"
#include "quorumrack/host/QrTaperProxy.h"
#include "quorumrack/host/QuorumrackEffect.h"

namespace {

std::string FolderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// "<folder>/Quorumrack.so" -> "<folder>/Quorumrack.fxb".
std::string DefaultBankPath(const std::string& libraryPath)
{
  const size_t slash = libraryPath.find_last_of('/');
  const size_t dot = libraryPath.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return libraryPath + ".fxb";
  return libraryPath.substr(0, dot) + ".fxb";
}

// The library's real file, links followed: an install links the rack into
// the hosts' folder from its private one, where its bank, settings and the
// libraries it loads are.
std::string ThisLibraryPath()
{
  char path[PATH_MAX];
  return PlatModulePath(path, sizeof path) ? std::string(path) : std::string();
}

void CopyText(char* out, size_t room, const std::string& text)
{
  if (!out || room == 0) return;
  const size_t n = text.size() < room - 1 ? text.size() : room - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry and factory.

AEffect* QuorumrackEffect::Main(audioMasterCallback master, const QrEngineOptions& options)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  QuorumrackEffect* engine = nullptr;
  if (Create(master, options, &engine) < 0 || !engine) return nullptr;
  return engine->getAeffect();
}

int32_t QuorumrackEffect::Create(audioMasterCallback master, const QrEngineOptions& options, QuorumrackEffect** out)
{
  if (!out) return kQrFail;
  *out = nullptr;
  int32_t result = kQrFail;
  QuorumrackEffect* engine = nullptr;
  try {
    engine = new (std::nothrow) QuorumrackEffect(master, options);
    if (!engine) return kQrOutOfMemory;
    result = engine->Construct();
  } catch (const std::bad_alloc&) {
    result = kQrOutOfMemory;
  } catch (const std::exception& e) {
    PlatTrace("main() - %s", e.what());
    result = kQrFail;
  }
  if (result < 0) {
    delete engine;
    return result;
  }
  *out = engine;
  return kQrOk;
}

QuorumrackEffect::QuorumrackEffect(audioMasterCallback master, const QrEngineOptions& options)
    : AudioEffectX(master, kNumPrograms, kNumParams), options_(options), store_(this)
{
  for (auto& c : chain_) c.store(nullptr, std::memory_order_relaxed);
  for (auto& v : liveValues_) v.store(0.0f, std::memory_order_relaxed);
  for (auto& a : liveAssign_) a.store(Pack(kQrUnassigned), std::memory_order_relaxed);
  for (auto& n : noteCounts_) n.store(0, std::memory_order_relaxed);
  for (auto& c : controllers_) c.store(255, std::memory_order_relaxed);
  for (auto& m : meterLevels_) m.store(0.0f, std::memory_order_relaxed);
  for (auto& m : meterClips_) m.store(0, std::memory_order_relaxed);
  time_.sampleRate = 44100.0;
  time_.flags = 0;
  timeCopy_ = time_;
  uint32_t channels;
  std::memcpy(&channels, kQrDefaultChannels.channel, 4);
  liveChannels_.store(channels, std::memory_order_relaxed);
}

int32_t QuorumrackEffect::Construct()
{
  // The window's loop and the thunk entry.
  if (options_.loop) {
    loop_ = options_.loop;
  } else {
    loop_ = PlatMsgLoop::AcquireShared();
    sharedLoop_ = loop_ != nullptr;
  }
  thunkIndex_ = AudioMasterThunkTable::Claim(this);

  // The process's settings.
  const std::string libraryPath = options_.libraryPath.empty() ? ThisLibraryPath() : options_.libraryPath;
  {
    HostSettings* s = nullptr;
    if (PlatFailed(HostSettings::Get(libraryPath + ".settings", &s)) || !s) return kQrOutOfMemory;
    settings_ = PlatRef<HostSettings>::Adopt(s);
    settings_->AddListener(this);
  }

  setNumInputs(0);
  setNumOutputs(2);
  canProcessReplacing();
  programsAreChunks();
  isSynth();
  setUniqueID(kQrUidRack);

  if (thunkIndex_ < 0) return kQrFail;

  bool editorOk = false;
  AEffEditor* editor = options_.editor ? options_.editor(this, &editorOk) : QrCreateWindowlessEditor(this, &editorOk);
  if (!editor) return kQrOutOfMemory;
  setEditor(editor);
  if (!options_.editor) SetFlag(effFlagsHasEditor, false);  // nothing to show yet
  if (!editorOk) return kQrFail;

  // The fourteen hosted plug-ins, in slot order, from this library's folder.
  const std::string folder = options_.pluginFolder.empty() ? FolderOf(libraryPath) : options_.pluginFolder;
  const audioMasterCallback thunk = AudioMasterThunkTable::Thunk(thunkIndex_);
  for (int slot = 0; slot < kPluginSlotCount; ++slot) {
    const PluginSlotInfo& info = QrPluginSlot(slot);
    const std::string path = folder + "/" + info.file;
    if (options_.createPlugin) {
      if (!holders_[slot].Adopt(options_.createPlugin(slot, thunk), info.channels)) return kQrLibraryRefused;
    } else if (!PlatFileExists(path.c_str())) {
      return kQrLibraryMissing;
    } else if (!holders_[slot].Load(thunk, path, info.entry, info.channels)) {
      PlatTrace("Quorumrack: %s refused (%s)", info.file, holders_[slot].LoadError().c_str());
      return kQrLibraryRefused;
    }
    if (slot >= kSlotFaderbank1 && slot <= kSlotFaderbank3) {
      AEffect* proxy = TaperProxy::Create(holders_[slot].Effect());
      if (!proxy) return kQrOutOfMemory;
      holders_[slot].ReplaceEffect(proxy);
    }
  }

  // Positions 6-11 are fixed; 0-5 are set by switching.
  for (int p = kPosMasterFx1; p <= kPosNotesieve; ++p) SetChainEffect(p, holders_[p + 2].Effect());

  // The values the siblings are configured with.
  for (int slot = kSlotRv70Synth1; slot <= kSlotCorvaneSynth2; ++slot)
    HostedPlugin::SetParameter(holders_[slot].Effect(), 95, 0.0625f);
  static constexpr float kPositionCodes[] = {0.4f, 0.6f, 0.8f, 1.0f, 0.0f, 0.2f};
  for (int slot = kSlotSynth1Fx1; slot <= kSlotMasterFx2; ++slot) {
    AEffect* e = holders_[slot].Effect();
    HostedPlugin::SetParameter(e, 11, 0.0625f);
    HostedPlugin::SetParameter(e, 13, kPositionCodes[slot - kSlotSynth1Fx1]);
  }
  AEffect* sieve = holders_[kSlotNotesieve].Effect();
  HostedPlugin::SetParameter(sieve, 27, 0.5f);
  HostedPlugin::SetParameter(sieve, 28, 1.0f);
  HostedPlugin::SetParameter(sieve, 0, 0.125f);
  HostedPlugin::SetParameter(sieve, 14, 0.1875f);

  // The initial program and the synths' default states.
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    store_.LoadInitialProgram();
    defaultStates_[kSynthRv70] = store_.InitialProgram().states[kPosSynth1];
    defaultStates_[kSynthCorvane] = store_.InitialProgram().states[kPosSynth2];
  }

  window_ = std::make_unique<PlatMsgWindow>(loop_, static_cast<PlatMsgTarget*>(this));
  SetMode(kModePerformance);

  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    store_.LoadDefaultBank(DefaultBankPath(libraryPath), false);
  }
  return kQrOk;
}

QuorumrackEffect::~QuorumrackEffect()
{
  Teardown();
  for (HostedPlugin& h : holders_) h.Unload();
  if (settings_) {
    settings_->RemoveListener(this);
    settings_.Reset();
  }
  if (thunkIndex_ >= 0) AudioMasterThunkTable::Release(thunkIndex_, this);
  window_.reset();
  if (sharedLoop_) PlatMsgLoop::ReleaseShared(loop_);
  {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    listeners_.clear();
  }
  // The AudioEffect base deletes the editor object.
}

// The window goes first: once it is destroyed no handler runs on the window
// thread, so nothing calls a plug-in that is being closed.
void QuorumrackEffect::Teardown()
{
  if (settings_) settings_->RemoveListener(this);
  if (window_) window_->Destroy();
  if (AEffEditor* e = getEditor(); e && e->isOpen()) e->close();
}

// ---------------------------------------------------------------------------
// Plain entry points.

void QuorumrackEffect::open()
{
  for (HostedPlugin& h : holders_) HostedPlugin::Open(h.Effect());
}

void QuorumrackEffect::close()
{
  Teardown();
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  std::lock_guard<QrEngineLock> lock(engineLock_);
  // A closed plug-in is never reached again through the chain.
  for (auto& c : chain_) c.store(nullptr, std::memory_order_release);
  for (HostedPlugin& h : holders_) h.Close();
}

// The rate and block size a host may set from any thread while another one
// processes: both are taken under the engine lock, so no block runs while the
// engine and its plug-ins change them (the plug-ins' own changes are quick
// and do no I/O). What the plug-ins are told is what the engine keeps.
bool QuorumrackEffect::TakeSampleRate(float rate)
{
  if (!std::isfinite(rate)) return false;  // keeps the rate it has
  sampleRate = rate < kMinSampleRate ? kMinSampleRate : rate > kMaxSampleRate ? kMaxSampleRate : rate;
  return true;
}

// Runs are at most kMaxRunLength frames: a larger host block is played in
// several runs, so the stage buffers stay small whatever the host asks.
bool QuorumrackEffect::TakeBlockSize(VstInt32 size)
{
  if (size < 1) return false;
  blockSize = size < kMaxRunLength ? size : kMaxRunLength;
  FitRunLength();
  return true;
}

// A size set while resumed holds from the next run on: no hosted plug-in is
// run over more frames than it was told. The stage buffers are not made
// again while audio may run, so a larger size plays in runs of what they
// hold (fewer frames than told) until the next resume.
void QuorumrackEffect::FitRunLength()
{
  const auto room = static_cast<VstInt32>(buffers_.size() / 10);
  if (room > 0) runLength_ = blockSize < room ? blockSize : room;
}

void QuorumrackEffect::setSampleRate(float rate)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (!TakeSampleRate(rate)) return;
  for (HostedPlugin& h : holders_) HostedPlugin::SetSampleRate(h.Effect(), sampleRate);
}

void QuorumrackEffect::setBlockSize(VstInt32 size)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (!TakeBlockSize(size)) return;
  for (HostedPlugin& h : holders_) HostedPlugin::SetBlockSize(h.Effect(), blockSize);
}

void QuorumrackEffect::setBlockSizeAndSampleRate(VstInt32 size, float rate)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  const bool changed = TakeBlockSize(size);
  if (!TakeSampleRate(rate) && !changed) return;
  for (HostedPlugin& h : holders_) HostedPlugin::SetBlockSizeAndSampleRate(h.Effect(), blockSize, sampleRate);
}

void QuorumrackEffect::resume()
{
  {
    std::lock_guard<QrEngineLock> lock(engineLock_);
    frames_ = 0;
    // The stage buffers: ten runs of the block size the host last set.
    runLength_ = blockSize > 0 && blockSize <= kMaxRunLength ? blockSize : 1024;
    buffers_.assign(static_cast<size_t>(runLength_) * 10, 0.0f);
    resumed_.store(true, std::memory_order_release);
    for (int p = 0; p < kChainPositionCount; ++p) HostedPlugin::MainsChanged(Chain(p), true);
    ResetMidiCounts();
    heldCount_ = 0;
    wantEvents(1);
  }
  // Told outside the engine lock: a listener never waits for the audio thread.
  BroadcastChanged(ChangeFlag::kAudioState);
}

void QuorumrackEffect::suspend()
{
  {
    std::lock_guard<QrEngineLock> lock(engineLock_);
    for (int p = 0; p < kChainPositionCount; ++p) HostedPlugin::MainsChanged(Chain(p), false);
    resumed_.store(false, std::memory_order_release);
    frames_ = 0;
    std::vector<float>().swap(buffers_);
    runLength_ = 0;
    ResetMidiCounts();
    heldCount_ = 0;  // a stopped chain plays none of it
  }
  // A switch still pending completes now.
  CompleteSwitch();
  BroadcastChanged(ChangeFlag::kAudioState);
}

void QuorumrackEffect::setProgram(VstInt32 index) { SelectProgram(index, false); }

void QuorumrackEffect::setProgramName(char* name)
{
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    store_.EditBuffer().SetName(name);
  }
  PostChanged(ChangeFlag::kParameters);
}

void QuorumrackEffect::getProgramName(char* name)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  CopyText(name, kVstMaxProgNameLen + 1, store_.HostProgramName(store_.CurrentProgram()));
}

bool QuorumrackEffect::getProgramNameIndexed(VstInt32, VstInt32 index, char* name)
{
  if (index < 0 || index >= kNumPrograms) {
    if (name) *name = '\0';
    return false;
  }
  // The slot's own name, also for the current program: the host lists what
  // the slots hold; getProgramName tells the edit buffer's.
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  CopyText(name, kVstMaxProgNameLen + 1, store_.SlotName(index));
  return true;
}

bool QuorumrackEffect::getOutputProperties(VstInt32 index, VstPinProperties* p)
{
  if (!p || index < 0 || index > 1) return false;
  std::memset(p, 0, sizeof *p);
  CopyText(p->label, 64, "Quorumrack");
  CopyText(p->shortLabel, 8, "");
  p->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

bool QuorumrackEffect::getEffectName(char* name)
{
  CopyText(name, kVstMaxEffectNameLen, "Quorumrack");
  return true;
}

bool QuorumrackEffect::getVendorString(char* text)
{
  CopyText(text, kVstMaxVendorStrLen, "Daxo");
  return true;
}

bool QuorumrackEffect::getProductString(char* text)
{
  CopyText(text, kVstMaxProductStrLen, "Quorumrack");
  return true;
}

bool QuorumrackEffect::getErrorText(char* text)
{
  CopyText(text, 256, GetErrorText());
  return true;
}

VstInt32 QuorumrackEffect::canDo(char* text)
{
  if (!text) return 0;
  for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "conformsToWindowRules"})
    if (std::strcmp(text, yes) == 0) return 1;
  return 0;
}

VstIntPtr QuorumrackEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  constexpr VstInt32 kGetErrorText = 46;
  if (opcode == kGetErrorText) return ptr ? (getErrorText(static_cast<char*>(ptr)) ? 1 : 0) : 0;
  return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

// ---------------------------------------------------------------------------
// Listeners.

void QuorumrackEffect::AddListener(EngineListener* listener)
{
  if (!listener) return;
  std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
  for (EngineListener* l : listeners_)
    if (l == listener) return;
  listeners_.push_back(listener);
}

void QuorumrackEffect::RemoveListener(EngineListener* listener)
{
  std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (*it == listener) {
      listeners_.erase(it);
      return;
    }
}

// Calls every listener in list order. The list is held while the calls run,
// so a listener that another thread removes meanwhile is not called after its
// removal returned; one removed by a call of this walk is skipped.
void QuorumrackEffect::ForEachListenerCall(void (*call)(EngineListener*, void*), void* context)
{
  std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
  const std::vector<EngineListener*> copy = listeners_;
  for (EngineListener* l : copy) {
    bool present = false;
    for (EngineListener* x : listeners_) present = present || x == l;
    if (present) call(l, context);
  }
}

void QuorumrackEffect::BroadcastChanged(uint32_t flags)
{
  ForEachListener([flags](EngineListener* l) { l->OnEngineChanged(flags); });
}

void QuorumrackEffect::OnSettingsChanged(HostSettings*) { PostChanged(ChangeFlag::kSettings); }

void QuorumrackEffect::GetSettings(HostSettings** out)
{
  if (!out) return;
  *out = settings_.Get();
  if (*out) (*out)->AddRef();
}

// ---------------------------------------------------------------------------
// Program store hooks and the live copies of the edit buffer.

void QuorumrackEffect::SetFollowHostTempo(bool on)
{
  tempoFollow_.store(on, std::memory_order_relaxed);
  std::lock_guard<QrEngineLock> lock(engineLock_);
  UpdateSongTempo();
}

void QuorumrackEffect::CurrentProgramChanged(int index)
{
  currentProgram_.store(index, std::memory_order_relaxed);
  curProgram = index;
}

void QuorumrackEffect::LockBank()
{
  engineLock_.lock();
  PushLiveValues();
}

void QuorumrackEffect::UnlockBank()
{
  PullLiveState();
  engineLock_.unlock();
}

void QuorumrackEffect::PullLiveState()
{
  const PerformanceProgram& e = store_.EditBuffer();
  for (int i = 0; i < kNumParams; ++i) {
    liveValues_[i].store(e.header.values[i], std::memory_order_relaxed);
    liveAssign_[i].store(Pack(e.header.assign.pair[i]), std::memory_order_relaxed);
  }
  uint32_t channels;
  std::memcpy(&channels, store_.Bank().header.channels.channel, 4);
  liveChannels_.store(channels, std::memory_order_relaxed);
  currentProgram_.store(store_.CurrentProgram(), std::memory_order_relaxed);
}

void QuorumrackEffect::PushLiveValues()
{
  PerformanceProgram& e = store_.EditBuffer();
  for (int i = 0; i < kNumParams; ++i) e.header.values[i] = liveValues_[i].load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Programs: the store's operations under the store lock.

bool QuorumrackEffect::SelectProgram(int index, bool notify)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.SelectProgram(index, notify);
}

bool QuorumrackEffect::copyProgram(VstInt32 slot)
{
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    if (!store_.CopyProgram(slot)) return false;
    RefillStoredValues(nullptr);
    for (int p : {kPosSynth1, kPosSynth2})
      if (SynthKindOf(Chain(p)) != kSynthNone) HostedPlugin::SetParameter(Chain(p), 94, 1.0f);
    for (int p : {kPosSynth1Fx1, kPosSynth1Fx2, kPosSynth2Fx1, kPosSynth2Fx2, kPosMasterFx1, kPosMasterFx2})
      HostedPlugin::SetParameter(Chain(p), 9, 1.0f);
  }
  PostChanged(ChangeFlag::kProgram);
  return true;
}

bool QuorumrackEffect::WriteProgram(int slot, bool updateHost)
{
  const bool ok = copyProgram(slot);
  if (ok && updateHost) updateDisplay();
  return ok;
}

bool QuorumrackEffect::InitProgram(int index, bool alsoSlot, bool notify)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.InitProgram(index, alsoSlot, notify);
}

bool QuorumrackEffect::MoveProgram(int from, int to, int mode)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.MoveProgram(from, to, mode);
}

void QuorumrackEffect::SetProgramNameEx(const char* name, bool updateHost)
{
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    store_.EditBuffer().SetName(name);
  }
  if (updateHost) updateDisplay();
  PostChanged(ChangeFlag::kParameters);
}

void QuorumrackEffect::GetProgramInfo(uint64_t* time, std::string* category, std::string* text2, std::string* text3)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  store_.GetProgramInfo(time, category, text2, text3);
}

void QuorumrackEffect::SetProgramInfo(uint64_t time, const char* category, const char* text2, const char* text3)
{
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    store_.SetProgramInfo(time, category, text2, text3);
  }
  PostChanged(ChangeFlag::kParameters);
}

std::vector<std::string> QuorumrackEffect::GetCategories()
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.GetCategories();
}

int32_t QuorumrackEffect::LoadPreset(int index, bool alsoSlot, bool notify, PlatStream* stream)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.LoadPreset(index, alsoSlot, notify, stream);
}

int32_t QuorumrackEffect::SavePreset(int index, PlatStream* stream)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.SavePreset(index, stream);
}

std::string QuorumrackEffect::GetFileName(int index)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.GetFileName(index);
}

int32_t QuorumrackEffect::CopyToDataObject(int index, PlatDataObject** out)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.CopyToDataObject(index, out);
}

void QuorumrackEffect::SetDataObjectBuilder(QrDataObjectBuilder builder)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  store_.SetDataObjectBuilder(builder);
}

std::string QuorumrackEffect::GetErrorText()
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.ErrorText();
}

VstInt32 QuorumrackEffect::getChunk(void** data, bool isProgram)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.GetChunk(data, isProgram);
}

VstInt32 QuorumrackEffect::setChunk(void* data, VstInt32 size, bool isProgram)
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.SetChunk(data, size, isProgram);
}

float QuorumrackEffect::GetStoredParameter(int index)
{
  if (index < 0 || index >= kNumParams) return 0.0f;
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.Bank().programs[CurrentSlot()].header.values[index];
}

float QuorumrackEffect::GetStoredTempo()
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.Bank().programs[CurrentSlot()].header.tempo;
}

bool QuorumrackEffect::GetStoredTempoSync()
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  return store_.Bank().header.tempoFollow != 0;
}
