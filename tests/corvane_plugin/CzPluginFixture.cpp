#include "tests/corvane_plugin/CzPluginFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace cztest {

FakeHost& Host()
{
  static FakeHost host;
  return host;
}

VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt)
{
  FakeHost& h = Host();
  switch (opcode) {
    case audioMasterVersion: return h.version;
    case audioMasterGetProductString:
      if (ptr) std::snprintf(static_cast<char*>(ptr), 64, "%s", h.product.c_str());
      return 1;
    case audioMasterAutomate: h.automated.push_back({index, opt}); return 0;
    case audioMasterUpdateDisplay: ++h.displayUpdates; return 1;
    case audioMasterWantMidi: ++h.wantMidi; return 1;
    case audioMasterGetTime:
      ++h.timeRequests;
      h.time = VstTimeInfo{};
      h.time.sampleRate = 44100.0;
      h.time.tempo = h.tempo;
      h.time.flags = h.tempoValid ? kVstTempoValid : 0;
      return reinterpret_cast<VstIntPtr>(&h.time);
    default: return 0;
  }
}

Instance::Instance(bool withEditor)
{
  FakeHost saved = Host();
  Host() = FakeHost{};
  Host().product = saved.product;
  Host().tempo = saved.tempo;
  engine = new RecordingEngine();
  vst = std::make_unique<CCorvaneVst>(HostCallback, engine);
  if (withEditor) {
    editor = std::make_unique<RecordingEditor>(vst.get());
    vst->SetEditorLink(editor.get());
  }
}

Instance::~Instance()
{
  vst.reset();
  editor.reset();
}

std::string Instance::Display(int index)
{
  char text[64];
  std::memset(text, 'x', sizeof text);
  text[63] = '\0';
  Dispatch(effGetParamDisplay, index, 0, text);
  return text;
}

std::string Instance::Name(int index)
{
  char text[64] = {};
  Dispatch(effGetParamName, index, 0, text);
  return text[0] ? std::string(text) : std::string(text + 1);
}

void Instance::Midi(uint8_t status, uint8_t data1, uint8_t data2, int delta)
{
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = sizeof e;
  e.deltaFrames = delta;
  e.midiData[0] = static_cast<char>(status);
  e.midiData[1] = static_cast<char>(data1);
  e.midiData[2] = static_cast<char>(data2);
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&e);
  Dispatch(effProcessEvents, 0, 0, &list);
}

void Instance::Render(int frames, int block)
{
  std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  float* out[2] = {left.data(), right.data()};
  while (frames > 0) {
    const int n = frames < block ? frames : block;
    effect()->processReplacing(effect(), nullptr, out, n);
    frames -= n;
  }
}

std::vector<uint8_t> GetChunk(Instance& in, bool program)
{
  void* data = nullptr;
  const VstIntPtr size = in.Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  if (!data || size <= 0) return {};
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

VstIntPtr SetChunk(Instance& in, const std::vector<uint8_t>& chunk, bool program)
{
  std::vector<uint8_t> copy = chunk;
  return in.Dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                     copy.empty() ? nullptr : copy.data());
}

TempDir::TempDir()
{
  char pattern[] = "/tmp/cz-plugin-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? made : "/tmp";
}

TempDir::~TempDir()
{
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

}  // namespace cztest
