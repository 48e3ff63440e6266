// The headless window layer when windows go while they are in use: the
// thread that pumps windows destroys them (a page switch) while the test
// side advances the clock over them, screenshots them and injects into
// them, and a handler destroys the window it was called for. No window is
// read once freed (the address sanitizer run), nothing races (the thread
// sanitizer run), and nothing waits for a window that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/gui/native_window.h"

namespace {

struct QuietSink : PlatEventSink {};

class GuiWinHeadless : public ::testing::Test {
 protected:
  void SetUp() override { PlatHeadlessUseTestClock(true); }
  void TearDown() override { PlatHeadlessUseTestClock(false); }
};

}  // namespace

TEST_F(GuiWinHeadless, WindowsTheirPumpDestroysWhileTheTestSideUsesThemAreNeverReadFreed)
{
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(200, 100);
  ASSERT_NE(host, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread pump([&] {
    QuietSink sink;
    std::unique_ptr<PlatNativeWindow> page(PlatCreateChildWindow(host, 0, 0, 200, 100, &sink));
    if (!page) return;
    page->SetPumped(true);
    while (!stop.load()) {
      // A page's controls, made, pumped once and destroyed again.
      std::vector<std::unique_ptr<PlatNativeWindow>> controls;
      for (int i = 0; i < 4; ++i) {
        controls.emplace_back(PlatCreateChildWindow(page->Handle(), i * 20, 10, 16, 16, &sink));
        controls.back()->SetPumped(true);
        controls.back()->PumpEvents(0);
      }
      page->PumpEvents(1);
      controls.clear();
      ++rounds;
    }
    page->SetPumped(false);
  });
  while (rounds.load() == 0) std::this_thread::yield();
  for (int i = 0; i < 200; ++i) {
    PlatHeadlessAdvance(48);
    int w = 0, h = 0;
    EXPECT_EQ(PlatHeadlessScreenshotWithPopups(host, &w, &h).size(), 200u * 100u);
  }
  stop.store(true);
  pump.join();
  EXPECT_GT(rounds.load(), 1);
  PlatHeadlessDestroyHostWindow(host);
  EXPECT_EQ(PlatHeadlessLiveWindowCount(), 0);
}

// A click that closes the window it lands on: what was queued behind it is
// dropped, not delivered to the freed window, and the pump returns.
TEST_F(GuiWinHeadless, AHandlerThatDestroysItsWindowEndsTheDelivery)
{
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(100, 100);
  struct ClosingSink : PlatEventSink {
    PlatNativeWindow* window = nullptr;
    int clicks = 0;
    void OnPlatMouse(PlatMouseEvent event, int, int, unsigned) override
    {
      if (event != PlatMouseEvent::kLButtonDown) return;
      ++clicks;
      delete window;
      window = nullptr;
    }
  } sink;
  std::mutex m;
  std::condition_variable cv;
  int stage = 0;
  auto waitFor = [&](int s) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return stage >= s; });
  };
  auto reach = [&](int s) {
    std::lock_guard<std::mutex> lock(m);
    stage = s;
    cv.notify_all();
  };
  std::thread pump([&] {
    sink.window = PlatCreateChildWindow(host, 0, 0, 50, 50, &sink);
    sink.window->SetPumped(true);
    sink.window->PumpEvents(0);  // from now on input waits for this thread
    reach(1);
    waitFor(2);
    PlatNativeWindow* w = sink.window;
    w->PumpEvents(0);  // delivers the first click, whose handler destroys w
  });
  waitFor(1);
  PlatNativeWindow* window = PlatHeadlessChildren(host).front();
  PlatHeadlessClick(window, 0, 10, 10);
  PlatHeadlessClick(window, 0, 30, 30);
  reach(2);
  pump.join();
  EXPECT_EQ(sink.clicks, 1);
  EXPECT_TRUE(PlatHeadlessChildren(host).empty());
  PlatHeadlessDestroyHostWindow(host);
}
