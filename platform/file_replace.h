#pragma once
// Saving a file so that it is only ever the old file or the whole new one.
//
// Everything is written to a temporary file beside the target (same folder,
// so same file system); only when every byte was written and is on disk is
// the temporary renamed over the target. A failure at any point (the disk
// full, a file-size limit, an I/O error, a crash) leaves the target exactly as
// it was and removes the temporary. Every file the products write goes
// through here: program and bank files, controller maps, settings.
//
// The target keeps its permission bits; a symbolic link is followed, so the
// file it points to is replaced and the link stays. Targets that are not
// plain files (folders, pipes, devices) and files the user may not write are
// refused, as opening them for writing would refuse them.
//
// Not for the audio thread: it allocates and does I/O.
#include <cstddef>
#include <string>
#include <sys/types.h>

class PlatFileReplacement {
 public:
  PlatFileReplacement() = default;
  // An unfinished replacement is abandoned: the target stays as it was.
  ~PlatFileReplacement();
  PlatFileReplacement(const PlatFileReplacement&) = delete;
  PlatFileReplacement& operator=(const PlatFileReplacement&) = delete;

  // Makes the temporary beside path. False, with Error() set, when path is
  // empty, not a plain file, not writable, or its folder takes no new file.
  bool Begin(const char* path);
  // Appends to the temporary; the bytes written, size unless something
  // failed. After a failure every later write fails and Commit refuses.
  size_t Write(const void* data, size_t size);
  // Puts the whole new file on disk and in the target's place. False, with
  // the target untouched and the temporary gone, when anything failed.
  bool Commit();
  // Drops the temporary; the target stays as it was.
  void Abandon();

  bool Active() const { return fd_ >= 0; }
  size_t Written() const { return written_; }
  // The system's error number of the first failure; 0 while none.
  int Error() const { return error_; }

 private:
  void Fail(int error);
  bool Prepare(const char* path);

  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
  size_t written_ = 0;
  std::string target_;
  std::string temp_;
  std::string folder_;
};

// The system calls a replacement makes once its temporary exists. Tests put
// their own in to make a disk fill up or fail at any step; null restores the
// system's. Each copy of the platform in a process has its own.
struct PlatFileReplacementCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
void PlatSetFileReplacementCalls(const PlatFileReplacementCalls* calls);
