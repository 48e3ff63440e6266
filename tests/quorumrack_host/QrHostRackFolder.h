#pragma once
// The whole rack as a host loads it: the build's plug-in folder copied, bank
// included (the rack keeps its settings beside itself, and the build's
// folder keeps only the products), and Quorumrack.so loaded from there by
// the offline host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "tools/host/host.h"

class QrRackFolder {
 public:
  QrRackFolder()
  {
    namespace fs = std::filesystem;
    static const char* const kFiles[] = {"Quorumrack.so", "Quorumrack.fxb", "RV-70.so",      "Corvane.so",
                                         "NRB-Q.so",      "faderbank1.so",  "faderbank2.so", "faderbank3.so",
                                         "Notesieve.so"};
    std::random_device rd;
    path_ = (fs::temp_directory_path() / ("qrbank-" + std::to_string(getpid()) + "-" + std::to_string(rd()))).string();
    fs::create_directories(path_);
    for (const char* f : kFiles) fs::copy_file(std::string(QR_PLUGIN_DIR) + "/" + f, path_ + "/" + f);
  }
  ~QrRackFolder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  QrRackFolder(const QrRackFolder&) = delete;
  QrRackFolder& operator=(const QrRackFolder&) = delete;
  std::string Rack() const { return path_ + "/Quorumrack.so"; }

  std::unique_ptr<HostPlugin> Load() const
  {
    std::string error;
    auto host = HostPlugin::Load(Rack(), HostConfig{}, &error);
    EXPECT_TRUE(host) << error;
    return host;
  }

 private:
  std::string path_;
};
