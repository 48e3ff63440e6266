// Capture and focus hand-over: order of the reports and re-entrancy.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruWindow.h"
#include "platform/gui/headless.h"

namespace {

std::vector<std::string> gLog;

struct Target : CVruMouseGroup {
  std::string name;
  bool releaseOnLost = false;
  explicit Target(std::string n) : name(std::move(n)) {}
  bool OnVruMouseCaptureLost(CVruMouse*) override
  {
    gLog.push_back(name + ".lost");
    // A target that releases from its own capture-lost report, as controls do.
    if (releaseOnLost) CVruMouse::ReleaseCapture();
    return true;
  }
};

struct Listener : CVruKeyListener {
  std::string name;
  explicit Listener(std::string n) : name(std::move(n)) {}
  bool OnVruKeyGetFocus(CVruKey*) override { gLog.push_back(name + ".get"); return true; }
  bool OnVruKeyLostFocus(CVruKey*) override { gLog.push_back(name + ".lost"); return true; }
  bool OnVruKeyChar(CVruKey*, uintptr_t code, intptr_t) override
  {
    gLog.push_back(name + ".char" + std::to_string(code));
    return true;
  }
};

// The text field's typing window: its focus loss ends the listener's focus.
struct TypingSink : PlatEventSink {
  std::string name;
  explicit TypingSink(std::string n) : name(std::move(n)) {}
  void OnPlatKillFocus() override
  {
    gLog.push_back(name + ".kill");
    if (CVruKey* k = CVruKey::GetInstance()) k->OnKeyLostFocus();
  }
  void OnPlatSetFocus() override { gLog.push_back(name + ".set"); }
  void OnPlatChar(int code, unsigned) override
  {
    if (CVruKey* k = CVruKey::GetInstance()) k->OnKeyChar(static_cast<uintptr_t>(code), 0);
  }
};

struct Sinks : PlatEventSink {
  std::string name;
  explicit Sinks(std::string n) : name(std::move(n)) {}
  void OnPlatCaptureChanged() override { gLog.push_back(name + ".capturechanged"); }
};

class GuiWinInput : public ::testing::Test {
 protected:
  void SetUp() override
  {
    gLog.clear();
    ASSERT_TRUE(CVruMouse::Initialize());
    ASSERT_TRUE(CVruKey::Initialize());
  }
  void TearDown() override
  {
    CVruMouse::ReleaseCapture();
    CVruKey::ReleaseFocus();
    EXPECT_TRUE(CVruKey::Uninitialize());
    EXPECT_TRUE(CVruMouse::Uninitialize());
    EXPECT_EQ(CVruMouse::GetInstance(), nullptr);
    EXPECT_EQ(CVruKey::GetInstance(), nullptr);
  }
};

TEST_F(GuiWinInput, CaptureHandOverTellsTheFormerTargetOnceAndKeepsTheNewOne)
{
  Target a("a"), b("b");
  CVruMouse::SetCapture(&a, nullptr);
  EXPECT_TRUE(gLog.empty());
  // Same target again: told once, stays the target.
  CVruMouse::SetCapture(&a, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.lost"}));
  EXPECT_EQ(CVruMouse::GetInstance()->GetCaptureTarget(), &a);
  // Hand-over to b while a releases from its report: b must keep the capture.
  a.releaseOnLost = true;
  gLog.clear();
  CVruMouse::SetCapture(&b, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.lost"}));
  EXPECT_EQ(CVruMouse::GetInstance()->GetCaptureTarget(), &b);
  gLog.clear();
  EXPECT_TRUE(CVruMouse::ReleaseCapture());
  EXPECT_EQ(gLog, (std::vector<std::string>{"b.lost"}));
  EXPECT_EQ(CVruMouse::GetInstance()->GetCaptureTarget(), nullptr);
  EXPECT_FALSE(CVruMouse::ReleaseCapture());  // nothing left to release
}

TEST_F(GuiWinInput, SystemCaptureMovingBetweenWindowsReportsSynchronously)
{
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(200, 100);
  Sinks s1("w1"), s2("w2");
  PlatNativeWindow* w1 = PlatCreateChildWindow(host, 0, 0, 100, 100, &s1);
  PlatNativeWindow* w2 = PlatCreateChildWindow(host, 100, 0, 100, 100, &s2);
  PlatSetCapture(w1);
  PlatSetCapture(w1);  // already there: no report
  EXPECT_TRUE(gLog.empty());
  PlatSetCapture(w2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"w1.capturechanged"}));
  EXPECT_EQ(PlatGetCapture(), w2);
  // A destroyed window loses the capture silently.
  delete w2;
  EXPECT_EQ(PlatGetCapture(), nullptr);
  PlatReleaseCapture();
  EXPECT_EQ(gLog.size(), 1u);
  delete w1;
  PlatHeadlessDestroyHostWindow(host);
}

TEST_F(GuiWinInput, FocusHandOverEndsTheOldListenerBeforeTheNewOneStarts)
{
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(100, 100);
  PlatNativeWindow* window = PlatCreateChildWindow(host, 0, 0, 100, 100, nullptr);
  TypingSink sinkA("editA"), sinkB("editB");
  PlatNativeWindow* inputA = PlatCreateInputWindow(window, &sinkA);
  PlatNativeWindow* inputB = PlatCreateInputWindow(window, &sinkB);
  Listener a("a"), b("b");

  CVruKey::SetFocus(&a, inputA);
  EXPECT_EQ(gLog, (std::vector<std::string>{"editA.set", "a.get"}));
  gLog.clear();
  CVruKey::SetFocus(&a, inputA);  // already focused: nothing
  EXPECT_TRUE(gLog.empty());

  CVruKey::SetFocus(&b, inputB);
  EXPECT_EQ(gLog, (std::vector<std::string>{"editA.kill", "a.lost", "editB.set", "b.get"}));
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), &b);

  // Characters typed into the window reach the focused input window's listener.
  gLog.clear();
  PlatHeadlessChar(window, 'x');
  EXPECT_EQ(gLog, (std::vector<std::string>{"b.char120"}));

  gLog.clear();
  CVruKey::ReleaseFocus();
  EXPECT_EQ(gLog, (std::vector<std::string>{"editB.kill", "b.lost"}));
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), nullptr);

  // A destroyed window takes its focused input windows' focus with it.
  CVruKey::SetFocus(&a, inputA);
  delete window;
  EXPECT_EQ(PlatGetFocus(), nullptr);
  delete inputA;
  delete inputB;
  CVruKey::ForgetListener(&a);
  PlatHeadlessDestroyHostWindow(host);
}

TEST_F(GuiWinInput, ReferenceCountsAndCursorTable)
{
  // Two users: one instance; the object survives until the last one leaves.
  CVruMouse* first = CVruMouse::GetInstance();
  ASSERT_TRUE(CVruMouse::Initialize());
  EXPECT_EQ(CVruMouse::GetInstance(), first);
  EXPECT_EQ(CVruMouse::GetRefCount(), 2);
  EXPECT_TRUE(CVruMouse::Uninitialize());
  EXPECT_EQ(CVruMouse::GetInstance(), first);

  // Cursor indices: the table's kinds; 18, 127 and -1 do nothing.
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(50, 50);
  CVruWindow window;
  ASSERT_TRUE(window.Create("w", 0, 0, 50, 50, 0, nullptr, nullptr));
  first->SetCursorWindow(&window);
  struct { int index; PlatCursor expect; } table[] = {
      {4, PlatCursor::kIBeam}, {18, PlatCursor::kIBeam}, {127, PlatCursor::kIBeam},
      {-1, PlatCursor::kIBeam}, {10, PlatCursor::kHand}, {5, PlatCursor::kCross},
      {7, PlatCursor::kWait},  {16, PlatCursor::kSizeWE}, {0, PlatCursor::kArrow}};
  for (const auto& row : table) {
    CVruMouse::SetCursor(row.index);
    EXPECT_EQ(PlatHeadlessCursor(window.GetNativeWindow()), row.expect) << row.index;
  }
  window.Destroy();
  PlatHeadlessDestroyHostWindow(host);
}

TEST(GuiWinInputCounts, UninitializeMoreOftenThanInitializeFails)
{
  EXPECT_FALSE(CVruMouse::Uninitialize());
  EXPECT_FALSE(CVruKey::Uninitialize());
  EXPECT_TRUE(CVruKey::Initialize());
  EXPECT_TRUE(CVruKey::Uninitialize());
  EXPECT_FALSE(CVruKey::Uninitialize());
}

TEST(GuiWinInputCounts, EditorsOnSeveralThreadsShareOneInstanceSafely)
{
  // Editors open and close on their hosts' threads; the shared objects and
  // their counts must come out right (and race-free under the thread sanitizer).
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        CVruMouse::Initialize();
        CVruKey::Initialize();
        if (!CVruMouse::GetInstance() || !CVruKey::GetInstance()) mismatches.fetch_add(1);
        CVruKey::Uninitialize();
        CVruMouse::Uninitialize();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(CVruMouse::GetRefCount(), 0);
  EXPECT_EQ(CVruKey::GetRefCount(), 0);
  EXPECT_EQ(CVruMouse::GetInstance(), nullptr);
}

TEST(GuiWinClicks, SecondPressWithinTimeAndDistanceIsADoubleClick)
{
  PlatHeadlessUseTestClock(true, 5000);
  struct Step { int button, action, x, y; uint32_t wait; PlatMouseEvent expect; };
  const Step steps[] = {
      {0, 0, 10, 10, 0, PlatMouseEvent::kLButtonDown},
      {0, 1, 10, 10, 0, PlatMouseEvent::kLButtonUp},
      {0, 0, 12, 13, 100, PlatMouseEvent::kLButtonDblClk},
      {0, 1, 12, 13, 0, PlatMouseEvent::kLButtonUp},
      {0, 0, 12, 13, 50, PlatMouseEvent::kLButtonDown},   // third press starts anew
      {0, 0, 20, 13, 50, PlatMouseEvent::kLButtonDown},   // too far
      {0, 0, 20, 13, 501, PlatMouseEvent::kLButtonDown},  // too late
      {1, 0, 20, 13, 10, PlatMouseEvent::kRButtonDown},   // other button
      {1, 0, 20, 13, 10, PlatMouseEvent::kRButtonDblClk},
      {2, 2, 20, 13, 0, PlatMouseEvent::kMove},
  };
  PlatClickTracker tracker;
  for (const Step& s : steps) {
    PlatHeadlessAdvance(s.wait);
    EXPECT_EQ(tracker.Translate(s.button, s.action, s.x, s.y), s.expect)
        << s.button << "," << s.action << "," << s.x << " after " << s.wait;
  }
  PlatHeadlessUseTestClock(false);
}

}  // namespace
