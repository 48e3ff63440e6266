// The delivery rules of the hidden windows' message queue: direct calls on
// the owner thread, queued sent messages before posted ones, removal of
// queued duplicates, repeating timers, windows that go away, and the wait
// of a modal loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/msgloop/PlatMsgLoop.h"

namespace {

struct Recorder : PlatMsgTarget {
  std::vector<std::string> log;
  std::function<void(uint32_t, uintptr_t)> hook;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t) override
  {
    log.push_back(std::to_string(message) + ":" + std::to_string(wParam));
    if (hook) hook(message, wParam);
    return 0;
  }
};

std::string Join(const std::vector<std::string>& v)
{
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// Each step queues or sends one message from the owner thread or from
// another thread; "log before pump" is what ran at once, "log after" what a
// pump delivers afterwards, in order.
struct Step {
  bool fromOther;
  bool send;  // SendNotify, else Post
  uint32_t message;
};

struct Row {
  const char* name;
  std::vector<Step> steps;
  const char* atOnce;
  const char* afterPump;
};

void RunFromOther(PlatMsgWindow& w, const Step& s)
{
  std::thread t([&] { s.send ? w.SendNotify(s.message, 0) : w.Post(s.message, 0); });
  t.join();
}

TEST(QrHostMessageQueueTest, DeliveryOrderTable)
{
  const std::vector<Row> rows = {
      {"send on the owner is a direct call", {{false, true, 1}}, "1:0", ""},
      {"post always queues", {{false, false, 1}}, "", "1:0"},
      {"send from another thread queues", {{true, true, 1}}, "", "1:0"},
      {"sent before posted", {{false, false, 1}, {true, true, 2}, {false, false, 3}, {true, true, 4}}, "", "2:0 4:0 1:0 3:0"},
      {"posts from both threads keep their order", {{true, false, 1}, {false, false, 2}, {true, false, 3}}, "", "1:0 2:0 3:0"},
      {"a direct send overtakes what is queued", {{false, false, 1}, {false, true, 2}}, "2:0", "1:0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlatMsgLoop loop;
    Recorder r;
    PlatMsgWindow w(&loop, &r);
    for (const Step& s : row.steps) {
      if (s.fromOther)
        RunFromOther(w, s);
      else
        s.send ? w.SendNotify(s.message) : w.Post(s.message);
    }
    EXPECT_EQ(Join(r.log), row.atOnce);
    r.log.clear();
    loop.Pump();
    EXPECT_EQ(Join(r.log), row.afterPump);
    EXPECT_EQ(loop.Pump(), 0);
  }
}

TEST(QrHostMessageQueueTest, HandlerRemovesQueuedDuplicatesAndSeesEach)
{
  PlatMsgLoop loop;
  Recorder r;
  PlatMsgWindow w(&loop, &r);
  uintptr_t merged = 0;
  r.hook = [&](uint32_t m, uintptr_t wp) {
    if (m != 10) return;
    merged = wp;
    w.RemoveQueuedWith(10, [&](const PlatMsg& dup) { merged |= dup.wParam; });
  };
  w.Post(10, 1);
  w.Post(20, 0);
  w.Post(10, 4);
  std::thread([&] { w.Post(10, 8); }).join();
  loop.Pump();
  EXPECT_EQ(merged, 13u);
  // The first one ran, its duplicates were taken out; the other kind stays.
  EXPECT_EQ(Join(r.log), "10:1 20:0");
}

TEST(QrHostMessageQueueTest, RemovalOnlyTouchesItsOwnWindow)
{
  PlatMsgLoop loop;
  Recorder a, b;
  PlatMsgWindow wa(&loop, &a), wb(&loop, &b);
  wa.Post(5);
  wb.Post(5);
  std::thread([&] { wa.SendNotify(5); }).join();
  EXPECT_EQ(wa.RemoveQueued(5), 2);
  loop.Pump();
  EXPECT_TRUE(a.log.empty());
  EXPECT_EQ(Join(b.log), "5:0");
}

struct FakeClock {
  uint64_t now = 1000;
  static uint64_t Read(void* c) { return static_cast<FakeClock*>(c)->now; }
};

TEST(QrHostMessageQueueTest, TimersRepeatUntilKilledAndRestartWhenSetAgain)
{
  PlatMsgLoop loop;
  FakeClock clock;
  loop.SetClock(&FakeClock::Read, &clock);
  Recorder r;
  PlatMsgWindow w(&loop, &r);
  w.SetTimer(130, 1000);
  EXPECT_EQ(loop.NextTimeout(), 1000);
  clock.now += 999;
  loop.Pump();
  EXPECT_TRUE(r.log.empty());
  clock.now += 1;
  loop.Pump();
  EXPECT_EQ(Join(r.log), "275:130");
  clock.now += 1000;
  loop.Pump();
  EXPECT_EQ(Join(r.log), "275:130 275:130");
  // Setting it again starts the period over.
  clock.now += 500;
  w.SetTimer(130, 1000);
  clock.now += 600;
  loop.Pump();
  EXPECT_EQ(r.log.size(), 2u);
  clock.now += 400;
  loop.Pump();
  EXPECT_EQ(r.log.size(), 3u);
  w.KillTimer(130);
  EXPECT_FALSE(w.HasTimer(130));
  clock.now += 5000;
  loop.Pump();
  EXPECT_EQ(r.log.size(), 3u);
  EXPECT_EQ(loop.NextTimeout(), -1);
}

TEST(QrHostMessageQueueTest, TimersWaitForQueuedMessages)
{
  PlatMsgLoop loop;
  FakeClock clock;
  loop.SetClock(&FakeClock::Read, &clock);
  Recorder r;
  PlatMsgWindow w(&loop, &r);
  w.SetTimer(1, 10);
  clock.now += 10;
  w.Post(7);
  EXPECT_EQ(loop.NextTimeout(), 0);
  loop.Pump();
  EXPECT_EQ(Join(r.log), "7:0 275:1");
}

// A modal loop sleeps until there is something to pump: a message queued
// from another thread, a readable watched descriptor, the work a check
// before sleeping finds; and a descriptor closed under its watch does not
// keep waking it.
TEST(QrHostMessageQueueTest, AWaitEndsWithWhatThereIsToPumpAndOnlyThen)
{
  using Clock = std::chrono::steady_clock;
  auto waited = [](PlatMsgLoop& loop, int maxMs) {
    const auto start = Clock::now();
    loop.Wait(maxMs);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  PlatMsgLoop loop;
  Recorder r;
  PlatMsgWindow w(&loop, &r);
  // Nothing at all: the whole limit (a wide margin below it).
  EXPECT_GE(waited(loop, 150), 120);
  // A message posted from another thread ends it long before the limit.
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    w.Post(9);
  });
  EXPECT_LT(waited(loop, 5000), 2500);
  poster.join();
  loop.Pump();
  EXPECT_EQ(Join(r.log), "9:0");
  // Something queued already: no sleep.
  w.Post(10);
  EXPECT_LT(waited(loop, 5000), 2500);
  loop.Pump();
  // A readable watched descriptor ends it.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_TRUE(loop.WatchFd(fds[0], [](void*) {}, nullptr));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_LT(waited(loop, 5000), 2500);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  // Work that only the check before sleeping knows of.
  static int checks = 0;
  checks = 0;
  loop.SetBeforeWait([](void*) { return ++checks == 1; }, nullptr);
  EXPECT_LT(waited(loop, 5000), 2500);
  EXPECT_EQ(checks, 1);
  EXPECT_GE(waited(loop, 150), 120);
  loop.SetBeforeWait(nullptr, nullptr);
  // Closed under its watch: the first wait drops it, the next sleeps again.
  close(fds[0]);
  waited(loop, 150);
  EXPECT_GE(waited(loop, 150), 120);
  close(fds[1]);
}

TEST(QrHostMessageQueueTest, DestroyedWindowGetsNothingMore)
{
  PlatMsgLoop loop;
  FakeClock clock;
  loop.SetClock(&FakeClock::Read, &clock);
  Recorder r;
  auto w = std::make_unique<PlatMsgWindow>(&loop, &r);
  w->Post(1);
  std::thread([&] { w->SendNotify(2); }).join();
  w->SetTimer(3, 1);
  w->Destroy();
  EXPECT_FALSE(w->Post(4));
  EXPECT_FALSE(w->SendNotify(5));
  clock.now += 10;
  EXPECT_EQ(loop.Pump(), 0);
  EXPECT_TRUE(r.log.empty());
}

TEST(QrHostMessageQueueTest, FullLaneRefusesWithoutBlocking)
{
  PlatMsgLoop loop;
  Recorder r;
  PlatMsgWindow w(&loop, &r);
  size_t accepted = 0;
  for (size_t i = 0; i < PlatMsgLoop::kLaneCapacity + 10; ++i) accepted += w.Post(1, i) ? 1 : 0;
  EXPECT_EQ(accepted, PlatMsgLoop::kLaneCapacity);
  EXPECT_EQ(loop.Dropped(), 10u);
  // The other lane is independent.
  std::thread([&] { EXPECT_TRUE(w.SendNotify(2)); }).join();
  loop.Pump();
  ASSERT_EQ(r.log.size(), PlatMsgLoop::kLaneCapacity + 1);
  EXPECT_EQ(r.log.front(), "2:0");
  EXPECT_EQ(r.log.back(), "1:" + std::to_string(PlatMsgLoop::kLaneCapacity - 1));
}

// The process's own thread: handlers run there, timers fire by themselves, and
// destroying a window from another thread waits for a handler that is running.
struct SlowTarget : PlatMsgTarget {
  std::atomic<int> calls{0};
  std::atomic<bool> inside{false};
  std::atomic<std::thread::id> thread{};
  intptr_t OnMessage(uint32_t message, uintptr_t, intptr_t) override
  {
    thread.store(std::this_thread::get_id());
    if (message == 1) {
      inside = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      inside = false;
    }
    calls.fetch_add(1);
    return 0;
  }
};

template <class F>
bool WaitFor(F&& done)
{
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(QrHostMessageQueueTest, SharedThreadRunsHandlersAndTimers)
{
  PlatMsgLoop* loop = PlatMsgLoop::AcquireShared();
  ASSERT_NE(loop, nullptr);
  EXPECT_FALSE(loop->IsOwnerThread());
  {
    SlowTarget t;
    PlatMsgWindow w(loop, &t);
    EXPECT_TRUE(w.SendNotify(2));
    ASSERT_TRUE(WaitFor([&] { return t.calls.load() == 1; }));
    EXPECT_NE(t.thread.load(), std::this_thread::get_id());
    w.SetTimer(9, 5);
    ASSERT_TRUE(WaitFor([&] { return t.calls.load() >= 4; }));
    w.KillTimer(9);
    // A handler in progress finishes before Destroy returns.
    w.Post(1);
    ASSERT_TRUE(WaitFor([&] { return t.inside.load(); }));
    w.Destroy();
    EXPECT_FALSE(t.inside.load());
  }
  PlatMsgLoop::ReleaseShared(loop);
}

TEST(QrHostMessageQueueTest, SharedThreadEndsWithItsLastUserAndStartsAgain)
{
  PlatMsgLoop* a = PlatMsgLoop::AcquireShared();
  PlatMsgLoop* b = PlatMsgLoop::AcquireShared();
  EXPECT_EQ(a, b);
  PlatMsgLoop::ReleaseShared(a);
  PlatMsgLoop::ReleaseShared(b);
  PlatMsgLoop* c = PlatMsgLoop::AcquireShared();
  SlowTarget t;
  {
    PlatMsgWindow w(c, &t);
    w.Post(2);
    EXPECT_TRUE(WaitFor([&] { return t.calls.load() == 1; }));
  }
  PlatMsgLoop::ReleaseShared(c);
}

}  // namespace
