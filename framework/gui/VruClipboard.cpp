#include "framework/gui/VruClipboard.h"

#include "platform/gui/clipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {
std::mutex gMutex;
std::map<std::string, uint32_t>& Names()
{
  static std::map<std::string, uint32_t> names;
  return names;
}
std::map<uint32_t, std::vector<unsigned char>>& Store()
{
  static std::map<uint32_t, std::vector<unsigned char>> store;
  return store;
}
bool gOpen = false;
bool gChanged = false;  // emptied or written since it was opened

// Under gMutex.
std::string NameOf(uint32_t format)
{
  for (const auto& [name, id] : Names())
    if (id == format) return name;
  return std::string();
}

// The desktop's clipboard when another application copied after us: the
// bytes of format there (false: it does not offer it, or is not newer).
bool FromDesktop(uint32_t format, std::vector<unsigned char>* bytes, bool* newer)
{
  *newer = PlatDesktopClipboardOwner() == PlatClipOwner::kOther;
  if (!*newer) return false;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    name = NameOf(format);
  }
  return !name.empty() && PlatDesktopClipboardRead(name, bytes);
}
}  // namespace

namespace VruClipboard {

uint32_t RegisterFormat(const char* name)
{
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> lock(gMutex);
  auto& names = Names();
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  uint32_t id = 0xC000u + static_cast<uint32_t>(names.size());
  names.emplace(name, id);
  return id;
}

bool Open(CVruWindow*)
{
  std::lock_guard<std::mutex> lock(gMutex);
  if (gOpen) return false;
  gOpen = true;
  return true;
}

bool Close()
{
  std::vector<PlatClipFormat> offer;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gOpen) return false;
    gOpen = false;
    if (!gChanged) return true;
    gChanged = false;
    for (const auto& [format, block] : Store()) {
      const std::string name = NameOf(format);
      if (!name.empty()) offer.push_back(PlatClipFormat{name, block, nullptr});
    }
  }
  // What was written is the desktop's clipboard too (other processes,
  // other libraries of this one).
  if (offer.empty()) PlatDesktopClipboardRelease();
  else PlatDesktopClipboardOffer(std::move(offer));
  return true;
}

bool Empty()
{
  std::lock_guard<std::mutex> lock(gMutex);
  Store().clear();
  gChanged = true;
  return true;
}

bool SetData(uint32_t format, const void* data, size_t size)
{
  if (!format || (!data && size)) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  gChanged = true;
  auto& block = Store()[format];
  block.resize(size);
  if (size) std::memcpy(block.data(), data, size);
  return true;
}

bool GetData(uint32_t format, void* buffer, size_t size)
{
  if (!buffer && size) return false;
  std::vector<unsigned char> desktop;
  bool newer = false;
  if (FromDesktop(format, &desktop, &newer)) {
    if (desktop.size() < size) return false;
    if (size) std::memcpy(buffer, desktop.data(), size);
    return true;
  }
  if (newer) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = Store().find(format);
  if (it == Store().end() || it->second.size() < size) return false;
  if (size) std::memcpy(buffer, it->second.data(), size);
  return true;
}

bool IsFormatAvailable(uint32_t format)
{
  if (PlatDesktopClipboardOwner() == PlatClipOwner::kOther) {
    std::vector<std::string> names;
    std::string name;
    {
      std::lock_guard<std::mutex> lock(gMutex);
      name = NameOf(format);
    }
    return !name.empty() && PlatDesktopClipboardFormats(&names) &&
           std::find(names.begin(), names.end(), name) != names.end();
  }
  std::lock_guard<std::mutex> lock(gMutex);
  return Store().count(format) != 0;
}

size_t GetDataSize(uint32_t format)
{
  std::vector<unsigned char> desktop;
  bool newer = false;
  if (FromDesktop(format, &desktop, &newer)) return desktop.size();
  if (newer) return 0;
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = Store().find(format);
  return it == Store().end() ? 0 : it->second.size();
}

}  // namespace VruClipboard
