#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "framework/VruFile.h"
#include "framework/VruSemaphore.h"
#include "framework/VruSystem.h"

TEST(VruSystem, ModuleDirectoryCutsAtTheLastSeparator)
{
  struct Case { const char* path; const char* dir; };
  const Case cases[] = {
      {"/usr/lib/vst/a.so", "/usr/lib/vst"},
      {"/a.so", ""},
      {"a.so", ""},
      {"/p/q/", "/p/q"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.path);
    VruCutToDirectory(buf);
    EXPECT_STREQ(buf, c.dir) << c.path;
  }
  char dir[4096];
  ASSERT_TRUE(VruWin32GetModuleDirectory(dir, sizeof dir));
  EXPECT_EQ(std::strchr(dir, '\0')[-1] == '/', false);
  EXPECT_FALSE(VruWin32GetModuleDirectory(nullptr, 10));
  EXPECT_FALSE(VruWin32GetModuleDirectory(dir, 0));
}

TEST(VruSystem, HeapAndFill)
{
  void* p = VruAlloc(0);
  ASSERT_NE(p, nullptr);
  VruFree(p);
  unsigned char b[7];
  EXPECT_EQ(VruFillMemory(b, 0xAB, sizeof b), b);
  for (unsigned char c : b) EXPECT_EQ(c, 0xAB);
}

TEST(VruSystem, JoinPathRefusesWhatDoesNotFit)
{
  char buf[16];
  EXPECT_TRUE(VruJoinPath(buf, sizeof buf, "/a/b", "c.fxb"));
  EXPECT_STREQ(buf, "/a/b/c.fxb");
  EXPECT_TRUE(VruJoinPath(buf, sizeof buf, "/a/", "c"));
  EXPECT_STREQ(buf, "/a/c");
  EXPECT_FALSE(VruJoinPath(buf, sizeof buf, "/a/very/long", "name.fxb"));
  EXPECT_STREQ(buf, "");
}

TEST(VruSystem, ResourcesThroughTheFrameworkCalls)
{
  VruResource r = VruLoadResource(PlatResName::Text("MIDI"), PlatResName::Id(128));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(VruSizeofResource(r), 14u);
  EXPECT_NE(VruLockResource(r), nullptr);
  EXPECT_EQ(VruLockResource(nullptr), nullptr);
  EXPECT_EQ(VruLoadResource(PlatResName::Text("WAV"), PlatResName::Id(300)), nullptr);
}

TEST(VruFile, ModesAndClosedFile)
{
  std::string path = ::testing::TempDir() + "vrufile_" + std::to_string(getpid());
  CVruFile f;
  EXPECT_EQ(f.Read(nullptr, 0), 0u);
  EXPECT_FALSE(f.Close());
  EXPECT_FALSE(f.Open(path.c_str(), 0));  // no access bits
  EXPECT_FALSE(f.Open(path.c_str(), CVruFile::kReadBinary));  // does not exist yet
  ASSERT_TRUE(f.Open(path.c_str(), CVruFile::kWriteBinary));
  EXPECT_EQ(f.Write("abcdef", 6), 6u);
  EXPECT_TRUE(f.Commit());
  ASSERT_TRUE(f.Open(path.c_str(), 3 + 8));  // update an existing file
  EXPECT_EQ(f.Write("X", 1), 1u);
  EXPECT_TRUE(f.Close());
  {
    CVruFile r;
    ASSERT_TRUE(r.Open(path.c_str(), CVruFile::kReadBinary));
    EXPECT_EQ(r.Size(), 6);
    char buf[8] = {};
    EXPECT_EQ(r.Read(buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "Xbcdef");
    // destroyed while open: closes itself
  }
  {
    CVruFile w;
    ASSERT_TRUE(w.Open(path.c_str(), CVruFile::kWriteBinary));
    w.Write("lost", 4);
  }  // never committed: dropped, the file stays as it was
  {
    CVruFile w;
    ASSERT_TRUE(w.Open(path.c_str(), CVruFile::kWriteBinary));
    w.Write("lost", 4);
    EXPECT_FALSE(w.Close());  // closing without Commit drops the bytes too
    EXPECT_FALSE(w.IsOpen());
  }
  {
    CVruFile r;
    ASSERT_TRUE(r.Open(path.c_str(), CVruFile::kReadBinary));
    char buf[8] = {};
    EXPECT_EQ(r.Read(buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "Xbcdef");
  }
  {
    CVruFile w;
    ASSERT_TRUE(w.Open(path.c_str(), CVruFile::kWriteBinary));
    EXPECT_EQ(w.Write("kept", 4), 4u);
    EXPECT_EQ(w.Size(), 4);
    EXPECT_TRUE(w.Commit());
    EXPECT_FALSE(w.IsOpen());
  }
  CVruFile r;
  ASSERT_TRUE(r.Open(path.c_str(), CVruFile::kReadBinary));
  char buf[8] = {};
  EXPECT_EQ(r.Read(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "kept");
  EXPECT_TRUE(r.Commit());  // a file only read just closes
  std::remove(path.c_str());
}

TEST(VruSemaphore, SecondWaitBlocksUntilRelease)
{
  CVruSemaphore s(0, 1);
  ASSERT_TRUE(s.Wait());
  EXPECT_FALSE(s.TryWait());
  std::atomic<bool> got{false};
  std::thread t([&] {
    s.Wait();
    got = true;
    s.Release();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(got.load());
  EXPECT_TRUE(s.Release());
  t.join();
  EXPECT_TRUE(got.load());
}

TEST(VruSemaphore, ReleaseStopsAtTheMaximum)
{
  CVruSemaphore s(CVruSemaphore::kMax);
  EXPECT_FALSE(s.Release());
  EXPECT_TRUE(s.Wait());
  EXPECT_TRUE(s.Release());
}

// Threads that take and give the lock back-to-back, one of them waiting and
// the others trying, as the audio thread and the editor do with the core
// lock: every handover must wake the waiter, so the loop always ends and
// the count comes out whole.
TEST(VruSemaphore, HandoversUnderContentionNeverLoseAWakeUp)
{
  CVruSemaphore s(0, 1);
  long shared = 0;
  constexpr int kRounds = 20000;
  auto worker = [&](bool tryFirst) {
    for (int i = 0; i < kRounds; ++i) {
      if (!(tryFirst && s.TryWait())) s.Wait();
      ++shared;
      s.Release();
    }
  };
  std::thread a(worker, false), b(worker, true), c(worker, false);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(shared, 3L * kRounds);
  EXPECT_TRUE(s.TryWait());
  EXPECT_FALSE(s.TryWait());
}
