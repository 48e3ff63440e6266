// Windows and the editor: hit-testing, dirty rectangles, composition, the
// editor's life cycle with its own thread, repaint from the back buffer,
// focus and capture from clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruClipboard.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruVstEditor.h"
#include "framework/gui/VruWindow.h"
#include "framework/gui/VruWindowLayer.h"
#include "platform/gui/headless.h"

namespace {

// A layer filled with one colour that records the clicks it gets.
class TestLayer : public CVruWindowLayer {
 public:
  explicit TestLayer(uint32_t colour, bool takes = true) : colour_(colour), takes_(takes) {}
  bool OnCreate() override
  {
    Fill();
    return true;
  }
  void Fill()
  {
    CVruBmp* bmp = GetOffscreenContext()->GetBitmap();
    uint32_t* px = bmp->GetPixels();
    for (int i = 0; i < bmp->GetWidth() * bmp->GetHeight(); ++i) px[i] = colour_;
  }
  bool OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned) override
  {
    std::lock_guard<std::mutex> lock(m);
    hits.push_back({x, y});
    thread = std::this_thread::get_id();
    return takes_;
  }
  bool OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned) override { return takes_; }
  std::mutex m;
  std::vector<VruPoint> hits;
  std::thread::id thread;
  uint32_t colour_;
  bool takes_;
};

class GuiWinWindow : public ::testing::Test {
 protected:
  void SetUp() override { CVruMouse::Initialize(); CVruKey::Initialize(); }
  void TearDown() override { CVruKey::Uninitialize(); CVruMouse::Uninitialize(); }
};

TEST_F(GuiWinWindow, HitTestVisitsTheTopLayerFirstAndExcludesRightAndBottomEdges)
{
  CVruWindow window;
  ASSERT_TRUE(window.Create("w", 0, 0, 100, 100, 0, nullptr, nullptr));
  TestLayer bottom(0xFF0000FFu), top(0xFF00FF00u, false);
  ASSERT_TRUE(bottom.Create(0, 0, 50, 50, &window));
  ASSERT_TRUE(top.Create(25, 25, 50, 50, &window));
  bottom.Show(true);
  top.Show(true);
  struct Row { int x, y; int bottomHits, topHits; };
  const Row rows[] = {
      {30, 30, 1, 1},  // both under the point: top first, it declines, bottom takes
      {49, 10, 1, 0},
      {50, 10, 0, 0},  // right edge of the bottom layer: outside
      {74, 74, 0, 1},
      {75, 60, 0, 0},  // right edge of the top layer
      {10, 50, 0, 0},  // bottom edge
  };
  for (const Row& r : rows) {
    bottom.hits.clear();
    top.hits.clear();
    PlatHeadlessPress(window.GetNativeWindow(), 0, r.x, r.y);
    PlatHeadlessRelease(window.GetNativeWindow(), 0, r.x, r.y);
    EXPECT_EQ(static_cast<int>(bottom.hits.size()), r.bottomHits) << r.x << "," << r.y;
    EXPECT_EQ(static_cast<int>(top.hits.size()), r.topHits) << r.x << "," << r.y;
  }
  // Layer coordinates are relative to the layer.
  bottom.hits.clear();
  top.hits.clear();
  PlatHeadlessUseTestClock(true, 90000);  // keep these presses apart from double clicks
  PlatHeadlessPress(window.GetNativeWindow(), 0, 30, 31);
  PlatHeadlessUseTestClock(false);
  ASSERT_EQ(top.hits.size(), 1u);
  EXPECT_EQ(top.hits[0].x, 5);
  EXPECT_EQ(top.hits[0].y, 6);
  window.Destroy();
}

TEST_F(GuiWinWindow, DirtyRectanglesUniteAndOneFlushComposesThem)
{
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(120, 80);
  CVruWindow parent;
  ASSERT_TRUE(parent.Create("p", 0, 0, 120, 80, 0, nullptr, nullptr));
  CVruWindow window;
  ASSERT_TRUE(window.Create("c", 10, 5, 100, 60, 0, nullptr, &parent));
  TestLayer red(0xFFFF0000u);
  ASSERT_TRUE(red.Create(10, 10, 20, 20, &window));
  red.Show(false);  // deferred: only the dirty rectangle grows
  VruRect other{60, 40, 70, 50};
  window.AddDirtyRect(&other);
  EXPECT_EQ(window.GetDirtyRect().left, 10);
  EXPECT_EQ(window.GetDirtyRect().top, 10);
  EXPECT_EQ(window.GetDirtyRect().right, 70);
  EXPECT_EQ(window.GetDirtyRect().bottom, 50);
  CVruBmp* back = window.GetBackBufferLayer()->GetOffscreenContext()->GetBitmap();
  EXPECT_EQ(back->GetPixels()[15 * back->GetWidth() + 15] & 0xFFFFFFu, 0u);
  window.FlushDirtyRect();
  EXPECT_EQ(back->GetPixels()[15 * back->GetWidth() + 15], 0xFFFF0000u);
  EXPECT_EQ(window.GetDirtyRect().right - window.GetDirtyRect().left, 0);
  // A rectangle starting left of and above the window recomposes what is visible.
  red.Move(-5, -5, false);
  VruRect partly{-10, -10, 20, 20};
  window.UpdateRect(&partly, true);
  EXPECT_EQ(back->GetPixels()[0], 0xFFFF0000u);
  EXPECT_EQ(back->GetPixels()[16 * back->GetWidth() + 16] & 0xFF000000u, 0u);  // cleared

  // The paint request shows the back buffer; the child sits at (10, 5) of its parent.
  PlatHeadlessSync(window.GetNativeWindow());
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(parent.GetNativeWindow(), &w, &h);
  ASSERT_EQ(w, 120);
  EXPECT_EQ(shot[5 * w + 10], 0xFFFF0000u);
  EXPECT_NE(shot[0], 0xFFFF0000u);
  window.Destroy();
  parent.Destroy();
  PlatHeadlessDestroyHostWindow(host);
}

TEST_F(GuiWinWindow, MoveLayerChangesWhichLayerIsHitFirst)
{
  CVruWindow window;
  ASSERT_TRUE(window.Create("w", 0, 0, 60, 60, 0, nullptr, nullptr));
  TestLayer a(0xFF0000FFu), b(0xFF00FF00u), stranger(0xFFFFFFFFu);
  ASSERT_TRUE(a.Create(0, 0, 50, 50, &window));
  ASSERT_TRUE(b.Create(0, 0, 50, 50, &window));
  a.Show(true);
  b.Show(true);
  PlatHeadlessUseTestClock(true, 50000);
  PlatHeadlessPress(window.GetNativeWindow(), 0, 10, 10);
  EXPECT_EQ(b.hits.size(), 1u);  // added last: on top
  ASSERT_TRUE(window.MoveLayer(&a, 0, true));
  PlatHeadlessAdvance(1000);
  PlatHeadlessPress(window.GetNativeWindow(), 0, 10, 10);
  EXPECT_EQ(a.hits.size(), 1u);
  CVruBmp* back = window.GetBackBufferLayer()->GetOffscreenContext()->GetBitmap();
  EXPECT_EQ(back->GetPixels()[5 * back->GetWidth() + 5], 0xFF0000FFu);  // a drawn last
  ASSERT_TRUE(window.MoveLayer(&a, 1, false));
  PlatHeadlessAdvance(1000);
  PlatHeadlessPress(window.GetNativeWindow(), 0, 10, 10);
  EXPECT_EQ(b.hits.size(), 2u);
  EXPECT_FALSE(window.MoveLayer(&stranger, 0, false));
  EXPECT_FALSE(window.MoveLayer(nullptr, 0, false));
  PlatHeadlessUseTestClock(false);
  window.Destroy();
}

TEST(GuiWinClipboard, FormatsAndBlockSizes)
{
  uint32_t f = VruClipboard::RegisterFormat("CRVP");
  EXPECT_NE(f, 0u);
  EXPECT_EQ(VruClipboard::RegisterFormat("CRVP"), f);
  EXPECT_NE(VruClipboard::RegisterFormat("OTHER"), f);
  ASSERT_TRUE(VruClipboard::Open(nullptr));
  EXPECT_FALSE(VruClipboard::Open(nullptr));  // one user at a time
  VruClipboard::Empty();
  EXPECT_FALSE(VruClipboard::IsFormatAvailable(f));
  const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(VruClipboard::SetData(f, data, sizeof data));
  EXPECT_TRUE(VruClipboard::Close());
  EXPECT_FALSE(VruClipboard::Close());
  unsigned char out[8] = {};
  EXPECT_TRUE(VruClipboard::GetData(f, out, 6));
  EXPECT_EQ(out[5], 6);
  EXPECT_FALSE(VruClipboard::GetData(f, out, 7));  // the block is smaller than asked
  EXPECT_EQ(VruClipboard::GetDataSize(f), 6u);
}

TEST_F(GuiWinWindow, DeletedWindowTakesItsNativeWindowAlong)
{
  int before = PlatHeadlessLiveWindowCount();
  auto* window = new CVruWindow();
  ASSERT_TRUE(window->Create("w", 0, 0, 40, 40, 0, nullptr, nullptr));
  EXPECT_EQ(PlatHeadlessLiveWindowCount(), before + 1);
  CVruMouse::GetInstance()->SetCursorWindow(window);
  delete window;  // without Destroy
  EXPECT_EQ(PlatHeadlessLiveWindowCount(), before);
  CVruMouse::SetCursor(4);  // the forgotten window is not touched
}

// ---------------------------------------------------------------------------

class TestEditor : public CVruVstEditor {
 public:
  TestEditor() : CVruVstEditor(nullptr) { SetEditorRect(0, 0, 64, 48); }
  ~TestEditor() override { close(); }
  bool OnCreate() override
  {
    if (failCreate) return false;
    if (!CVruVstEditor::OnCreate()) return false;
    content = new TestLayer(0xFF336699u);
    if (!content->Create(8, 8, 16, 16, this)) return false;
    content->Show(true);
    return true;
  }
  void OnDestroy() override
  {
    if (content) {
      content->Destroy();
      delete content;
      content = nullptr;
    }
    CVruVstEditor::OnDestroy();
  }
  void OnUpdateTick() override
  {
    std::lock_guard<std::mutex> lock(m);
    tickThread = std::this_thread::get_id();
    ++ticks;
  }
  int Ticks()
  {
    std::lock_guard<std::mutex> lock(m);
    return ticks;
  }
  bool failCreate = false;
  TestLayer* content = nullptr;
  std::mutex m;
  int ticks = 0;
  std::thread::id tickThread;
};

class GuiWinEditor : public ::testing::Test {
 protected:
  void SetUp() override
  {
    PlatHeadlessUseTestClock(true, 10000);
    host = PlatHeadlessCreateHostWindow(200, 150);
  }
  void TearDown() override
  {
    PlatHeadlessDestroyHostWindow(host);
    PlatHeadlessUseTestClock(false);
    EXPECT_EQ(CVruMouse::GetInstance(), nullptr);
    EXPECT_EQ(CVruKey::GetInstance(), nullptr);
  }
  PlatWindowHandle host = nullptr;
};

TEST_F(GuiWinEditor, OpenIdleCloseStartsAndJoinsOneThreadEachTime)
{
  TestEditor editor;
  ERect* rect = nullptr;
  ASSERT_TRUE(editor.getRect(&rect));
  EXPECT_EQ(rect->right, 64);
  EXPECT_EQ(rect->bottom, 48);
  CVruVstEditor plain(nullptr);
  ASSERT_TRUE(plain.getRect(&rect));
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->right, 100);
  EXPECT_EQ(rect->bottom, 100);

  // Editors that cannot be built say so and leave nothing behind.
  EXPECT_FALSE(editor.open(nullptr));
  editor.failCreate = true;
  EXPECT_FALSE(editor.open(host));
  EXPECT_TRUE(PlatHeadlessChildren(host).empty());
  EXPECT_EQ(CVruMouse::GetRefCount(), 0);
  EXPECT_FALSE(editor.isOpen());
  editor.failCreate = false;

  for (int round = 0; round < 2; ++round) {
    int starts = CVruVstEditor::ThreadStartCount();
    ASSERT_TRUE(editor.open(host));
    ASSERT_EQ(PlatHeadlessChildren(host).size(), 1u);
    EXPECT_FALSE(editor.HasUpdateThread());  // the first idle starts it
    editor.idle();
    editor.idle();
    editor.idle();
    EXPECT_TRUE(editor.HasUpdateThread());
    EXPECT_EQ(CVruVstEditor::ThreadStartCount(), starts + 1);
    PlatHeadlessAdvance(48);
    EXPECT_EQ(editor.Ticks(), 3 * (round + 1));
    EXPECT_EQ(editor.tickThread, editor.GetUpdateThreadId());
    editor.close();
    EXPECT_FALSE(editor.HasUpdateThread());
    EXPECT_TRUE(PlatHeadlessChildren(host).empty());
    int ticks = editor.Ticks();
    PlatHeadlessAdvance(32);
    EXPECT_EQ(editor.Ticks(), ticks);  // nothing runs after close
  }

  // A thread that could not start is tried again by the next idle.
  ASSERT_TRUE(editor.open(host));
  CVruVstEditor::FailNextThreadStart();
  editor.idle();
  EXPECT_FALSE(editor.HasUpdateThread());
  editor.idle();
  EXPECT_TRUE(editor.HasUpdateThread());
  editor.close();
}

TEST_F(GuiWinEditor, PaintRequestsGiveOneRepaintPerTickFromTheBackBuffer)
{
  TestEditor editor;
  ASSERT_TRUE(editor.open(host));
  editor.idle();
  PlatNativeWindow* native = PlatHeadlessChildren(host).at(0);
  PlatHeadlessAdvance(16);
  int presents = PlatHeadlessPresentCount(native);
  for (int i = 0; i < 5; ++i) PlatHeadlessExpose(native, nullptr);
  PlatHeadlessSync(native);
  EXPECT_EQ(PlatHeadlessPresentCount(native), presents);  // paint only asks
  EXPECT_TRUE(editor.IsRepaintRequested());
  PlatHeadlessAdvance(16);
  EXPECT_EQ(PlatHeadlessPresentCount(native), presents + 1);
  PlatHeadlessAdvance(16);
  EXPECT_EQ(PlatHeadlessPresentCount(native), presents + 1);

  // What the host shows is the back buffer: the content layer at (8, 8).
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(host, &w, &h);
  EXPECT_EQ(shot[10 * w + 10], 0xFF336699u);
  EXPECT_EQ(shot[30 * w + 30] & 0xFFFFFFu, 0u);
  editor.close();
}

TEST_F(GuiWinEditor, ClicksRunOnTheEditorThreadMoveFocusAndReleaseCapture)
{
  TestEditor editor;
  ASSERT_TRUE(editor.open(host));
  editor.idle();
  PlatNativeWindow* native = PlatHeadlessChildren(host).at(0);

  struct Field : CVruKeyListener {} field;
  CVruKey::SetFocus(&field, nullptr);
  // A click taken by the layer leaves the focus where it is.
  PlatHeadlessClick(native, 0, 10, 10);
  PlatHeadlessSync(native);
  {
    std::lock_guard<std::mutex> lock(editor.content->m);
    ASSERT_EQ(editor.content->hits.size(), 1u);
    EXPECT_EQ(editor.content->thread, editor.GetUpdateThreadId());
  }
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), &field);
  // A click nobody takes gives the key focus to the editor.
  PlatHeadlessAdvance(600);
  PlatHeadlessClick(native, 0, 40, 40);
  PlatHeadlessSync(native);
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), static_cast<CVruKeyListener*>(&editor));

  // A button-up nobody takes releases the capture; a taken one keeps it.
  struct Holder : CVruMouseGroup {
    std::atomic<int> lost{0};
    bool takeUp = false;
    bool OnVruParentMouseLButtonUp(CVruMouse*, int, int, unsigned) override { return takeUp; }
    bool OnVruMouseCaptureLost(CVruMouse*) override { return ++lost, true; }
  } holder;
  holder.takeUp = true;
  CVruMouse::SetCapture(&holder, &editor);
  PlatHeadlessRelease(native, 0, 40, 40);
  PlatHeadlessSync(native);
  EXPECT_EQ(holder.lost.load(), 0);
  EXPECT_EQ(CVruMouse::GetInstance()->GetCaptureTarget(), &holder);
  holder.takeUp = false;
  PlatHeadlessRelease(native, 0, 40, 40);
  PlatHeadlessDropFiles(native);  // ignored
  PlatHeadlessSync(native);
  EXPECT_EQ(holder.lost.load(), 1);
  EXPECT_EQ(CVruMouse::GetInstance()->GetCaptureTarget(), nullptr);
  editor.close();
}

TEST_F(GuiWinEditor, InputIsBracketedByTheEditorLockHookOncePerEvent)
{
  struct LockingEditor : TestEditor {
    std::atomic<int> locks{0}, depth{0}, maxDepth{0};
    void LockEditor() override
    {
      locks.fetch_add(1);
      maxDepth.store(std::max(maxDepth.load(), depth.fetch_add(1) + 1));
    }
    void UnlockEditor() override { depth.fetch_sub(1); }
  } editor;
  ASSERT_TRUE(editor.open(host));
  editor.idle();
  PlatNativeWindow* native = PlatHeadlessChildren(host).at(0);
  // An unhandled release with a capture target nests a capture change in the event.
  struct Holder : CVruMouseGroup {} holder;
  CVruMouse::SetCapture(&holder, &editor);
  PlatHeadlessRelease(native, 0, 40, 40);
  PlatHeadlessChar(native, 'a');
  PlatHeadlessAdvance(32);  // ticks are not bracketed
  EXPECT_EQ(editor.locks.load(), 2);
  EXPECT_EQ(editor.maxDepth.load(), 1);
  EXPECT_EQ(editor.depth.load(), 0);
  editor.close();
}

TEST_F(GuiWinEditor, TwoEditorsShareTheMouseAndKeyObjects)
{
  PlatWindowHandle host2 = PlatHeadlessCreateHostWindow(100, 100);
  int live = CVruVstEditor::LiveEditorCount();
  {
    TestEditor a, b;
    EXPECT_EQ(CVruVstEditor::LiveEditorCount(), live + 2);
    ASSERT_TRUE(a.open(host));
    CVruMouse* mouse = CVruMouse::GetInstance();
    CVruKey* key = CVruKey::GetInstance();
    ASSERT_TRUE(b.open(host2));
    a.idle();
    b.idle();
    EXPECT_EQ(CVruMouse::GetInstance(), mouse);
    EXPECT_EQ(CVruKey::GetInstance(), key);
    EXPECT_EQ(CVruMouse::GetRefCount(), 2);
    PlatHeadlessAdvance(32);
    EXPECT_EQ(a.Ticks(), 2);
    EXPECT_EQ(b.Ticks(), 2);
    EXPECT_NE(a.GetUpdateThreadId(), b.GetUpdateThreadId());
    a.close();
    EXPECT_EQ(CVruMouse::GetInstance(), mouse);
    b.close();
    EXPECT_EQ(CVruMouse::GetInstance(), nullptr);
    EXPECT_EQ(CVruKey::GetInstance(), nullptr);
  }
  EXPECT_EQ(CVruVstEditor::LiveEditorCount(), live);
  PlatHeadlessDestroyHostWindow(host2);
}

TEST_F(GuiWinEditor, ResizingGrowsTheHostWindowByTheDifference)
{
  TestEditor editor;
  ASSERT_TRUE(editor.open(host));
  ASSERT_TRUE(editor.SetClientSize(80, 60, true));
  int w = 0, h = 0;
  PlatHeadlessWindowOf(host)->GetClientSize(&w, &h);
  EXPECT_EQ(w, 200 + 16);
  EXPECT_EQ(h, 150 + 12);
  ERect* rect = nullptr;
  editor.getRect(&rect);
  EXPECT_EQ(rect->right, 80);
  EXPECT_EQ(editor.GetBackBufferLayer()->GetWidth(), 80);
  editor.close();
  EXPECT_FALSE(editor.SetClientSize(10, 10, false));
}

}  // namespace
