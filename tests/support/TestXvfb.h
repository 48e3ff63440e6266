#pragma once
// A private X server for tests of the X11 backend. Xvfb picks a free display
// itself and reports its number, so tests started at the same moment never
// share a server. No Xlib here: its macros would clash with the tests' names.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <string>

// Polls `done` every 10 ms for about ten seconds: a generous limit that only
// a broken setup runs into. True once `done` is.
bool TestWaitFor(const std::function<bool()>& done);

class TestXvfb {
 public:
  TestXvfb() = default;
  ~TestXvfb() { Stop(); }
  TestXvfb(const TestXvfb&) = delete;
  TestXvfb& operator=(const TestXvfb&) = delete;

  // The Xvfb program, or empty where it is not installed (the test skips).
  static std::string Program();

  // Starts `program` with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"),
  // points DISPLAY at it and waits until it takes connections.
  ::testing::AssertionResult Start(const std::string& program, const char* screen);
  // Ends the server (and its window manager) and waits for it; nothing
  // when none runs.
  void Stop();

  // A small window manager for tests (evilwm), or empty where it is not
  // installed.
  static std::string WindowManagerProgram();
  // Starts it on the running server and waits until it manages the screen
  // (holds the root window's substructure redirection).
  ::testing::AssertionResult StartWindowManager(const std::string& program);
  void StopWindowManager();

  const std::string& DisplayName() const { return display_; }

 private:
  std::string display_;
  pid_t server_ = 0;
  pid_t manager_ = 0;
};

// Every request and every new connection the clients of a display send from
// Start to Stop (the RECORD extension; the counter's own two connections are
// not counted). For showing that a window at rest costs the server nothing.
class TestXRequestCounter {
 public:
  TestXRequestCounter() = default;
  ~TestXRequestCounter();
  TestXRequestCounter(const TestXRequestCounter&) = delete;
  TestXRequestCounter& operator=(const TestXRequestCounter&) = delete;

  ::testing::AssertionResult Start(const std::string& display);
  // Stops counting; the counts stay readable.
  void Stop();
  uint64_t Requests() const;
  uint64_t Connections() const;
  // The major opcodes counted, most frequent first, as "opcode x count" text.
  std::string Summary() const;

  struct State;  // the recording (TestXvfb.cpp)

 private:
  State* state_ = nullptr;
};
