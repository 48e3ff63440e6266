#pragma once
// Corvane.so loaded by the offline host from a scratch folder of its own, so
// tests decide what lies beside it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/host.h"

namespace czhost {

// A copy of the library in a scratch folder, with files put beside it.
class Folder {
 public:
  Folder()
  {
    char pattern[] = "/tmp/cz-host-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
    std::filesystem::copy_file(CZ_PLUGIN_PATH, Library());
  }
  ~Folder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string Library() const { return path_ + "/Corvane.so"; }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The library alone, without the factory bank the build puts beside it:
// tests meet the built-in programs, whatever the bank holds.
inline const std::string& BareLibrary()
{
  static const Folder folder;
  static const std::string path = folder.Library();
  return path;
}

// A short percussive voice: each note is a burst of a few milliseconds, so
// every start is an onset after silence. What decides when notes start (the
// arpeggiator, tempo sync, key sync) stays as it was.
inline void SetBurstSound(HostPlugin& p)
{
  AEffect* e = p.effect();
  struct Value {
    int index;
    float value;
  };
  for (const Value& v : {Value{11, 1.0f}, Value{24, 0.0f}, Value{25, 0.0f}, Value{26, 0.0f}, Value{27, 0.0f},
                         Value{28, 0.0f}, Value{22, 0.0f}, Value{7, 1.0f}, Value{8, 0.0f}, Value{0, 1.0f}})
    e->setParameter(e, v.index, v.value);
}

// Frames at which an output rises above -60 dBFS after at least `quietMs`
// below it.
inline std::vector<int64_t> Onsets(const std::vector<float>& x, double rate, double quietMs = 4.0)
{
  constexpr float kThreshold = 1e-3f;
  const auto quiet = static_cast<int64_t>(rate * quietMs / 1000.0);
  std::vector<int64_t> onsets;
  int64_t lastLoud = -quiet - 1;
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) <= kThreshold) continue;
    const auto at = static_cast<int64_t>(i);
    if (at - lastLoud > quiet) onsets.push_back(at);
    lastLoud = at;
  }
  return onsets;
}

inline std::unique_ptr<HostPlugin> Load(const std::string& path = BareLibrary(), HostConfig config = {})
{
  std::string error;
  auto p = HostPlugin::Load(path, config, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

}  // namespace czhost
