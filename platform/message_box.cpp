#include "platform/message_box.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex gMutex;
std::vector<PlatMessageBoxRecord>& Log()
{
  static std::vector<PlatMessageBoxRecord> log;
  return log;
}
std::atomic<PlatMessageBoxSink> gSink{nullptr};
}  // namespace

void PlatMessageBox(const char* text, const char* caption)
{
  {
    std::lock_guard<std::mutex> lock(gMutex);
    auto& log = Log();
    if (log.size() < 1000) log.push_back({text ? text : "", caption ? caption : ""});
  }
  if (PlatMessageBoxSink sink = gSink.load()) sink(text ? text : "", caption ? caption : "");
}

void PlatSetMessageBoxSink(PlatMessageBoxSink sink) { gSink.store(sink); }

std::vector<PlatMessageBoxRecord> PlatMessageBoxLog()
{
  std::lock_guard<std::mutex> lock(gMutex);
  return Log();
}

void PlatClearMessageBoxLog()
{
  std::lock_guard<std::mutex> lock(gMutex);
  Log().clear();
}
