#pragma once
// Corvane.so loaded by the offline host from a scratch folder of its own, so
// tests decide what lies beside it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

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

inline std::unique_ptr<HostPlugin> Load(const std::string& path = BareLibrary(), HostConfig config = {})
{
  std::string error;
  auto p = HostPlugin::Load(path, config, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

}  // namespace czhost
