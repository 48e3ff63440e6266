#include "platform/trace.h"

#if !defined(NIMBRA_RELEASE)
#include <cstdio>
#include <cstdlib>

void PlatTraceV(const char* format, va_list args)
{
  static const bool enabled = std::getenv("NIMBRA_TRACE") != nullptr;
  if (!enabled) return;
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

void PlatTrace(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  PlatTraceV(format, args);
  va_end(args);
}
#endif
