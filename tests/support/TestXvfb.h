#pragma once
// A private X server for tests of the X11 backend. Xvfb picks a free display
// itself and reports its number, so tests started at the same moment never
// share a server. No Xlib here: its macros would clash with the tests' names.
#include <gtest/gtest.h>
#include <sys/types.h>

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
  // Ends the server and waits for it; nothing when none runs.
  void Stop();

  const std::string& DisplayName() const { return display_; }

 private:
  std::string display_;
  pid_t server_ = 0;
};
