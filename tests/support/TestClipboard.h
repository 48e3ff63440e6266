#pragma once
// The other side of desktop clipboard tests: a second process on pipes (a
// peer program of the test), and another client of the display that owns
// the clipboard with given types, as a file manager does. No Xlib here.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

class TestPeer {
 public:
  // Starts program with args, its standard input and output on pipes.
  TestPeer(const char* program, const std::vector<std::string>& args);
  ~TestPeer();
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  bool Started() const { return pid_ > 0; }
  // Its next line (at most 15 s); pump runs while there is none yet.
  bool ReadLine(std::string* line, const std::function<void()>& pump);
  // Closes its input.
  void Finish();

 private:
  pid_t pid_ = 0;
  int toPeer_ = -1;
  int fromPeer_ = -1;
  std::string buffer_;
};

// Owns the CLIPBOARD selection of display with these types (name to bytes,
// format 8) and answers TARGETS and them on a thread of its own.
class TestSelectionOwner {
 public:
  TestSelectionOwner(const std::string& display, std::map<std::string, std::string> offer);
  ~TestSelectionOwner();
  TestSelectionOwner(const TestSelectionOwner&) = delete;
  TestSelectionOwner& operator=(const TestSelectionOwner&) = delete;

 private:
  void Serve();
  std::map<std::string, std::string> offer_;
  void* dpy_ = nullptr;
  unsigned long win_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};
