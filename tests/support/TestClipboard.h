#pragma once
// The other side of desktop clipboard tests: a second process on pipes (a
// peer program of the test), and another client of the display that owns
// the clipboard with given types, as a file manager does. No Xlib here.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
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
  // Waits (at most 15 s) for it to end by itself; its exit status, or -1.
  int Wait();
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

// A desktop's clipboard manager (the freedesktop CLIPBOARD_MANAGER
// selection): asked to SAVE_TARGETS, it reads the targets the owner names
// (or its TARGETS) off the CLIPBOARD selection, pieces included, says it is
// done, takes the selection over and answers from what it read, on a thread
// of its own. A silent one takes the request and never answers.
class TestClipboardManager {
 public:
  TestClipboardManager(const std::string& display, bool answers = true);
  ~TestClipboardManager();
  TestClipboardManager(const TestClipboardManager&) = delete;
  TestClipboardManager& operator=(const TestClipboardManager&) = delete;

  // Whether an owner asked it to keep the clipboard, and the names of the
  // targets it read then.
  bool Asked() const { return asked_.load(); }
  std::vector<std::string> Saved() const;

 private:
  struct Kept {
    unsigned long type;
    std::string bytes;
  };
  void Serve();
  void Save(unsigned long requestor, unsigned long property, unsigned long time);
  bool Read(unsigned long target, Kept* out);
  bool answers_;
  void* dpy_ = nullptr;
  unsigned long win_ = 0;
  std::map<unsigned long, Kept> kept_;  // by target
  mutable std::mutex mutex_;
  std::vector<std::string> saved_;
  std::atomic<bool> asked_{false};
  std::thread thread_;
  std::atomic<bool> stop_{false};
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
