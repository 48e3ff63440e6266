#include "tools/host/host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Plug-ins pass their own effect record to the callback; the host finds
// itself from it through this table. During the entry call the record is not
// known yet, so the plug-in being loaded answers those calls.
constexpr int kMaxPlugins = 256;
std::atomic<AEffect*> gSlotEffect[kMaxPlugins];
std::atomic<HostPlugin*> gSlotHost[kMaxPlugins];
std::atomic<HostPlugin*> gLoading{nullptr};
std::mutex gLoadMutex;
thread_local bool tInRender = false;

constexpr VstIntPtr kProcessLevelUser = 1;
constexpr VstIntPtr kProcessLevelOffline = 4;
constexpr VstIntPtr kHostVendorVersion = 1000;

const char* const kHostCanDo[] = {"sendVstEvents",   "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent",
                                  "sizeWindow",      "sendVstTimeInfo",  "supplyIdle"};

HostPlugin* FindHost(AEffect* e)
{
  if (e) {
    for (int i = 0; i < kMaxPlugins; ++i)
      if (gSlotEffect[i].load(std::memory_order_acquire) == e) {
        if (HostPlugin* h = gSlotHost[i].load(std::memory_order_acquire)) return h;
      }
  }
  return gLoading.load(std::memory_order_acquire);
}

bool Register(AEffect* e, HostPlugin* h)
{
  for (int i = 0; i < kMaxPlugins; ++i) {
    AEffect* expected = nullptr;
    if (gSlotEffect[i].compare_exchange_strong(expected, e)) {
      gSlotHost[i].store(h, std::memory_order_release);
      return true;
    }
  }
  return false;
}

void Unregister(AEffect* e)
{
  for (int i = 0; i < kMaxPlugins; ++i)
    if (gSlotEffect[i].load() == e) {
      gSlotHost[i].store(nullptr);
      gSlotEffect[i].store(nullptr);
    }
}

VstIntPtr AudioMasterProc(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  if (HostPlugin* host = FindHost(effect)) return host->AudioMaster(opcode, index, value, ptr, opt);
  // A call from nowhere we know (a plug-in's leftover thread): the version is
  // the one question worth answering.
  return opcode == audioMasterVersion ? 2400 : 0;
}

void CopyText(char* dst, size_t cap, const char* src)
{
  if (!dst || cap == 0) return;
  std::strncpy(dst, src ? src : "", cap - 1);
  dst[cap - 1] = 0;
}

bool Fail(std::string* error, const std::string& text)
{
  if (error) *error = text;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- recording

HostRecording::HostRecording(size_t capacity) { calls_.reserve(capacity); }

void HostRecording::Add(const HostCall& call)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (calls_.size() < calls_.capacity())
    calls_.push_back(call);
  else
    ++dropped_;
}

std::vector<HostCall> HostRecording::Calls() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

size_t HostRecording::Count(VstInt32 opcode) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(
      std::count_if(calls_.begin(), calls_.end(), [opcode](const HostCall& c) { return c.opcode == opcode; }));
}

size_t HostRecording::Dropped() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void HostRecording::Clear()
{
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  dropped_ = 0;
}

// ---------------------------------------------------------------- loading

HostPlugin::HostPlugin(const HostConfig& config)
    : config_(config), recording_(config.recordCapacity), hostVersion_(config.hostVersion)
{
  time_.sampleRate = sampleRate_;
  time_.tempo = config.tempo;
  time_.timeSigNumerator = config.timeSigNumerator;
  time_.timeSigDenominator = config.timeSigDenominator;
}

std::unique_ptr<HostPlugin> HostPlugin::Load(const std::string& path, const HostConfig& config, std::string* error)
{
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    Fail(error, "plug-in library '" + path + "' does not exist");
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(error, "plug-in library '" + path + "' is not a regular file");
    return nullptr;
  }
  std::unique_ptr<HostPlugin> host(new HostPlugin(config));
  // A bare file name would make the loader search the system paths.
  const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
  host->library_ = ::dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!host->library_) {
    const char* why = ::dlerror();
    Fail(error, "cannot load plug-in library '" + path + "': " + (why ? why : "unknown reason"));
    return nullptr;
  }
  std::vector<std::string> names;
  if (!config.entry.empty())
    names.push_back(config.entry);
  else
    names = {"VSTPluginMain", "main"};
  using Entry = AEffect* (*)(audioMasterCallback);
  Entry entry = nullptr;
  for (const std::string& n : names) {
    ::dlerror();
    void* sym = ::dlsym(host->library_, n.c_str());
    if (sym) {
      entry = reinterpret_cast<Entry>(sym);
      host->entryName_ = n;
      break;
    }
  }
  if (!entry) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "'" : " or '") + n + "'";
    // The entries it does have, with a hint to use one.
    std::string found;
    for (const char* n : {"VSTPluginMain", "main", "main_qz"})
      if (::dlsym(host->library_, n)) found += (found.empty() ? "'" : ", '") + std::string(n) + "'";
    std::string why = "plug-in library '" + path + "' has no entry " + list;
    if (!found.empty()) {
      const std::string first = found.substr(1, found.find('\'', 1) - 1);
      why += "; it exports " + found + " (try --entry " + first + ")";
    }
    Fail(error, why);
    return nullptr;  // the destructor unloads the library
  }

  AEffect* effect = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    gLoading.store(host.get(), std::memory_order_release);
    effect = entry(AudioMasterProc);
    if (effect && effect->magic == kEffectMagic && !Register(effect, host.get())) {
      gLoading.store(nullptr);
      Fail(error, "too many plug-ins loaded at once");
      // Not registered: close it without our answers, then unload.
      if (effect->dispatcher) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
      return nullptr;
    }
    gLoading.store(nullptr, std::memory_order_release);
  }
  if (!effect) {
    Fail(error, "entry '" + host->entryName_ + "' of '" + path + "' returned no effect");
    return nullptr;
  }
  if (effect->magic != kEffectMagic) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "entry '%s' returned a record with bad magic %s (expected 'VstP')",
                  host->entryName_.c_str(), HostFourCC(effect->magic).c_str());
    Fail(error, buf);
    return nullptr;  // not a plug-in we may call: just unload
  }
  host->effect_ = effect;
  if (!effect->dispatcher) {
    Unregister(effect);
    host->effect_ = nullptr;
    Fail(error, "effect of '" + path + "' has no dispatcher");
    return nullptr;
  }
  // No plug-in that works answers effOpen with a negative value; one that
  // does has said it cannot run.
  const VstIntPtr opened = host->Dispatch(effOpen);
  if (opened < 0) {
    Fail(error, "plug-in '" + path + "' refused to open");
    return nullptr;  // the destructor closes it and unloads the library
  }
  return host;
}

HostPlugin::~HostPlugin()
{
  if (effect_) {
    if (resumed_) Suspend();
    // Closed even when it refused to open: effClose is what frees the effect.
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    Unregister(effect_);
    effect_ = nullptr;
  }
  if (library_) ::dlclose(library_);
}

audioMasterCallback HostPlugin::callback() const { return AudioMasterProc; }

void* HostPlugin::Symbol(const char* name) const { return library_ ? ::dlsym(library_, name) : nullptr; }

// ---------------------------------------------------------------- dispatcher helpers

VstIntPtr HostPlugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  if (!effect_ || !effect_->dispatcher) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string HostPlugin::GetString(VstInt32 opcode, VstInt32 index, VstIntPtr value)
{
  // Plug-ins often write past the protocol's short text sizes.
  char buf[512];
  std::memset(buf, 0, sizeof buf);
  Dispatch(opcode, index, value, buf, 0.0f);
  buf[sizeof buf - 1] = 0;
  return buf;
}

std::string HostPlugin::EffectName() { return GetString(effGetEffectName); }
std::string HostPlugin::VendorString() { return GetString(effGetVendorString); }
std::string HostPlugin::ProductString() { return GetString(effGetProductString); }
std::string HostPlugin::ParamName(int index) { return GetString(effGetParamName, index); }
std::string HostPlugin::ParamDisplay(int index) { return GetString(effGetParamDisplay, index); }
std::string HostPlugin::ParamLabel(int index) { return GetString(effGetParamLabel, index); }

std::string HostPlugin::ProgramName(int program)
{
  char buf[512];
  std::memset(buf, 0, sizeof buf);
  if (Dispatch(effGetProgramNameIndexed, program, -1, buf) != 0) {
    buf[sizeof buf - 1] = 0;
    return buf;
  }
  const VstIntPtr current = Dispatch(effGetProgram);
  if (current == program) return GetString(effGetProgramName);
  Dispatch(effSetProgram, 0, program);
  std::string name = GetString(effGetProgramName);
  Dispatch(effSetProgram, 0, current);
  return name;
}

void HostPlugin::SetSampleRate(double rate)
{
  sampleRate_ = rate;
  time_.sampleRate = rate;
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void HostPlugin::SetBlockSize(int frames)
{
  blockSize_ = frames;
  Dispatch(effSetBlockSize, 0, frames);
}

void HostPlugin::Resume()
{
  Dispatch(effMainsChanged, 0, 1);
  resumed_ = true;
}

void HostPlugin::Suspend()
{
  Dispatch(effMainsChanged, 0, 0);
  resumed_ = false;
}

bool HostPlugin::SetProgram(int program)
{
  if (!effect_ || program < 0 || program >= effect_->numPrograms) return false;
  Dispatch(effSetProgram, 0, program);
  return true;
}

bool HostPlugin::GetChunk(bool program, std::vector<uint8_t>* chunk, std::string* error)
{
  void* data = nullptr;
  const VstIntPtr size = Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  if (size <= 0 || !data)
    return Fail(error, std::string("the plug-in gave no ") + (program ? "program" : "bank") + " chunk");
  const uint8_t* p = static_cast<const uint8_t*>(data);
  chunk->assign(p, p + size);
  return true;
}

bool HostPlugin::SetChunk(bool program, const std::vector<uint8_t>& chunk, std::string* error)
{
  if (!effect_ || !(effect_->flags & effFlagsProgramChunks))
    return Fail(error, "the plug-in does not take its state as a chunk (no ProgramChunks flag)");
  if (chunk.empty()) return Fail(error, "the chunk is empty");
  // The plug-in copies what it needs during the call; the buffer is ours.
  std::vector<uint8_t> copy(chunk);
  if (Dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.data()) != 0) return true;
  // An answer of 0 is a refusal, unless the plug-in holds the chunk now:
  // some plug-ins answer 0 for every chunk they take.
  std::vector<uint8_t> now;
  std::string ignored;
  if (GetChunk(program, &now, &ignored) && now == chunk) return true;
  return Fail(error, std::string("the plug-in refused the ") + (program ? "program" : "bank") + " chunk (" +
                         std::to_string(chunk.size()) + " bytes)");
}

void HostPlugin::SetTempo(double bpm) { config_.tempo = bpm; time_.tempo = bpm; }

void HostPlugin::SetTimeSignature(int numerator, int denominator)
{
  config_.timeSigNumerator = numerator;
  config_.timeSigDenominator = denominator;
  time_.timeSigNumerator = numerator;
  time_.timeSigDenominator = denominator;
}

void HostPlugin::SetHostVersion(VstIntPtr version) { hostVersion_ = version; }

// ---------------------------------------------------------------- audio master

VstIntPtr HostPlugin::AudioMaster(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  HostCall call;
  call.opcode = opcode;
  call.index = index;
  call.value = value;
  call.opt = opt;
  VstIntPtr answer = 0;
  switch (opcode) {
    case audioMasterVersion: answer = hostVersion_; break;
    case audioMasterAutomate: answer = 1; break;
    case audioMasterWantMidi: answer = 1; break;
    case audioMasterUpdateDisplay: answer = 1; break;
    case audioMasterSizeWindow: answer = 1; break;
    case audioMasterGetTime: {
      time_.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
      if (tInRender) time_.flags |= kVstTransportPlaying;
      if (transportChanged_) {
        time_.flags |= kVstTransportChanged;
        transportChanged_ = false;
      }
      answer = reinterpret_cast<VstIntPtr>(&time_);
      break;
    }
    case audioMasterGetSampleRate: answer = static_cast<VstIntPtr>(sampleRate_); break;
    case audioMasterGetBlockSize: answer = blockSize_; break;
    case audioMasterGetCurrentProcessLevel: answer = tInRender ? kProcessLevelOffline : kProcessLevelUser; break;
    case audioMasterGetVendorString:
    case audioMasterGetProductString: {
      const char* text = opcode == audioMasterGetVendorString ? "Nimbra" : "nimbra-host";
      if (ptr) {
        CopyText(static_cast<char*>(ptr), kVstMaxVendorStrLen, text);
        answer = 1;
      }
      CopyText(call.text, sizeof call.text, text);
      call.hasText = true;
      break;
    }
    case audioMasterGetVendorVersion: answer = kHostVendorVersion; break;
    case audioMasterCanDo: {
      const char* asked = static_cast<const char*>(ptr);
      if (asked) {
        // Copy without trusting a terminator beyond our record's size.
        size_t n = 0;
        while (n < sizeof call.text - 1 && asked[n]) ++n;
        std::memcpy(call.text, asked, n);
        call.text[n] = 0;
        call.hasText = true;
        for (const char* can : kHostCanDo)
          if (std::strcmp(call.text, can) == 0 && asked[n] == 0) answer = 1;
      }
      break;
    }
    default: answer = 0; break;
  }
  recording_.Add(call);
  return answer;
}

// ---------------------------------------------------------------- render

namespace {

struct TempoSeg {
  int64_t frame;
  double bpm;
  double ppq;  // quarter notes played before 'frame'
};

struct RenderFlag {
  RenderFlag() { tInRender = true; }
  ~RenderFlag() { tInRender = false; }
};

}  // namespace

bool HostPlugin::Render(const HostRenderJob& job, std::string* error)
{
  if (!effect_) return Fail(error, "no effect loaded");
  if (job.frames < 0) return Fail(error, "negative render length");
  const int block = blockSize_;
  if (block <= 0) return Fail(error, "block size must be positive");
  const int numIn = std::max(0, effect_->numInputs);
  const int numOut = std::max(0, effect_->numOutputs);
  if (numIn > 1024 || numOut > 1024) return Fail(error, "the plug-in declares an implausible number of channels");
  for (size_t i = 1; i < job.events.size(); ++i)
    if (job.events[i].frame < job.events[i - 1].frame) return Fail(error, "MIDI events are not in frame order");

  // Everything the loop needs is allocated here, before the first block.
  std::vector<float> inStore(size_t(numIn) * block), outStore(size_t(numOut) * block);
  std::vector<float*> inPtr(numIn > 0 ? numIn : 1, nullptr), outPtr(numOut > 0 ? numOut : 1, nullptr);
  for (int c = 0; c < numIn; ++c) inPtr[c] = inStore.data() + size_t(c) * block;
  for (int c = 0; c < numOut; ++c) outPtr[c] = outStore.data() + size_t(c) * block;

  // The most events any block can hold: the most within `block` frames.
  size_t maxPerBlock = 0;
  for (size_t i = 0, j = 0; i < job.events.size(); ++i) {
    const int64_t from = std::max<int64_t>(0, job.events[i].frame);
    if (j < i) j = i;
    while (j < job.events.size() && std::max<int64_t>(0, job.events[j].frame) < from + block) ++j;
    maxPerBlock = std::max(maxPerBlock, j - i);
  }
  std::vector<VstMidiEvent> midi(std::max<size_t>(maxPerBlock, 1));
  const size_t listBytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * std::max<size_t>(maxPerBlock, 2);
  std::vector<VstIntPtr> listStore((listBytes + sizeof(VstIntPtr) - 1) / sizeof(VstIntPtr), 0);
  auto* list = reinterpret_cast<VstEvents*>(listStore.data());
  auto** slots = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(listStore.data()) + offsetof(VstEvents, events));

  // Tempo map in frames, with the musical position at each change.
  std::vector<TempoSeg> tempo;
  tempo.push_back({0, config_.tempo, 0.0});
  for (const HostTempoPoint& t : job.tempo) {
    if (t.bpm <= 0.0) continue;
    TempoSeg& last = tempo.back();
    const int64_t f = std::max<int64_t>(t.frame, last.frame);
    if (f == last.frame) {
      last.bpm = t.bpm;
      continue;
    }
    const double ppq = last.ppq + double(f - last.frame) / sampleRate_ * last.bpm / 60.0;
    tempo.push_back({f, t.bpm, ppq});
  }
  auto ppqAt = [&](int64_t frame, size_t* seg) {
    while (*seg + 1 < tempo.size() && tempo[*seg + 1].frame <= frame) ++*seg;
    const TempoSeg& s = tempo[*seg];
    return s.ppq + double(frame - s.frame) / sampleRate_ * s.bpm / 60.0;
  };
  // Bars counted from the latest time-signature change.
  struct SigSeg {
    int64_t frame;
    int num, den;
  };
  std::vector<SigSeg> sigs;
  sigs.push_back({0, config_.timeSigNumerator, config_.timeSigDenominator});
  for (const HostTimeSigPoint& s : job.timeSig) {
    if (s.numerator <= 0 || s.denominator <= 0) continue;
    if (s.frame <= sigs.back().frame)
      sigs.back() = {sigs.back().frame, s.numerator, s.denominator};
    else
      sigs.push_back({s.frame, s.numerator, s.denominator});
  }
  std::vector<double> sigPpq(sigs.size());
  {
    size_t seg = 0;
    for (size_t i = 0; i < sigs.size(); ++i) sigPpq[i] = ppqAt(sigs[i].frame, &seg);
  }

  RenderFlag inRender;
  transportChanged_ = true;
  size_t tempoSeg = 0, sigSeg = 0, next = 0;
  int64_t lastReport = 0;
  const int64_t reportEvery = std::max<int64_t>(job.progressFrames > 0 ? job.progressFrames : int64_t(sampleRate_) * 10, 1);
  const bool replacing = effect_->processReplacing && (effect_->flags & effFlagsCanReplacing);
  size_t blockIndex = 0;
  int64_t pos = 0;
  for (; pos < job.frames;) {
    int length = block;
    if (!job.blockLengths.empty())
      length = std::clamp(job.blockLengths[blockIndex++ % job.blockLengths.size()], 1, block);
    const int n = static_cast<int>(std::min<int64_t>(length, job.frames - pos));

    const double ppq = ppqAt(pos, &tempoSeg);
    while (sigSeg + 1 < sigs.size() && sigs[sigSeg + 1].frame <= pos) ++sigSeg;
    const SigSeg& sig = sigs[sigSeg];
    const double barLen = 4.0 * sig.num / sig.den;
    time_.samplePos = double(pos);
    time_.sampleRate = sampleRate_;
    time_.ppqPos = ppq;
    time_.tempo = tempo[tempoSeg].bpm;
    time_.timeSigNumerator = sig.num;
    time_.timeSigDenominator = sig.den;
    time_.barStartPos = sigPpq[sigSeg] + std::floor((ppq - sigPpq[sigSeg]) / barLen + 1e-9) * barLen;

    std::fill(inStore.begin(), inStore.end(), 0.0f);
    std::fill(outStore.begin(), outStore.end(), 0.0f);
    if (job.input && numIn > 0) job.input(inPtr.data(), numIn, pos, n);

    int count = 0;
    while (next < job.events.size() && job.events[next].frame < pos + n) {
      const HostMidiEvent& e = job.events[next++];
      VstMidiEvent& m = midi[count];
      m = VstMidiEvent{};
      m.type = kVstMidiType;
      m.byteSize = sizeof(VstMidiEvent);
      m.deltaFrames = static_cast<VstInt32>(std::max<int64_t>(e.frame, pos) - pos);
      m.flags = 0;  // from a sequence, not played live
      m.midiData[0] = static_cast<char>(e.data[0]);
      m.midiData[1] = static_cast<char>(e.data[1]);
      m.midiData[2] = static_cast<char>(e.data[2]);
      slots[count] = reinterpret_cast<VstEvent*>(&m);
      ++count;
    }
    if (count > 0) {
      list->numEvents = count;
      list->reserved = 0;
      Dispatch(effProcessEvents, 0, 0, list);
    }

    if (replacing)
      effect_->processReplacing(effect_, inPtr.data(), outPtr.data(), n);
    else if (effect_->process)
      effect_->process(effect_, inPtr.data(), outPtr.data(), n);

    if (job.output && !job.output(outPtr.data(), numOut, n)) return Fail(error, "writing the rendered audio failed");
    pos += n;
    if (job.progress && (pos - lastReport >= reportEvery || pos == job.frames)) {
      lastReport = pos;
      job.progress(pos, job.frames);
    }
    if (pos < job.frames && job.finished && job.finished(pos)) {
      if (job.progress) job.progress(pos, pos);
      break;
    }
  }
  time_.samplePos = double(pos);
  transportChanged_ = true;
  return true;
}

bool HostRenderToBuffers(HostPlugin& plugin, const std::vector<HostMidiEvent>& events, int64_t frames,
                         const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>* outputs,
                         std::string* error)
{
  AEffect* e = plugin.effect();
  if (!e) return Fail(error, "no effect loaded");
  outputs->assign(size_t(std::max(0, e->numOutputs)), {});
  for (auto& o : *outputs) o.reserve(size_t(frames));
  HostRenderJob job;
  job.events = events;
  job.frames = frames;
  if (!inputs.empty()) {
    job.input = [&inputs](float* const* in, int numIn, int64_t pos, int count) {
      for (int c = 0; c < numIn && size_t(c) < inputs.size(); ++c) {
        const std::vector<float>& src = inputs[c];
        for (int i = 0; i < count; ++i) {
          const size_t at = size_t(pos) + size_t(i);
          in[c][i] = at < src.size() ? src[at] : 0.0f;
        }
      }
    };
  }
  job.output = [outputs](const float* const* out, int numOut, int count) {
    for (int c = 0; c < numOut; ++c) (*outputs)[c].insert((*outputs)[c].end(), out[c], out[c] + count);
    return true;
  };
  return plugin.Render(job, error);
}

HostRenderJob HostJobFromSong(const SmfSong& song, uint32_t sampleRate, int64_t* songFrames)
{
  HostRenderJob job;
  const SmfTimeMap map(song, sampleRate);
  job.events.reserve(song.events.size());
  for (const SmfEvent& e : song.events) {
    HostMidiEvent h;
    h.frame = map.FrameOf(e.tick);
    h.data[0] = e.data[0];
    h.data[1] = e.data[1];
    h.data[2] = e.size > 2 ? e.data[2] : 0;
    job.events.push_back(h);
  }
  if (song.ticksPerQuarter > 0)
    for (const SmfTempo& t : song.tempos) job.tempo.push_back({map.FrameOf(t.tick), 60e6 / double(t.usPerQuarter)});
  for (const SmfTimeSig& t : song.timeSigs) job.timeSig.push_back({map.FrameOf(t.tick), t.numerator, t.denominator});
  if (songFrames) *songFrames = map.FrameOf(song.endTick);
  return job;
}

// ---------------------------------------------------------------- names

std::string HostFlagNames(VstInt32 flags)
{
  static const struct {
    VstInt32 bit;
    const char* name;
  } kNames[] = {
      {effFlagsHasEditor, "HasEditor"},         {effFlagsCanMono, "CanMono"},
      {effFlagsCanReplacing, "CanReplacing"},   {effFlagsProgramChunks, "ProgramChunks"},
      {effFlagsIsSynth, "IsSynth"},             {effFlagsNoSoundInStop, "NoSoundInStop"},
      {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
  };
  std::string out;
  VstInt32 rest = flags;
  for (const auto& n : kNames)
    if (flags & n.bit) {
      out += (out.empty() ? "" : " ") + std::string(n.name);
      rest &= ~n.bit;
    }
  if (rest) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(rest));
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out.empty() ? "none" : out;
}

std::string HostFourCC(VstInt32 code)
{
  const uint32_t u = static_cast<uint32_t>(code);
  char text[5];
  bool printable = true;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(u >> (24 - 8 * i));
    printable = printable && c >= 0x20 && c < 0x7F;
    text[i] = static_cast<char>(c);
  }
  text[4] = 0;
  char buf[40];
  if (printable)
    std::snprintf(buf, sizeof buf, "'%s'", text);
  else
    std::snprintf(buf, sizeof buf, "0x%08x", u);
  return buf;
}

std::string HostPlugCategoryName(VstIntPtr category)
{
  static const char* const kNames[] = {"Unknown",    "Effect",      "Synth",          "Analysis",
                                       "Mastering",  "Spacializer", "RoomFx",         "SurroundFx",
                                       "Restoration", "OfflineProcess", "Shell",      "Generator"};
  if (category >= 0 && category < VstIntPtr(sizeof kNames / sizeof kNames[0])) return kNames[category];
  return "category " + std::to_string(category);
}
