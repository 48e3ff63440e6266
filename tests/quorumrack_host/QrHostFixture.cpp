#include "tests/quorumrack_host/QrHostFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

FakeOuterHost* gHost = nullptr;

const char* const kLibraries[] = {"RV-70.so",      "Corvane.so",    "NRB-Q.so",     "faderbank1.so",
                                  "faderbank2.so", "faderbank3.so", "Notesieve.so"};

std::string DefaultSource(const std::string& name, const QrFolderSpec& spec)
{
  if (name == "RV-70.so") return spec.realSynths ? "plugins/RV-70.so" : "testplugins/qrspy-rv70.so";
  if (name == "Corvane.so") return spec.realSynths ? "plugins/Corvane.so" : "testplugins/qrspy-corvane.so";
  if (name == "NRB-Q.so") return spec.realEffects ? "plugins/NRB-Q.so" : "testplugins/qrspy-nrbq.so";
  return "plugins/" + name;
}

}  // namespace

std::string QrBuiltLibrary(const std::string& relative) { return std::string(QR_BUILD_DIR) + "/" + relative; }

QrTestFolder::QrTestFolder(const QrFolderSpec& spec)
{
  std::random_device rd;
  path_ = (fs::temp_directory_path() / ("qrhost-" + std::to_string(getpid()) + "-" + std::to_string(rd()))).string();
  fs::create_directories(path_);
  for (const char* name : kLibraries) {
    if (spec.omit.count(name)) continue;
    auto it = spec.replace.find(name);
    const std::string source = QrBuiltLibrary(it != spec.replace.end() ? it->second : DefaultSource(name, spec));
    // A copy, not a link: each folder's libraries load as libraries of their
    // own, so the spies of one test start fresh.
    fs::copy_file(source, File(name), fs::copy_options::overwrite_existing);
  }
}

QrTestFolder::~QrTestFolder()
{
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool QrTestFolder::IsLoaded(const std::string& name) const
{
  void* h = dlopen(File(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

QrSpies::QrSpies(const QrTestFolder& folder, const std::string& name)
{
  handle_ = dlopen(folder.File(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle_) return;
  count_ = reinterpret_cast<QrSpyCountFn>(dlsym(handle_, "qrspy_count"));
  instance_ = reinterpret_cast<QrSpyInstanceFn>(dlsym(handle_, "qrspy_instance"));
  reset_ = reinterpret_cast<QrSpyResetFn>(dlsym(handle_, "qrspy_reset"));
}

QrSpies::~QrSpies()
{
  if (handle_) dlclose(handle_);
}

QrSpyInstance* QrSpies::Of(const AEffect* effect) const
{
  for (int i = 0; i < Count(); ++i)
    if (At(i)->effect == QrPluginRecordOf(const_cast<AEffect*>(effect))) return At(i);
  return nullptr;
}

FakeOuterHost::FakeOuterHost()
{
  time.sampleRate = 44100.0;
  time.tempo = 120.0;
  time.flags = kVstTempoValid;
  gHost = this;
}

FakeOuterHost::~FakeOuterHost()
{
  if (gHost == this) gHost = nullptr;
}

void FakeOuterHost::Clear()
{
  std::lock_guard<std::mutex> lock(mutex);
  automations.clear();
  midi.clear();
  sysex = 0;
  updateDisplays = 0;
  wantMidi = 0;
  idles = 0;
  canDoAsked.clear();
  sizesAsked.clear();
  passedOn.clear();
}

VstIntPtr FakeOuterHost::Callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  FakeOuterHost* h = gHost;
  if (opcode == audioMasterVersion) return 2400;
  if (!h) return 0;
  std::lock_guard<std::mutex> lock(h->mutex);
  switch (opcode) {
    case audioMasterAutomate: h->automations.emplace_back(index, opt); return 0;
    case audioMasterGetTime: return h->giveTime ? reinterpret_cast<VstIntPtr>(&h->time) : 0;
    case audioMasterWantMidi: ++h->wantMidi; return 1;
    case audioMasterUpdateDisplay: ++h->updateDisplays; return 1;
    case audioMasterIdle: ++h->idles; return 0;
    case audioMasterSizeWindow:
      h->sizesAsked.emplace_back(index, static_cast<int>(value));
      return h->sizeWindowAnswer;
    case audioMasterCanDo:
      h->canDoAsked.emplace_back(static_cast<const char*>(ptr));
      return h->canDoAnswer;
    case audioMasterProcessEvents: {
      const auto* list = static_cast<const VstEvents*>(ptr);
      for (VstInt32 k = 0; list && k < list->numEvents; ++k) {
        const VstEvent* e = list->events[k];
        if (e->type == kVstSysExType) {
          ++h->sysex;
        } else {
          const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
          h->midi.push_back(Midi{m->deltaFrames, static_cast<uint8_t>(m->midiData[0]),
                                 static_cast<uint8_t>(m->midiData[1]), static_cast<uint8_t>(m->midiData[2])});
        }
      }
      return 1;
    }
    case audioMasterGetSampleRate: h->passedOn.push_back(opcode); return 48000;
    case audioMasterGetBlockSize: h->passedOn.push_back(opcode); return 256;
    default: h->passedOn.push_back(opcode); return 0;
  }
}

QrEngine::QrEngine(const QrTestFolder& folder, bool resume, int blockSize, bool sharedLoop, QrEditorFactory editor)
{
  loop_.SetClock(&QrTestClock::Read, &clock_);
  QrEngineOptions options;
  options.pluginFolder = folder.Path();
  options.libraryPath = folder.File("Quorumrack.so");
  options.loop = sharedLoop ? nullptr : &loop_;
  options.editor = editor;
  const int32_t r = QuorumrackEffect::Create(&FakeOuterHost::Callback, options, &engine_);
  if (r < 0 || !engine_) {
    ADD_FAILURE() << "the engine did not construct: " << std::hex << r;
    return;
  }
  engine_->AddListener(&listener);
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  if (resume) Dispatch(effMainsChanged, 0, 1);
  Pump();
  host.Clear();
  listener = RecordingListener{};
}

QrEngine::~QrEngine()
{
  if (!engine_) return;
  engine_->RemoveListener(&listener);
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effClose);  // deletes the engine
}

VstIntPtr QrEngine::Callback(AEffect* from, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  return AudioMasterThunkTable::Thunk(engine_->ThunkIndex())(from, opcode, index, value, ptr, opt);
}

std::vector<float> QrEngine::Render(int frames, bool replacing, float prefill, std::vector<float>* right)
{
  std::vector<float> l(static_cast<size_t>(frames), prefill), r(static_cast<size_t>(frames), prefill);
  float* out[2] = {l.data(), r.data()};
  if (replacing)
    Effect()->processReplacing(Effect(), nullptr, out, frames);
  else
    Effect()->process(Effect(), nullptr, out, frames);
  if (right) *right = r;
  return l;
}

void QrEngine::SendMidi(int frame, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent m = QrMidiEvent(frame, status, data1, data2);
  m.midiData[1] = static_cast<char>(data1);  // as the host gives them, unmasked
  m.midiData[2] = static_cast<char>(data2);
  QrOneEvent one(&m);
  Dispatch(effProcessEvents, 0, 0, &one.list);
}

void QrEngine::SendSysEx(int frame, std::vector<uint8_t> bytes)
{
  VstMidiSysexEvent s = QrSysExEvent(frame, bytes.data(), static_cast<int32_t>(bytes.size()));
  QrOneEvent one(&s);
  Dispatch(effProcessEvents, 0, 0, &one.list);
}

QrSpyInstance* QrChainSpies::At(const QrEngine& engine, int position) const
{
  AEffect* e = engine->GetChainEffect(position);
  if (!e) return nullptr;
  for (const QrSpies* s : {&rv, &cz, &fx})
    if (QrSpyInstance* i = s->Of(e)) return i;
  return nullptr;
}

std::vector<QrSpyEvent> QrChainSpies::Events(const QrEngine& engine, int position) const
{
  std::vector<QrSpyEvent> out;
  if (const QrSpyInstance* s = At(engine, position)) out.assign(s->event, s->event + s->events);
  return out;
}

std::vector<uint8_t> QrChainSpies::Statuses(const QrEngine& engine, int position) const
{
  std::vector<uint8_t> out;
  for (const QrSpyEvent& e : Events(engine, position)) out.push_back(e.status);
  return out;
}
