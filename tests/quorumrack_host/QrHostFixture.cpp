#include "tests/quorumrack_host/QrHostFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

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

QrOuterHost::QrOuterHost()
{
  time = VstTimeInfo{};
  time->sampleRate = 44100.0;
  time->tempo = 120.0;
  time->flags = kVstTempoValid;
  answers[audioMasterWantMidi] = 1;
  answers[audioMasterUpdateDisplay] = 1;
  answers[audioMasterProcessEvents] = 1;
  answers[audioMasterCanDo] = -1;
  answers[audioMasterGetSampleRate] = 48000;
  answers[audioMasterGetBlockSize] = 256;
}

QrEngine::QrEngine(const QrTestFolder& folder, bool resume, int blockSize, bool sharedLoop, QrEditorFactory editor)
{
  loop_.SetClock(&QrTestClock::Read, &clock_);
  QrEngineOptions options;
  options.pluginFolder = folder.Path();
  options.libraryPath = folder.File("Quorumrack.so");
  options.loop = sharedLoop ? nullptr : &loop_;
  options.editor = editor;
  const int32_t r = QuorumrackEffect::Create(host.Callback(), options, &engine_);
  if (r < 0 || !engine_) {
    ADD_FAILURE() << "the engine did not construct: " << std::hex << r;
    return;
  }
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  if (resume) Dispatch(effMainsChanged, 0, 1);
  Pump();
  host.Clear();
  // Listening from here on: the test hears nothing of the set-up. (Cleared
  // afterwards instead, the listener would race a shared window thread
  // still telling it of the set-up.)
  engine_->AddListener(&listener);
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
