#pragma once
// The edges where another program calls into a library of the suite: the
// host's VST 2.x calls, the window system's window procedures, timers, idle
// passes, drag-and-drop answers and native events, the message loop's
// handlers. Behind an edge lies C++ that may throw (an allocation that fails,
// a damaged file deep inside a reader); in front of it lies code that knows
// no C++ exceptions, where one would end the host's process. Every edge runs
// its work through one of these: an exception stops there, is traced as
// "<edge> - <what>" and counted, and the edge gives its neutral answer.
//
// PlatGuardQuiet is the audio thread's form: no trace (no I/O), only the
// count, one relaxed atomic increment. Catching allocates nothing; what the
// throw allocated is freed when the handler ends.
#include <atomic>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/trace.h"

namespace plat_guard_detail {

inline std::atomic<uint64_t> gCaught{0};

inline void Note(const char* edge, const char* what) noexcept
{
  gCaught.fetch_add(1, std::memory_order_relaxed);
  if (edge) PlatTrace("%s - %s", edge, what ? what : "");
}

// Runs work; true when it returned, false when it threw (noted under edge,
// null: counted only). A value work returns goes to *out.
template <class F, class Out>
bool Run(const char* edge, F& work, Out* out) noexcept
{
  try {
    if constexpr (std::is_void_v<Out>) work();
    else *out = work();
    return true;
  } catch (const std::exception& e) {
    Note(edge, e.what());
  } catch (const char* text) {  // the framework's own failures are plain texts
    Note(edge, text);
  } catch (...) {
    Note(edge, "unknown exception");
  }
  return false;
}

}  // namespace plat_guard_detail

// Exceptions stopped at an edge of this library since it was loaded.
inline uint64_t PlatGuardCaught() { return plat_guard_detail::gCaught.load(std::memory_order_relaxed); }

// The answer of work, or fallback when it threw.
template <class R, class F>
R PlatGuard(const char* edge, R fallback, F&& work) noexcept
{
  R result = fallback;
  if (!plat_guard_detail::Run<F, R>(edge, work, &result)) return fallback;
  return result;
}

// Work without an answer: true when it ran through, false when it threw.
template <class F>
bool PlatGuardRun(const char* edge, F&& work) noexcept
{
  return plat_guard_detail::Run<F, void>(edge, work, static_cast<void*>(nullptr));
}

// The same on the audio thread: nothing is traced.
template <class R, class F>
R PlatGuardQuiet(R fallback, F&& work) noexcept
{
  return PlatGuard<R>(nullptr, fallback, std::forward<F>(work));
}
template <class F>
bool PlatGuardQuietRun(F&& work) noexcept
{
  return PlatGuardRun(nullptr, std::forward<F>(work));
}
