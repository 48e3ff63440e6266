#include "framework/VruSystem.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/trace.h"

namespace {
std::atomic<VruInstance> gInstance{nullptr};
}

void VruTrace(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  PlatTraceV(format, args);
  va_end(args);
}

void VruSetInstanceHandle(VruInstance instance) { gInstance.store(instance); }

VruInstance VruGetInstanceHandle()
{
  VruInstance i = gInstance.load();
  return i ? i : PlatModuleHandle();
}

void VruCutToDirectory(char* path)
{
  char* slash = std::strrchr(path, '/');
  if (slash)
    *slash = '\0';
  else
    path[0] = '\0';
}

bool VruWin32GetModuleDirectory(char* buffer, int size)
{
  try {
    if (!buffer || size < 1) throw "Bad arguments.";
    if (!PlatModulePath(buffer, static_cast<size_t>(size))) throw "Failed to call GetModuleFileName().";
    VruCutToDirectory(buffer);
    return true;
  } catch (const char* e) {
    if (buffer && size >= 1) buffer[0] = '\0';
    VruTrace("VruWin32GetModuleDirectory() - %s", e);
    return false;
  }
}

void VruMessageBox(const char* text, const char* caption) { PlatMessageBox(text, caption); }

void* VruAlloc(size_t size) { return std::malloc(size ? size : 1); }
void* VruRealloc(void* p, size_t size) { return std::realloc(p, size ? size : 1); }
void VruFree(void* p) { std::free(p); }

void* VruFillMemory(void* destination, int byte, size_t size)
{
  return std::memset(destination, byte, size);
}

uint32_t VruGetTime() { return PlatTimeMs(); }

VruResource VruLoadResource(PlatResName type, PlatResName name) { return PlatFindResource(type, name); }
const void* VruLockResource(VruResource resource) { return resource ? resource->data : nullptr; }
size_t VruSizeofResource(VruResource resource) { return resource ? resource->size : 0; }

uint32_t VruGetCpuFeatures() { return PlatCpuFeatures() & (kVruCpuMmx | kVruCpuSse | kVruCpuDaz); }

bool VruJoinPath(char* buffer, size_t size, const char* folder, const char* name)
{
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  if (!folder || !name) return false;
  size_t a = std::strlen(folder), b = std::strlen(name);
  bool sep = a > 0 && folder[a - 1] != '/';
  if (a + (sep ? 1 : 0) + b + 1 > size) return false;
  std::memcpy(buffer, folder, a);
  if (sep) buffer[a++] = '/';
  std::memcpy(buffer + a, name, b + 1);
  return true;
}
