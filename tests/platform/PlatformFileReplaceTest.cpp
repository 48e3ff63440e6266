// Saving a file whole: the new file takes the old one's place only when all
// of it is on disk; a full disk, a file-size limit, a failing flush, close or
// rename, and targets that are no writable plain file all leave the old file
// as it was and no temporary beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "framework/VruFile.h"
#include "platform/com/PlatFileStream.h"
#include "platform/file_replace.h"
#include "tests/support/TestSaveFailures.h"

namespace {

using savefail::Failure;

std::vector<unsigned char> Bytes(size_t size, unsigned char seed)
{
  std::vector<unsigned char> b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
  return b;
}

mode_t ModeOf(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(PlatFileReplace, TheWholeNewFileTakesThePlaceOfTheOldOne)
{
  savefail::Folder dir("whole");
  const std::string path = dir.File("bank.fxb");
  const mode_t oldMask = umask(022);
  // A new file gets the usual permissions.
  {
    PlatFileReplacement f;
    ASSERT_TRUE(f.Begin(path.c_str()));
    const std::vector<unsigned char> first = Bytes(1000, 1);
    EXPECT_EQ(f.Write(first.data(), 600), 600u);
    EXPECT_EQ(f.Write(first.data() + 600, 400), 400u);
    EXPECT_EQ(f.Written(), 1000u);
    // Nothing is there until the commit.
    EXPECT_EQ(savefail::ReadAll(path).size(), 0u);
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(savefail::ReadAll(path), first);
    EXPECT_EQ(ModeOf(path), 0644u);
  }
  // A replaced file keeps its own.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const std::vector<unsigned char> second = Bytes(268464, 9);
  EXPECT_EQ(PlatReplaceFile(path.c_str(), second.data(), second.size()), kPlatOk);
  EXPECT_EQ(savefail::ReadAll(path), second);
  EXPECT_EQ(ModeOf(path), 0640u);
  // An abandoned replacement changes nothing.
  {
    PlatFileReplacement f;
    ASSERT_TRUE(f.Begin(path.c_str()));
    f.Write("x", 1);
  }
  EXPECT_EQ(savefail::ReadAll(path), second);
  EXPECT_EQ(savefail::FolderNames(dir.Path()), std::vector<std::string>{"bank.fxb"});
  umask(oldMask);
}

TEST(PlatFileReplace, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary)
{
  struct Case {
    const char* what;
    Failure failure;
    size_t capacity;
    int error;
    bool failsInWrite;
  };
  const Case cases[] = {
      {"disk full before the first byte", Failure::kDiskFull, 0, ENOSPC, true},
      {"disk full part way", Failure::kDiskFull, 4096 + 3, ENOSPC, true},
      {"a write that makes no progress", Failure::kNoProgress, 0, ENOSPC, true},
      {"the flush to disk fails", Failure::kFlush, 0, EIO, false},
      {"closing fails", Failure::kClose, 0, EIO, false},
      {"the rename fails", Failure::kRename, 0, EXDEV, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    savefail::Folder dir("steps");
    const std::string path = dir.File("old.fxp");
    const std::vector<unsigned char> old = Bytes(5000, 3), next = Bytes(20000, 5);
    savefail::WriteAll(path, old);
    {
      savefail::FailingDisk disk(c.failure, c.capacity);
      PlatFileReplacement f;
      ASSERT_TRUE(f.Begin(path.c_str()));
      const size_t put = f.Write(next.data(), next.size());
      EXPECT_EQ(put == next.size(), !c.failsInWrite);
      if (c.failure == Failure::kDiskFull) {
        EXPECT_EQ(put, c.capacity);
      }
      // Once a write failed, nothing more goes in.
      if (c.failsInWrite) {
        EXPECT_EQ(f.Write(next.data(), 1), 0u);
      }
      EXPECT_FALSE(f.Commit());
      EXPECT_EQ(f.Error(), c.error);
      EXPECT_FALSE(f.Active());
      // The buffer-at-once form says so too.
      EXPECT_EQ(PlatReplaceFile(path.c_str(), next.data(), next.size()), kPlatFail);
    }
    EXPECT_EQ(savefail::ReadAll(path), old);
    EXPECT_EQ(savefail::FolderNames(dir.Path()), std::vector<std::string>{"old.fxp"});
    // Through the framework's file object as the synthesizers save.
    {
      savefail::FailingDisk disk(c.failure, c.capacity);
      CVruFile f;
      ASSERT_TRUE(f.Open(path.c_str(), CVruFile::kWrite | CVruFile::kBinary));
      f.Write(next.data(), next.size());
      EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(savefail::ReadAll(path), old);
    EXPECT_EQ(savefail::FolderNames(dir.Path()), std::vector<std::string>{"old.fxp"});
  }
}

TEST(PlatFileReplace, AFileSizeLimitLeavesTheOldFile)
{
  savefail::Folder dir("limit");
  const std::string path = dir.File("bank.fxb");
  const std::vector<unsigned char> old = Bytes(2108, 2), next = Bytes(268464, 4);
  savefail::WriteAll(path, old);
  const savefail::ChildResult child = savefail::RunWithFileSizeLimit(100 * 1024, [&] {
    PlatFileReplacement f;
    if (!f.Begin(path.c_str())) return std::string("no start");
    const size_t put = f.Write(next.data(), next.size());
    const bool kept = f.Commit();
    return std::to_string(put) + (kept ? " kept" : " refused") + (f.Error() == EFBIG ? " EFBIG" : " other");
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.text, "102400 refused EFBIG");
  EXPECT_EQ(savefail::ReadAll(path), old);
  EXPECT_EQ(savefail::FolderNames(dir.Path()), std::vector<std::string>{"bank.fxb"});
}

TEST(PlatFileReplace, WhatIsNoWritablePlainFileIsRefusedAndLeftAlone)
{
  savefail::Folder dir("refuse");
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
  savefail::WriteAll(dir.File("locked"), Bytes(10, 1));
  ASSERT_EQ(chmod(dir.File("locked").c_str(), 0444), 0);
  struct Case {
    std::string path;
    int error;
  };
  std::vector<Case> cases = {
      {dir.File("folder"), EISDIR},
      {dir.File("pipe"), EINVAL},
      {dir.File("no-such-folder/x.fxb"), ENOENT},
      {dir.File("folder/"), EISDIR},
      {"", EINVAL},
  };
  // The superuser may write any file, so only others are kept out of a
  // read-only one.
  if (geteuid() != 0) cases.push_back({dir.File("locked"), EACCES});
  const std::vector<std::string> before = savefail::FolderNames(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PlatFileReplacement f;
    EXPECT_FALSE(f.Begin(c.path.c_str()));
    EXPECT_EQ(f.Error(), c.error);
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(f.Write("x", 1), 0u);
    EXPECT_FALSE(f.Commit());
    EXPECT_NE(PlatReplaceFile(c.path.c_str(), "x", 1), kPlatOk);
    CVruFile v;
    EXPECT_FALSE(v.Open(c.path.c_str(), CVruFile::kWrite | CVruFile::kBinary));
  }
  PlatFileReplacement none;
  EXPECT_FALSE(none.Begin(nullptr));
  EXPECT_EQ(savefail::FolderNames(dir.Path()), before);
  EXPECT_EQ(savefail::ReadAll(dir.File("locked")), Bytes(10, 1));
}

TEST(PlatFileReplace, ALinkStaysALinkAndALongNameStillSaves)
{
  savefail::Folder dir("link");
  ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
  savefail::WriteAll(dir.File("real/bank.fxb"), Bytes(10, 1));
  ASSERT_EQ(symlink("real/bank.fxb", dir.File("link.fxb").c_str()), 0);
  EXPECT_EQ(PlatReplaceFile(dir.File("link.fxb").c_str(), "new", 3), kPlatOk);
  struct stat st {};
  ASSERT_EQ(lstat(dir.File("link.fxb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(savefail::ReadAll(dir.File("real/bank.fxb")), (std::vector<unsigned char>{'n', 'e', 'w'}));
  EXPECT_EQ(savefail::FolderNames(dir.File("real")), std::vector<std::string>{"bank.fxb"});
  // A name as long as a file system takes leaves no room for a suffix: the
  // temporary's name is cut, the file keeps its own.
  const std::string longName(250, 'b');
  EXPECT_EQ(PlatReplaceFile(dir.File(longName).c_str(), "abc", 3), kPlatOk);
  EXPECT_EQ(savefail::ReadAll(dir.File(longName)).size(), 3u);
  EXPECT_EQ(savefail::FolderNames(dir.Path()), (std::vector<std::string>{longName, "link.fxb", "real"}));
}
