// Every product library in build/plugins, found when the test runs and
// opened through whichever entry it exports: each text a host asks for comes
// back as at most the protocol's number of characters and a terminator, and
// not a byte past them changes, however the host's buffer was filled before.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tools/host/host.h"

namespace {

constexpr size_t kBuffer = 512;
constexpr unsigned char kPattern = 0xA5;

std::vector<std::string> ProductLibraries()
{
  std::vector<std::string> found;
  if (DIR* dir = opendir(NIMBRA_PLUGIN_DIR)) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
        found.push_back(std::string(NIMBRA_PLUGIN_DIR) + "/" + name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The entry a host would call: the VST 2.x names first, the rack's own last.
std::string EntryOf(const std::string& path)
{
  void* lib = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return "";
  std::string entry;
  for (const char* name : {"VSTPluginMain", "main", "main_qz"})
    if (dlsym(lib, name)) {
      entry = name;
      break;
    }
  dlclose(lib);
  return entry;
}

// Asks one text into a patterned buffer; the text must end within `length`
// characters and the rest of the buffer must still hold the pattern.
// An opcode answered 0 may leave the buffer as it was (a program index out of
// range), when `mayDecline` says so.
void ExpectTerminated(HostPlugin& p, const std::string& what, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                      size_t length, bool mayDecline = false)
{
  unsigned char buf[kBuffer];
  std::memset(buf, kPattern, sizeof buf);
  const VstIntPtr answer = p.Dispatch(opcode, index, value, buf);
  if (mayDecline && answer == 0) {
    for (size_t i = 0; i < kBuffer; ++i) ASSERT_EQ(buf[i], kPattern) << what << ": declined, yet byte " << i << " changed";
    return;
  }
  const void* end = std::memchr(buf, 0, length + 1);
  ASSERT_NE(end, nullptr) << what << ": no terminator after at most " << length << " characters";
  for (size_t i = length + 1; i < kBuffer; ++i) ASSERT_EQ(buf[i], kPattern) << what << ": byte " << i << " written";
}

void ExpectPinTerminated(HostPlugin& p, const std::string& what, VstInt32 opcode, VstInt32 index)
{
  unsigned char buf[kBuffer];
  std::memset(buf, kPattern, sizeof buf);
  if (p.Dispatch(opcode, index, 0, buf) == 0) {
    for (size_t i = 0; i < kBuffer; ++i) ASSERT_EQ(buf[i], kPattern) << what << ": no pin, yet byte " << i << " changed";
    return;
  }
  VstPinProperties pin;
  std::memcpy(&pin, buf, sizeof pin);
  EXPECT_NE(std::memchr(pin.label, 0, kVstMaxLabelLen), nullptr) << what << ": label";
  EXPECT_NE(std::memchr(pin.shortLabel, 0, kVstMaxShortLabelLen), nullptr) << what << ": short label";
  for (size_t i = sizeof pin; i < kBuffer; ++i) ASSERT_EQ(buf[i], kPattern) << what << ": byte " << i << " written";
}

}  // namespace

TEST(HostPluginText, EveryProductTerminatesEveryText)
{
  const std::vector<std::string> libraries = ProductLibraries();
  ASSERT_FALSE(libraries.empty()) << "no libraries in " << NIMBRA_PLUGIN_DIR;
  for (const std::string& path : libraries) {
    SCOPED_TRACE(path);
    HostConfig config;
    config.entry = EntryOf(path);
    ASSERT_FALSE(config.entry.empty()) << "exports no entry";
    std::string error;
    std::unique_ptr<HostPlugin> p = HostPlugin::Load(path, config, &error);
    ASSERT_TRUE(p) << error;
    p->SetSampleRate(44100.0);
    p->SetBlockSize(512);
    const AEffect* e = p->effect();

    ExpectTerminated(*p, "effect name", effGetEffectName, 0, 0, kVstMaxEffectNameLen);
    ExpectTerminated(*p, "vendor", effGetVendorString, 0, 0, kVstMaxVendorStrLen);
    ExpectTerminated(*p, "product", effGetProductString, 0, 0, kVstMaxProductStrLen);
    ExpectTerminated(*p, "program name", effGetProgramName, 0, 0, kVstMaxProgNameLen);
    for (int i = -1; i <= e->numPrograms; ++i)
      ExpectTerminated(*p, "program " + std::to_string(i), effGetProgramNameIndexed, i, 0, kVstMaxProgNameLen,
                       true);
    // One index past the last parameter as well: hosts probe.
    for (int i = 0; i <= e->numParams; ++i) {
      const std::string n = std::to_string(i);
      ExpectTerminated(*p, "parameter name " + n, effGetParamName, i, 0, kVstParamTextLen);
      ExpectTerminated(*p, "parameter label " + n, effGetParamLabel, i, 0, kVstParamTextLen);
      ExpectTerminated(*p, "parameter display " + n, effGetParamDisplay, i, 0, kVstParamTextLen);
    }
    for (int i = 0; i <= e->numInputs; ++i) ExpectPinTerminated(*p, "input " + std::to_string(i), effGetInputProperties, i);
    for (int i = 0; i <= e->numOutputs; ++i)
      ExpectPinTerminated(*p, "output " + std::to_string(i), effGetOutputProperties, i);
  }
}
