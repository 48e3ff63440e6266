// The three libraries as the rack loads them: dlopen, main_qz with a small
// host callback, the effect record, a block of audio and the meters through
// the record. Also what each library exports, and the offline host's view.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "faderbank/FaderbankMeters.h"
#include "tests/support/TestHost.h"

namespace {

struct Library {
  const char* path;
  VstInt32 uniqueId;
  int inputs, outputs, params;
  int stripInput;  // where a channel strip's left input is
  const char* lastParamName;
};

const Library kLibraries[] = {
    {FADERBANK1_LIB, VstFourCC("QZM1"), 4, 6, 14, 0, "Send To MFX2"},
    {FADERBANK2_LIB, VstFourCC("QZM2"), 4, 4, 5, 0, "Send To MFX2"},
    {FADERBANK3_LIB, VstFourCC("QZM3"), 6, 2, 4, 2, "Fader"},
};

// The version request carries nothing but its opcode.
void ExpectPlainVersionRequests(const TestHost& host)
{
  for (const TestHost::Call& c : host.Calls()) {
    if (c.opcode != audioMasterVersion) continue;
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(c.value, 0);
    EXPECT_EQ(c.ptr, nullptr);
    EXPECT_EQ(c.opt, 0.0f);
  }
}

using Entry = AEffect* (*)(audioMasterCallback);

class Loaded {
 public:
  explicit Loaded(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL))
  {
    if (handle_) entry_ = reinterpret_cast<Entry>(dlsym(handle_, "main_qz"));
  }
  ~Loaded()
  {
    if (handle_) dlclose(handle_);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  void* handle() const { return handle_; }
  Entry entry() const { return entry_; }

 private:
  void* handle_;
  Entry entry_ = nullptr;
};

std::string Text(AEffect* e, VstInt32 opcode, VstInt32 index)
{
  char text[256] = {};
  e->dispatcher(e, opcode, index, 0, text, 0.0f);
  return text;
}

TEST(FaderbankLoad, EachLibraryGivesItsModuleThroughMainQz)
{
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.path);
    Loaded so(lib.path);
    ASSERT_NE(so.handle(), nullptr) << dlerror();
    ASSERT_NE(so.entry(), nullptr);
    EXPECT_EQ(dlsym(so.handle(), "main"), nullptr);

    TestHost host;
    AEffect* e = so.entry()(host.Callback());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(host.Count(audioMasterVersion), 1);
    ExpectPlainVersionRequests(host);
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->uniqueID, lib.uniqueId);
    EXPECT_EQ(e->numInputs, lib.inputs);
    EXPECT_EQ(e->numOutputs, lib.outputs);
    EXPECT_EQ(e->numParams, lib.params);
    EXPECT_EQ(e->numPrograms, 1);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_FALSE(e->flags & (effFlagsHasEditor | effFlagsProgramChunks | effFlagsIsSynth));
    EXPECT_EQ(e->dispatcher(e, effIdentify, 0, 0, nullptr, 0.0f), kEffectIdentify);
    EXPECT_EQ(e->dispatcher(e, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0x01000000);
    EXPECT_EQ(e->dispatcher(e, effGetVstVersion, 0, 0, nullptr, 0.0f), 2100);
    EXPECT_EQ(Text(e, effGetProgramName, 0), "defalut");
    EXPECT_EQ(Text(e, effGetParamName, 0), "Mute");
    EXPECT_EQ(Text(e, effGetParamName, lib.params - 1), lib.lastParamName);
    EXPECT_EQ(Text(e, effGetParamName, lib.params), "");

    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, effSetBlockSize, 0, 64, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    e->setParameter(e, lib.params + 3, 0.0f);  // the rack does not check the count
    e->setParameter(e, 1, 1.0f);
    EXPECT_EQ(e->getParameter(e, 1), 1.0f);

    std::vector<std::vector<float>> in(lib.inputs, std::vector<float>(64, 0.0f));
    std::vector<std::vector<float>> out(lib.outputs, std::vector<float>(64, 0.0f));
    in[lib.stripInput].assign(64, 0.25f);
    std::vector<float*> inPtr, outPtr;
    for (auto& b : in) inPtr.push_back(b.data());
    for (auto& b : out) outPtr.push_back(b.data());
    e->processReplacing(e, inPtr.data(), outPtr.data(), 64);

    FaderbankMeter* meter = FaderbankMeterOf(e);
    ASSERT_NE(meter, nullptr);
    EXPECT_GT(meter->GetPeak(0), 0.25f);  // the fader is on its way to +6 dB
    EXPECT_LT(meter->GetPeak(0), 0.5f);
    EXPECT_EQ(meter->GetPeak(FaderbankMeterCount(lib.uniqueId)), 0.0f);

    auto level = [&] {
      double sum = 0.0;
      for (auto& b : out)
        for (float v : b) sum += std::fabs(v);
      return sum;
    };
    const double replaced = level();
    EXPECT_GT(replaced, 0.0);
    e->process(e, inPtr.data(), outPtr.data(), 64);
    EXPECT_GT(level(), 1.9 * replaced);  // added to what was there

    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
  }
}

TEST(FaderbankLoad, HostWithoutAVersionGetsNoEffect)
{
  for (const Library& lib : kLibraries) {
    Loaded so(lib.path);
    ASSERT_NE(so.entry(), nullptr) << lib.path;
    TestHost versionless;
    versionless.answers[audioMasterVersion] = 0;
    EXPECT_EQ(so.entry()(versionless.Callback()), nullptr) << lib.path;
    ExpectPlainVersionRequests(versionless);
    EXPECT_EQ(so.entry()(nullptr), nullptr) << lib.path;
  }
}

TEST(FaderbankLoad, AllThreeLoadedTogetherKeepTheirOwnModules)
{
  TestHost host;
  std::vector<std::unique_ptr<Loaded>> libs;
  std::vector<AEffect*> effects;
  for (const Library& lib : kLibraries) {
    libs.push_back(std::make_unique<Loaded>(lib.path));
    ASSERT_NE(libs.back()->entry(), nullptr) << lib.path;
    effects.push_back(libs.back()->entry()(host.Callback()));
    ASSERT_NE(effects.back(), nullptr);
  }
  for (size_t i = 0; i < effects.size(); ++i) {
    EXPECT_EQ(effects[i]->uniqueID, kLibraries[i].uniqueId);
    effects[i]->dispatcher(effects[i], effClose, 0, 0, nullptr, 0.0f);
  }
  ExpectPlainVersionRequests(host);
}

std::string RunCommand(const std::string& command, int* status)
{
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *status = -1;
    return output;
  }
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}

// Only the entry is visible to a host; everything else stays inside.
TEST(FaderbankLoad, EachLibraryExportsOnlyMainQz)
{
  for (const Library& lib : kLibraries) {
    int status = 0;
    const std::string listing = RunCommand(std::string("nm -D --defined-only '") + lib.path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << listing;
    std::set<std::string> names;
    char line[512];
    size_t start = 0;
    while (start < listing.size()) {
      size_t end = listing.find('\n', start);
      if (end == std::string::npos) end = listing.size();
      std::string row = listing.substr(start, end - start);
      start = end + 1;
      char address[64], type[8];
      if (std::sscanf(row.c_str(), "%63s %7s %511s", address, type, line) == 3) names.insert(line);
    }
    EXPECT_EQ(names, std::set<std::string>{"main_qz"}) << lib.path << "\n" << listing;
  }
}

TEST(FaderbankLoad, OfflineHostShowsFaderbank2)
{
  if (access(NIMBRA_HOST_EXE, X_OK) != 0) GTEST_SKIP() << "nimbra-host is not built in this tree";
  int status = 0;
  const std::string info =
      RunCommand(std::string("'") + NIMBRA_HOST_EXE + "' info '" + FADERBANK2_LIB + "' --entry main_qz 2>&1", &status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find("QZM2"), std::string::npos) << info;
  EXPECT_NE(info.find("parameters: 5"), std::string::npos) << info;
  const char* names[] = {"Mute", "Fader", "Pan", "Pre/Post", "Send To MFX2"};
  for (int i = 0; i < 5; ++i) {
    const std::string row = "parameter " + std::to_string(i) + ": " + names[i];
    EXPECT_NE(info.find(row), std::string::npos) << row << "\n" << info;
  }
}

}  // namespace
