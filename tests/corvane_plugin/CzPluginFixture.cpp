#include "tests/corvane_plugin/CzPluginFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace cztest {

namespace {

struct CorvaneTestHost : TestHost {
  CorvaneTestHost()
  {
    product = "Nimbra Test Host";
    answers[audioMasterUpdateDisplay] = 1;
    answers[audioMasterWantMidi] = 1;
    time = VstTimeInfo{};
    time->sampleRate = 44100.0;
    time->tempo = 120.0;
    time->flags = kVstTempoValid;
  }
};

}  // namespace

TestHost& Host()
{
  static CorvaneTestHost host;
  return host;
}

Instance::Instance(bool withEditor)
{
  // Each instance meets a host that has heard nothing yet and vouches for
  // its tempo; the product and the tempo stay as the test set them.
  Host().Clear();
  Host().time->flags = kVstTempoValid;
  engine = new RecordingEngine();
  vst = std::make_unique<CCorvaneVst>(Host().Callback(), engine);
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
