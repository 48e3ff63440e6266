#include "framework/gui/VruClipboard.h"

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
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gOpen) return false;
  gOpen = false;
  return true;
}

bool Empty()
{
  std::lock_guard<std::mutex> lock(gMutex);
  Store().clear();
  return true;
}

bool SetData(uint32_t format, const void* data, size_t size)
{
  if (!format || (!data && size)) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  auto& block = Store()[format];
  block.resize(size);
  if (size) std::memcpy(block.data(), data, size);
  return true;
}

bool GetData(uint32_t format, void* buffer, size_t size)
{
  if (!buffer && size) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = Store().find(format);
  if (it == Store().end() || it->second.size() < size) return false;
  if (size) std::memcpy(buffer, it->second.data(), size);
  return true;
}

bool IsFormatAvailable(uint32_t format)
{
  std::lock_guard<std::mutex> lock(gMutex);
  return Store().count(format) != 0;
}

size_t GetDataSize(uint32_t format)
{
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = Store().find(format);
  return it == Store().end() ? 0 : it->second.size();
}

}  // namespace VruClipboard
