#include "platform/module.h"

#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// Hidden, so dladdr on it names the library this copy of the layer lives in.
int gAnchor;
}

const void* PlatModuleHandle() { return &gAnchor; }

bool PlatModulePath(char* buffer, size_t size)
{
  if (!buffer || size < 1) return false;
  Dl_info info{};
  if (!dladdr(&gAnchor, &info) || !info.dli_fname) return false;
  char resolved[PATH_MAX];
  const char* path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  size_t n = strlen(path);
  if (n + 1 > size) return false;
  memcpy(buffer, path, n + 1);
  return true;
}
