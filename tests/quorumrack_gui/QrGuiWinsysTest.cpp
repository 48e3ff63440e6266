// The window system under the form GUI: the order in which windows hear
// about their creation, sizing, painting, focus and capture, posted and sent
// messages and timers; hit testing and input routing; the drawing calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/winsys/WsGdi.h"
#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsTransfer.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

const std::vector<uint32_t> kNoise = {kWmNcHitTest, kWmSetCursor, kWmGetDlgCode};

class QrGuiWinsysTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(world_.Ok());
    ASSERT_TRUE(QrGuiRegisterRecorder("rec"));
    ASSERT_TRUE(QrGuiRegisterRecorder("recdbl", kCsDblClks));
    root_ = WsCreateWindowEx(0, "rec", "", kWsChild | kWsVisible | kWsClipChildren, 0, 0, 400, 300, world_.Host(), 0,
                             nullptr, nullptr);
    ASSERT_TRUE(root_);
    world_.Pump();
    QrGuiLog().clear();
  }
  WsHwnd Child(int x, int y, int w, int h, uint32_t style = kWsVisible, const char* cls = "rec", WsHwnd parent = nullptr)
  {
    return WsCreateWindowEx(0, cls, "", kWsChild | kWsClipSiblings | style, x, y, w, h, parent ? parent : root_, 7,
                            nullptr, nullptr);
  }

  QrGuiWorld world_;
  WsHwnd root_ = nullptr;
};

TEST_F(QrGuiWinsysTest, CreationShowAndFirstPaintComeInOrder)
{
  WsHwnd c = Child(10, 20, 50, 40);
  ASSERT_TRUE(c);
  EXPECT_EQ(QrGuiMessagesOf(c, kNoise),
            (std::vector<uint32_t>{kWmNcCreate, kWmCreate, kWmSize, kWmMove, kWmShowWindow, kWmWindowPosChanging,
                                   kWmWindowPosChanged}));
  QrGuiLog().clear();
  world_.Pump();
  // The first paint erases (nothing was drawn yet) and comes once.
  EXPECT_EQ(QrGuiMessagesOf(c, kNoise), (std::vector<uint32_t>{kWmPaint, kWmEraseBkgnd}));
  // Several invalidations before the next pass are one paint.
  QrGuiLog().clear();
  WsInvalidateRect(c, nullptr, false);
  WsRect part{0, 0, 5, 5};
  WsInvalidateRect(c, &part, false);
  world_.Pump();
  EXPECT_EQ(QrGuiMessagesOf(c, kNoise), (std::vector<uint32_t>{kWmPaint}));
}

TEST_F(QrGuiWinsysTest, SizeAndMoveAreReportedOnlyWhenTheyChange)
{
  WsHwnd c = Child(0, 0, 10, 10);
  world_.Pump();
  struct Case {
    int x, y, cx, cy;
    uint32_t flags;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {5, 5, 0, 0, kSwpNoSize | kSwpNoZOrder, {kWmWindowPosChanging, kWmWindowPosChanged, kWmMove}},
      {0, 0, 20, 30, kSwpNoMove | kSwpNoZOrder, {kWmWindowPosChanging, kWmWindowPosChanged, kWmSize}},
      {5, 5, 20, 30, kSwpNoZOrder, {kWmWindowPosChanging, kWmWindowPosChanged}},
      {1, 1, 2, 2, kSwpNoZOrder | kSwpNoSendChanging, {kWmWindowPosChanged, kWmSize, kWmMove}},
  };
  for (const Case& k : cases) {
    QrGuiLog().clear();
    WsSetWindowPos(c, nullptr, k.x, k.y, k.cx, k.cy, k.flags);
    EXPECT_EQ(QrGuiMessagesOf(c, kNoise), k.expected) << k.x << "," << k.cx;
  }
  WsRect r;
  WsGetClientRect(c, &r);
  EXPECT_EQ(r, (WsRect{0, 0, 2, 2}));
}

TEST_F(QrGuiWinsysTest, DestructionGoesParentFirstAndNcDestroyChildFirst)
{
  WsHwnd parent = Child(0, 0, 100, 100);
  WsHwnd kid = Child(0, 0, 10, 10, kWsVisible, "rec", parent);
  QrGuiLog().clear();
  WsDestroyWindow(parent);
  std::vector<std::pair<WsHwnd, uint32_t>> seen;
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.msg == kWmDestroy || r.msg == kWmNcDestroy) seen.emplace_back(r.hwnd, r.msg);
  EXPECT_EQ(seen, (std::vector<std::pair<WsHwnd, uint32_t>>{
                      {parent, kWmDestroy}, {kid, kWmDestroy}, {kid, kWmNcDestroy}, {parent, kWmNcDestroy}}));
  EXPECT_FALSE(WsIsWindow(kid));
  EXPECT_FALSE(WsIsWindow(parent));
  // A message posted to a window that is gone is dropped.
  EXPECT_FALSE(WsPostMessage(parent, kWmUser, 0, 0));
}

TEST_F(QrGuiWinsysTest, FocusAndCaptureHandOverTellBothSides)
{
  WsHwnd a = Child(0, 0, 10, 10);
  WsHwnd b = Child(20, 0, 10, 10);
  WsSetFocus(a);
  QrGuiLog().clear();
  EXPECT_EQ(WsSetFocus(b), a);
  ASSERT_EQ(QrGuiLog().size(), 2u);
  EXPECT_EQ(QrGuiLog()[0].hwnd, a);
  EXPECT_EQ(QrGuiLog()[0].msg, kWmKillFocus);
  EXPECT_EQ(QrGuiLog()[0].wParam, reinterpret_cast<WsWParam>(b));
  EXPECT_EQ(QrGuiLog()[1].hwnd, b);
  EXPECT_EQ(QrGuiLog()[1].msg, kWmSetFocus);
  EXPECT_EQ(QrGuiLog()[1].wParam, reinterpret_cast<WsWParam>(a));

  QrGuiLog().clear();
  WsSetCapture(a);
  EXPECT_TRUE(QrGuiLog().empty());  // nobody lost it
  WsSetCapture(a);                  // already there: nothing
  WsSetCapture(b);
  WsReleaseCapture();
  ASSERT_EQ(QrGuiLog().size(), 2u);
  EXPECT_EQ(QrGuiLog()[0].hwnd, a);
  EXPECT_EQ(QrGuiLog()[0].msg, kWmCaptureChanged);
  EXPECT_EQ(QrGuiLog()[0].lParam, reinterpret_cast<WsLParam>(b));
  EXPECT_EQ(QrGuiLog()[1].hwnd, b);
  EXPECT_EQ(QrGuiLog()[1].lParam, 0);
  EXPECT_EQ(WsGetCapture(), nullptr);

  // Hiding the focus window takes the focus away; destroying the capture
  // window ends the capture with a last message.
  QrGuiLog().clear();
  WsShowWindow(b, kSwHide);
  EXPECT_EQ(WsGetFocus(), nullptr);
  WsSetCapture(a);
  WsDestroyWindow(a);
  EXPECT_EQ(WsGetCapture(), nullptr);
}

TEST_F(QrGuiWinsysTest, TimersRepeatOnTheTestClockUntilKilled)
{
  WsHwnd c = Child(0, 0, 10, 10);
  world_.Pump();
  QrGuiLog().clear();
  WsSetTimer(c, 7, 100);
  world_.Advance(250);
  std::vector<WsWParam> ids;
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.msg == kWmTimer) ids.push_back(r.wParam);
  EXPECT_EQ(ids, (std::vector<WsWParam>{7, 7}));
  EXPECT_TRUE(WsKillTimer(c, 7));
  QrGuiLog().clear();
  world_.Advance(300);
  EXPECT_TRUE(QrGuiMessagesOf(c, kNoise).empty());
}

TEST_F(QrGuiWinsysTest, PostedMessagesWaitForTheQueueAndSentOnesFromOtherThreadsGoFirst)
{
  WsHwnd c = Child(0, 0, 10, 10);
  world_.Pump();
  QrGuiLog().clear();
  WsPostMessage(c, kWmUser + 1, 1, 0);
  EXPECT_TRUE(QrGuiMessagesOf(c, kNoise).empty());  // not before the loop runs
  std::atomic<bool> sending{false};
  std::thread other([&] {
    sending = true;
    WsSendMessage(c, kWmUser + 2, 2, 0);  // waits for the loop's thread
  });
  while (!sending) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  world_.Pump();
  other.join();
  EXPECT_EQ(QrGuiMessagesOf(c, kNoise), (std::vector<uint32_t>{kWmUser + 2, kWmUser + 1}));
}

// Window procedures, idle handlers, message filters, drop targets and
// sources the window system calls: what they throw ends at their edge. The
// message counts as unhandled, a creation fails, a drag ends without a drop,
// and everything goes on as before.
constexpr uint32_t kThrow = kWmUser + 40;

WsResult ThrowingProc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
{
  QrGuiLog().push_back(QrGuiRecord{h, msg, w, l});
  if (msg == kThrow) throw std::runtime_error("procedure failed");
  if (msg == kWmCreate && reinterpret_cast<const WsCreateStruct*>(l)->createParams) throw std::bad_alloc();
  return msg == kWmUser + 41 ? 7 : WsDefWindowProc(h, msg, w, l);
}

struct ThrowingIdle final : WsIdleHandler {
  bool throws = false;
  int runs = 0;
  bool OnIdle() override
  {
    ++runs;
    if (throws) throw std::runtime_error("idle failed");
    return false;
  }
};

struct ThrowingFilter final : WsMessageFilter {
  bool PreTranslateMessage(WsMsg*) override { throw std::runtime_error("filter failed"); }
};

class ThrowingDrop final : public WsDropTarget, public WsDropSource {
 public:
  PlatResult QueryInterface(const PlatIid&, void** out) override
  {
    *out = static_cast<WsDropTarget*>(this);
    return kPlatOk;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  PlatResult DragEnter(PlatDataObject*, uint32_t, WsPoint, uint32_t*) override { throw std::runtime_error("enter"); }
  PlatResult DragOver(uint32_t, WsPoint, uint32_t*) override { throw std::runtime_error("over"); }
  PlatResult DragLeave() override { throw std::runtime_error("leave"); }
  PlatResult Drop(PlatDataObject*, uint32_t, WsPoint, uint32_t*) override { throw std::runtime_error("drop"); }
  PlatResult QueryContinueDrag(bool, uint32_t) override { throw std::runtime_error("continue"); }
  PlatResult GiveFeedback(uint32_t) override { throw std::runtime_error("feedback"); }
};

TEST_F(QrGuiWinsysTest, WhatItsCalleesThrowEndsAtTheWindowSystemsEdge)
{
  const WsHwnd h = QrGuiCreateTestWindow("thrower", &ThrowingProc, root_, 0, 0, 50, 50);
  ASSERT_TRUE(h);
  world_.Pump();
  QrGuiLog().clear();
  // Sent and posted messages: unhandled, and the next one arrives as usual.
  EXPECT_EQ(WsSendMessage(h, kThrow, 0, 0), 0);
  EXPECT_EQ(WsSendMessage(h, kWmUser + 41, 0, 0), 7);
  WsPostMessage(h, kThrow, 1, 0);
  WsPostMessage(h, kWmUser + 42, 2, 0);
  world_.Pump();
  EXPECT_EQ(QrGuiMessagesOf(h, kNoise), (std::vector<uint32_t>{kThrow, kWmUser + 41, kThrow, kWmUser + 42}));
  // A creation that throws makes no window and leaves none behind.
  const int live = WsLiveWindowCount();
  int failing = 1;
  EXPECT_FALSE(WsCreateWindowEx(0, "thrower", "", kWsChild | kWsVisible, 0, 0, 5, 5, root_, 0, nullptr, &failing));
  EXPECT_EQ(WsLiveWindowCount(), live);
  // A message filter that throws has not taken the message.
  ThrowingFilter filter;
  WsAddMessageFilter(&filter);
  QrGuiLog().clear();
  WsPostMessage(h, kWmUser + 42, 3, 0);
  world_.Pump();
  WsRemoveMessageFilter(&filter);
  EXPECT_EQ(QrGuiMessagesOf(h, kNoise), (std::vector<uint32_t>{kWmUser + 42}));
  // An idle handler that throws does not keep the others from running.
  ThrowingIdle first, second;
  first.throws = true;
  WsAddIdleHandler(&first);
  WsAddIdleHandler(&second);
  WsRunIdleHandlers();
  WsRemoveIdleHandler(&first);
  WsRemoveIdleHandler(&second);
  EXPECT_EQ(second.runs, 1);
  // Work handed to the windows' thread from another one: the caller is let go.
  std::thread other([] { WsRunOnUi([] { throw std::runtime_error("on the windows' thread"); }); });
  while (!WsPumpPending()) std::this_thread::yield();
  other.join();
}

TEST_F(QrGuiWinsysTest, ADropTargetOrSourceThatThrowsEndsTheDragWithoutADrop)
{
  ThrowingDrop drop;
  ASSERT_EQ(WsRegisterDragDrop(root_, &drop), kPlatOk);
  // Files another application drags over the window and drops on it: it
  // hears no effect taken, every time.
  WsPoint at{20, 20};
  WsClientToScreen(root_, &at);
  for (int phase : {0, 0, 1}) EXPECT_EQ(WsInternalExternalDrag(at, {"/tmp/a.fxp"}, 0, kWsDropEffectCopy, phase), 0u);
  EXPECT_EQ(WsInternalExternalDrag(at, {"/tmp/a.fxp"}, 0, kWsDropEffectCopy, 2), 0u);
  // A drag of our own whose source throws ends at once, and the next can begin.
  PlatRef<PlatDataObject> data;
  ASSERT_EQ(PlatCreateDataObject(data.Out()), kPlatOk);
  uint32_t effect = kWsDropEffectCopy;
  EXPECT_EQ(WsDoDragDrop(data.Get(), &drop, kWsDropEffectCopy, &effect), kWsDragDropSCancel);
  EXPECT_EQ(effect, kWsDropEffectNone);
  EXPECT_FALSE(WsIsDragging());
  EXPECT_EQ(WsDoDragDrop(data.Get(), &drop, kWsDropEffectCopy, &effect), kWsDragDropSCancel);
  WsRevokeDragDrop(root_);
}

TEST_F(QrGuiWinsysTest, AMessageOnlyWindowHasNoNativeWindowButTakesMessages)
{
  const WsHwnd h = WsCreateWindowEx(0, "rec", "", kWsPopup | kWsVisible, 0, 0, 0, 0, WsHwndMessage(), 0, nullptr, nullptr);
  ASSERT_TRUE(h);
  EXPECT_EQ(WsGetRootNativeWindow(h), nullptr);
  EXPECT_FALSE(WsIsWindowVisible(h));
  EXPECT_EQ(WsGetParent(h), nullptr);
  WsPostMessage(h, kWmUser + 5, 0, 0);
  world_.Pump();
  EXPECT_EQ(QrGuiMessagesOf(h, kNoise).back(), kWmUser + 5);
  WsDestroyWindow(h);
}

// A layered pop-up hands its opacity to its own native window; a layered
// child keeps it, its parent's native window stays as it was.
TEST_F(QrGuiWinsysTest, LayeredOpacityReachesTheNativeWindowOfATopLevelWindowOnly)
{
  const WsHwnd popup = WsCreateWindowEx(kWsExLayered, "rec", "", kWsPopup, 10, 10, 80, 40, nullptr, 0, nullptr, nullptr);
  ASSERT_TRUE(popup);
  PlatNativeWindow* native = WsGetRootNativeWindow(popup);
  ASSERT_TRUE(native);
  EXPECT_EQ(PlatHeadlessOpacity(native), 255);
  EXPECT_TRUE(WsSetLayeredWindowAttributes(popup, 0, 0xC0, kLwaAlpha));
  EXPECT_EQ(PlatHeadlessOpacity(native), 0xC0);
  // Only a colour key: shown opaque.
  EXPECT_TRUE(WsSetLayeredWindowAttributes(popup, 0, 0x40, kLwaColorKey));
  EXPECT_EQ(PlatHeadlessOpacity(native), 255);
  WsDestroyWindow(popup);

  const WsHwnd child = WsCreateWindowEx(kWsExLayered, "rec", "", kWsChild | kWsVisible, 0, 0, 20, 20, root_, 0, nullptr, nullptr);
  EXPECT_TRUE(WsSetLayeredWindowAttributes(child, 0, 0x80, kLwaAlpha));
  uint8_t alpha = 0;
  EXPECT_TRUE(WsGetLayeredWindowAttributes(child, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, 0x80);
  EXPECT_EQ(PlatHeadlessOpacity(WsGetRootNativeWindow(child)), 255);
  // Not layered: refused.
  EXPECT_FALSE(WsSetLayeredWindowAttributes(root_, 0, 0x80, kLwaAlpha));
  WsDestroyWindow(child);
}

// A press whose handler takes the capture gets the moves that came in
// behind it before it was handled, even outside.
TEST_F(QrGuiWinsysTest, ACaptureTakenByAPressHoldsForTheMovesQueuedBehindIt)
{
  WsHwnd w = Child(10, 10, 50, 50);
  WsSetWindowSubclass(
      w,
      [](WsHwnd h, uint32_t msg, WsWParam wp, WsLParam lp, uintptr_t, uintptr_t) -> WsResult {
        if (msg == kWmLButtonDown) WsSetCapture(h);
        return WsDefSubclassProc(h, msg, wp, lp);
      },
      1, 0);
  world_.Pump();
  QrGuiLog().clear();
  PlatNativeWindow* n = QrGuiNativeOf(root_);
  const WsPoint in = QrGuiRootPoint(w, 5, 5), out = QrGuiRootPoint(root_, 300, 250);
  PlatHeadlessPress(n, 0, in.x, in.y);
  PlatHeadlessMoveMouse(n, out.x, out.y);
  world_.Pump();
  std::vector<uint32_t> got;
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.msg == kWmLButtonDown || r.msg == kWmMouseMove) got.push_back(r.hwnd == w ? r.msg : 0);
  EXPECT_EQ(got, (std::vector<uint32_t>{kWmLButtonDown, kWmMouseMove}));
  WsReleaseCapture();
}

TEST_F(QrGuiWinsysTest, MouseGoesToTheWindowUnderThePointerOrToTheCapture)
{
  WsHwnd under = Child(10, 10, 100, 100);
  WsHwnd over = Child(20, 20, 30, 30);
  WsSetWindowPos(over, kWsHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize);
  world_.Pump();
  QrGuiLog().clear();
  QrGuiPress(root_, 25, 25);
  ASSERT_FALSE(QrGuiMessagesOf(over, kNoise).empty());
  EXPECT_EQ(QrGuiMessagesOf(over, kNoise).front(), kWmLButtonDown);
  // Client coordinates of the window hit.
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.hwnd == over && r.msg == kWmLButtonDown) {
      EXPECT_EQ(WsGetX(r.lParam), 5);
      EXPECT_EQ(WsGetY(r.lParam), 5);
      EXPECT_TRUE(r.wParam & kMkLButton);
    }
  QrGuiRelease(root_, 25, 25);
  // With the capture the moves come to it even outside.
  WsSetCapture(under);
  QrGuiLog().clear();
  QrGuiMove(root_, 300, 250);
  ASSERT_EQ(QrGuiMessagesOf(under, kNoise), (std::vector<uint32_t>{kWmMouseMove}));
  WsReleaseCapture();
  // A disabled window lets the click through to what is below it.
  WsEnableWindow(over, false);
  QrGuiLog().clear();
  QrGuiPress(root_, 25, 25);
  EXPECT_TRUE(QrGuiMessagesOf(over, kNoise).empty());
  EXPECT_EQ(QrGuiMessagesOf(under, kNoise).front(), kWmLButtonDown);
  QrGuiRelease(root_, 25, 25);
}

TEST_F(QrGuiWinsysTest, SecondPressIsADoubleClickOnlyForClassesThatAskForIt)
{
  WsHwnd plain = Child(0, 0, 50, 50);
  WsHwnd dbl = Child(100, 0, 50, 50, kWsVisible, "recdbl");
  world_.Pump();
  QrGuiLog().clear();
  QrGuiClick(root_, 10, 10);
  QrGuiClick(root_, 10, 10);
  QrGuiClick(root_, 110, 10);
  QrGuiClick(root_, 110, 10);
  const std::vector<uint32_t> mouse = {kWmNcHitTest, kWmSetCursor, kWmMouseMove};
  EXPECT_EQ(QrGuiMessagesOf(plain, mouse),
            (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonUp, kWmLButtonDown, kWmLButtonUp}));
  EXPECT_EQ(QrGuiMessagesOf(dbl, mouse),
            (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, kWmLButtonUp}));
}

TEST_F(QrGuiWinsysTest, KeysGoToTheFocusWindowWithTheirState)
{
  WsHwnd a = Child(0, 0, 10, 10);
  WsSetFocus(a);
  world_.Pump();
  QrGuiLog().clear();
  QrGuiKey(root_, kVkPrior, kPlatModShift);
  QrGuiChar(root_, 'x');
  std::vector<QrGuiRecord> got;
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.hwnd == a) got.push_back(r);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].msg, kWmKeyDown);
  EXPECT_EQ(got[0].wParam, static_cast<WsWParam>(kVkPrior));
  EXPECT_EQ(got[0].lParam & (1 << 30), 0);  // first press, not a repeat
  EXPECT_EQ(got[1].msg, kWmKeyUp);
  EXPECT_NE(got[1].lParam & (1 << 31), 0);
  EXPECT_EQ(got[2].msg, kWmChar);
  EXPECT_EQ(got[2].wParam, static_cast<WsWParam>('x'));
}

TEST_F(QrGuiWinsysTest, ChildrenArePaintedOverTheirParentAndClipped)
{
  // A parent painting red, a child painting blue: the child's pixels stay
  // blue whatever order the paints come in.
  static const auto paint = [](WsHwnd h, uint32_t msg, WsWParam w, WsLParam l) -> WsResult {
    if (msg == kWmPaint) {
      WsPaintStruct ps;
      WsDC* dc = WsBeginPaint(h, &ps);
      WsRect r;
      WsGetClientRect(h, &r);
      WsFillSolid(dc, r, static_cast<WsColorRef>(WsGetWindowLong(h, kGwlUserData)));
      WsEndPaint(h, &ps);
      return 0;
    }
    return WsDefWindowProc(h, msg, w, l);
  };
  WsWndClass c;
  c.className = "filler";
  c.proc = +paint;
  WsRegisterClass(c);
  WsHwnd parent = Child(0, 0, 100, 100, kWsVisible, "filler");
  WsSetWindowLong(parent, kGwlUserData, WsRgb(255, 0, 0));
  WsHwnd kid = Child(10, 10, 20, 20, kWsVisible, "filler", parent);
  WsSetWindowLong(kid, kGwlUserData, WsRgb(0, 0, 255));
  world_.Pump();
  WsInvalidateRect(parent, nullptr, false);
  world_.Pump();
  const WsBitmap* s = WsGetSurface(root_);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(s->Pixel(15, 15) & 0xFFFFFF, 0x0000FFu);
  // Hiding the child exposes the parent under it.
  WsShowWindow(kid, kSwHide);
  world_.Pump();
  EXPECT_EQ(s->Pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
  // And what was painted is what the native window shows.
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(QrGuiNativeOf(root_), &w, &h);
  ASSERT_EQ(w, 400);
  EXPECT_EQ(shot[static_cast<size_t>(15) * w + 15] & 0xFFFFFF, 0xFF0000u);
}

TEST(QrGuiGdiTest, FillsBlitsAndPremultipliedBlending)
{
  WsBitmap* dst = WsCreateCompatibleBitmap(nullptr, 8, 8);
  WsBitmap* src = WsCreateDibSection(2, 1, 32);
  // Premultiplied: half-transparent white, and fully transparent.
  src->Pixels()[0] = 0x80808080u;
  src->Pixels()[1] = 0x00000000u;
  WsDC* d = WsCreateCompatibleDC(nullptr);
  WsDC* s = WsCreateCompatibleDC(nullptr);
  WsSelectBitmap(d, dst);
  WsSelectBitmap(s, src);
  WsFillSolid(d, WsRect{0, 0, 8, 8}, WsRgb(0, 0, 255));
  EXPECT_EQ(dst->Pixel(3, 3), 0xFF0000FFu);
  WsAlphaBlend(d, 1, 1, 2, 1, s, 0, 0, 255, true);
  EXPECT_EQ(dst->Pixel(1, 1) & 0xFFFFFF, 0x8080FFu);  // blue: 128 + 255 * 127 / 255
  EXPECT_EQ(dst->Pixel(2, 1), 0xFF0000FFu);            // transparent: unchanged
  // A blit clipped to the destination; a clip rectangle holds the fill.
  WsBitBlt(d, 7, 7, 2, 1, s, 0, 0);
  EXPECT_EQ(dst->Pixel(7, 7), 0x80808080u);
  WsIntersectClipRect(d, WsRect{0, 0, 2, 2});
  WsFillSolid(d, WsRect{0, 0, 8, 8}, WsRgb(0, 255, 0));
  EXPECT_EQ(dst->Pixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(dst->Pixel(3, 3), 0xFF0000FFu);
  WsDeleteDC(d);
  WsDeleteDC(s);
  WsDeleteBitmap(dst);
  WsDeleteBitmap(src);
}

TEST(QrGuiGdiTest, RegionsSubtractIntoDisjointPieces)
{
  WsRegion r;
  r.rects.push_back(WsRect{0, 0, 10, 10});
  r.Subtract(WsRect{2, 2, 4, 4});
  r.Subtract(WsRect{8, -5, 20, 20});
  int area = 0;
  for (const WsRect& x : r.rects) area += x.Width() * x.Height();
  EXPECT_EQ(area, 80 - 4);
  for (size_t i = 0; i < r.rects.size(); ++i)
    for (size_t j = i + 1; j < r.rects.size(); ++j) EXPECT_TRUE(WsIntersect(r.rects[i], r.rects[j]).IsEmpty());
}

TEST(QrGuiGdiTest, DrawTextCentresWrapsAndMeasures)
{
  WsBitmap* b = WsCreateCompatibleBitmap(nullptr, 100, 40);
  WsDC* dc = WsCreateCompatibleDC(nullptr);
  WsSelectBitmap(dc, b);
  WsTextMetrics tm;
  WsGetTextMetrics(dc, &tm);
  WsRect r{0, 0, 100, 40};
  WsRect calc = r;
  EXPECT_EQ(WsDrawText(dc, "ab", -1, &calc, kDtCalcRect | kDtSingleLine), tm.height);
  EXPECT_EQ(calc.Width(), 2 * tm.aveCharWidth);
  WsRect narrow{0, 0, 4 * tm.aveCharWidth, 40};
  EXPECT_EQ(WsDrawText(dc, "aa bb cc", -1, &narrow, kDtCalcRect | kDtWordBreak), 3 * tm.height);
  // Prefix marks are taken out; && stays as one.
  WsRect p = r;
  WsDrawText(dc, "&&x", -1, &p, kDtCalcRect | kDtSingleLine);
  EXPECT_EQ(p.Width(), 2 * tm.aveCharWidth);
  WsSetTextColor(dc, WsRgb(255, 255, 255));
  WsSetBkMode(dc, kTransparent);
  WsDrawText(dc, "I", -1, &r, kDtCenter | kDtVCenter | kDtSingleLine);
  bool lit = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (b->Pixel(x, y) == 0xFFFFFFFFu) {
        lit = true;
        EXPECT_NEAR(x, 50, tm.aveCharWidth);
      }
  EXPECT_TRUE(lit);
  WsDeleteDC(dc);
  WsDeleteBitmap(b);
}

}  // namespace
