// A second process for the desktop clipboard tests: another client of the
// same display with this layer's own clipboard.
//   PlatformClipPeer read NAME...        prints "formats A,B,..." and, per name,
//                                        "NAME SIZE HASH" (a file list then
//                                        "file PATH" per file) or "NAME missing"
//   PlatformClipPeer offer NAME=FILE...  offers the files' bytes, prints
//                                        "offered", serves until stdin ends,
//                                        then closes its window
//   PlatformClipPeer offer --keep-window NAME=FILE...
//                                        the same, but ends with its window
//                                        still open (the library goes first)
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gui/clipboard.h"
#include "platform/gui/native_window.h"

namespace {

uint64_t Fnv(const std::vector<uint8_t>& b)
{
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

// The window a program ends with, still open: what its library does when
// it goes first (reachable from here, so no leak checker calls it lost).
PlatNativeWindow* gPeerWindowKeptOpen = nullptr;

int main(int argc, char** argv)
{
  if (argc < 2) return 2;
  // A window of the backend: the desktop's clipboard is there while one is.
  PlatNativeWindow* window = PlatCreateTopLevelWindow(PlatBackend::kX11, "peer", 0, 0, 10, 10, nullptr);
  if (!window) return 3;
  const std::string mode = argv[1];
  int status = 0;
  if (mode == "read") {
    std::vector<std::string> names;
    PlatDesktopClipboardFormats(&names);
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
    std::printf("formats %s\n", list.c_str());
    for (int i = 2; i < argc; ++i) {
      std::vector<uint8_t> bytes;
      if (PlatDesktopClipboardRead(argv[i], &bytes)) {
        std::printf("%s %zu %016llx\n", argv[i], bytes.size(), static_cast<unsigned long long>(Fnv(bytes)));
        // A file list names its files too, one "file PATH" line each.
        if (std::string(argv[i]) == kPlatClipFileDrop)
          for (size_t at = 0; at < bytes.size() && bytes[at];) {
            const std::string path(reinterpret_cast<const char*>(bytes.data() + at));
            std::printf("file %s\n", path.c_str());
            at += path.size() + 1;
          }
      } else
        std::printf("%s missing\n", argv[i]);
    }
  } else if (mode == "offer") {
    const bool keepWindow = argc > 2 && std::string(argv[2]) == "--keep-window";
    std::vector<PlatClipFormat> formats;
    for (int i = keepWindow ? 3 : 2; i < argc; ++i) {
      const std::string arg = argv[i];
      const size_t eq = arg.find('=');
      if (eq == std::string::npos) return 2;
      std::ifstream in(arg.substr(eq + 1), std::ios::binary);
      PlatClipFormat f;
      f.name = arg.substr(0, eq);
      f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      formats.push_back(std::move(f));
    }
    status = PlatDesktopClipboardOffer(std::move(formats)) ? 0 : 4;
    std::printf("%s\n", status == 0 ? "offered" : "refused");
    std::fflush(stdout);
    // Serve until the test closes our input (or a minute passes).
    for (int i = 0; i < 1200; ++i) {
      pollfd in{0, POLLIN, 0};
      if (poll(&in, 1, 0) > 0) {
        char c;
        if (read(0, &c, 1) <= 0) break;
      }
      window->PumpEvents(50);
    }
    if (keepWindow) {
      gPeerWindowKeptOpen = window;
      std::fflush(stdout);
      return status;
    }
  } else {
    status = 2;
  }
  std::fflush(stdout);
  delete window;
  return status;
}
