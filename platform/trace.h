#pragma once
// printf-style trace. Debug builds write to stderr when NIMBRA_TRACE is set in
// the environment; release builds compile every call away.
#include <cstdarg>

#if defined(NIMBRA_RELEASE)
inline void PlatTrace(const char*, ...) {}
inline void PlatTraceV(const char*, va_list) {}
#else
void PlatTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PlatTraceV(const char* format, va_list args);
#endif
