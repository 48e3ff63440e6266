// The plug-in frame: it opens a plug-in's editor inside itself, takes the
// editor's size centred on its place, closes the editor before another one
// opens and when it goes; a real plug-in's editor shown and clicked inside it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/vst2/vst2.h"
#include "quorumrack/editor/GuiPluginFrame.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"
#include "tests/support/TestHost.h"

namespace {

// A plug-in record whose dispatcher answers the editor opcodes and logs them.
struct FakePlugin {
  AEffect effect{};
  ERect rect{0, 0, 200, 300};
  bool openAnswers = true;
  std::vector<std::string>* log = nullptr;
  std::string name;
  void* openedWith = nullptr;

  FakePlugin(const char* n, int w, int h, std::vector<std::string>* l, bool hasEditor = true) : log(l), name(n)
  {
    effect.magic = kEffectMagic;
    effect.dispatcher = &Dispatch;
    effect.flags = hasEditor ? effFlagsHasEditor : 0;
    effect.object = this;
    rect = ERect{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)};
  }
  static VstIntPtr Dispatch(AEffect* e, VstInt32 op, VstInt32, VstIntPtr, void* ptr, float)
  {
    auto* self = static_cast<FakePlugin*>(e->object);
    switch (op) {
      case effEditGetRect:
        *static_cast<ERect**>(ptr) = &self->rect;
        return 1;
      case effEditOpen:
        self->log->push_back(self->name + " open");
        self->openedWith = ptr;
        return self->openAnswers ? 1 : 0;
      case effEditClose:
        self->log->push_back(self->name + " close");
        return 1;
      default:
        return 0;
    }
  }
};

class QrGuiPluginFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  WsHwnd Make()
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(QrGuiRec(1, "gui_form", 0, 0, 800, 500),
                                                         std::vector<QrGuiRec>{QrGuiRec(10243, "gui_plugin", 24, 128, 384, 80)}));
    form_ = page_.Create(templates_.back()->First());
    return WsGetDlgItem(form_, 10243);
  }
  WsRect Place(WsHwnd h)
  {
    WsRect r, p;
    WsGetWindowRect(h, &r);
    WsGetWindowRect(WsGetAncestorParent(h), &p);
    return r.Offset(-p.left, -p.top);
  }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
  WsHwnd form_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(QrGuiPluginFrameTest, TheFrameTakesTheEditorsSizeCentredOnItsPlace)
{
  const WsHwnd f = Make();
  // Without an editor it is an empty rectangle at the centre of its place.
  EXPECT_EQ(Place(f), (WsRect{24 + 192, 128 + 40, 24 + 192, 128 + 40}));
  FakePlugin a("A", 300, 200, &log_);
  EXPECT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(&a.effect)), 1);
  EXPECT_EQ(Place(f), (WsRect{24 + 42, 128 - 60, 24 + 42 + 300, 128 - 60 + 200}));
  EXPECT_EQ(reinterpret_cast<AEffect*>(WsSendMessage(f, GPM_GETEFFECT, 0, 0)), &a.effect);
  // The editor was made inside the native window that stands for the frame.
  EXPECT_TRUE(a.openedWith);
  EXPECT_EQ(a.openedWith, WsGetNativeHandle(f));
  // The same plug-in again opens nothing.
  EXPECT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(&a.effect)), 1);
  // Another plug-in: the first editor closes before the second opens, and the
  // frame keeps its centre.
  FakePlugin b("B", 100, 40, &log_);
  EXPECT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(&b.effect)), 1);
  EXPECT_EQ(Place(f), (WsRect{216 - 50, 168 - 20, 216 + 50, 168 + 20}));
  // Destroying the form closes the open editor.
  WsDestroyWindow(form_);
  EXPECT_EQ(log_, (std::vector<std::string>{"A open", "A close", "B open", "B close"}));
}

TEST_F(QrGuiPluginFrameTest, APlugInWithoutAnEditorOrARefusedOpenLeavesTheFrameClosed)
{
  const WsHwnd f = Make();
  FakePlugin none("N", 64, 32, &log_, false);
  EXPECT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(&none.effect)), 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Place(f).Width(), 64);  // sized from what effEditGetRect reports
  FakePlugin refuses("R", 50, 50, &log_);
  refuses.openAnswers = false;
  EXPECT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(&refuses.effect)), 0);
  EXPECT_FALSE(static_cast<GuiPluginFrame*>(GuiControlOf(f))->EditorOpen());
  // Set again, the same plug-in answers 1 without opening a second time.
  EXPECT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(&refuses.effect)), 1);
  EXPECT_EQ(log_, std::vector<std::string>{"R open"});
  WsSendMessage(f, GPM_SETEFFECT, 0, 0);
  EXPECT_EQ(log_.size(), 1u);  // nothing was open: nothing to close
}

TEST_F(QrGuiPluginFrameTest, AHostedPlugInsEditorShowsAndTakesClicksInsideTheFrame)
{
  void* lib = dlopen(NIMBRA_SWATCH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib) << dlerror();
  using Entry = AEffect* (*)(audioMasterCallback);
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "VSTPluginMain"));
  ASSERT_TRUE(entry);
  TestHost host;
  AEffect* plugin = entry(host.Callback());
  ASSERT_TRUE(plugin);
  plugin->dispatcher(plugin, effOpen, 0, 0, nullptr, 0.0f);
  const WsHwnd f = Make();
  ASSERT_EQ(WsSendMessage(f, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(plugin)), 1);
  // The idle time a page's idle handler gives the hosted editors.
  plugin->dispatcher(plugin, effEditIdle, 0, 0, nullptr, 0.0f);
  const WsRect place = Place(f);
  EXPECT_EQ(place.Width(), 96);
  EXPECT_EQ(place.Height(), 64);
  // The plug-in's window is a child of the frame's native window.
  const std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(WsGetNativeHandle(f));
  ASSERT_EQ(kids.size(), 1u);
  PlatNativeWindow* editor = kids[0];
  // The editor draws on its own thread, on the real clock of its library:
  // what it shows is waited for (as long as it takes, up to a safety limit).
  auto swatchAt = [&](int x, int y, uint32_t want) {
    uint32_t got = 0;
    for (int tries = 0; tries < 400; ++tries) {
      world_.Advance(16);
      PlatHeadlessSync(editor);
      int w = 0, h = 0;
      const std::vector<uint32_t> shot = PlatHeadlessScreenshot(QrGuiNativeOf(f), &w, &h);
      WsPoint p{x, y};
      WsClientToScreen(f, &p);
      QrGuiNativeOf(f)->ScreenToClient(&p.x, &p.y);
      got = shot[static_cast<size_t>(p.y) * w + p.x] & 0xFFFFFFu;
      if (got == want) break;
      usleep(5000);
    }
    return got;
  };
  EXPECT_EQ(swatchAt(30, 30, 0x2040C0u), 0x2040C0u);
  PlatHeadlessClick(editor, 0, 20, 20);
  EXPECT_EQ(swatchAt(30, 30, 0xE0A020u), 0xE0A020u);
  // Closing the frame closes the editor: its window goes with the frame's.
  const int live = PlatHeadlessLiveWindowCount();
  WsDestroyWindow(form_);
  world_.Pump();
  EXPECT_EQ(PlatHeadlessLiveWindowCount(), live - 2);
  plugin->dispatcher(plugin, effClose, 0, 0, nullptr, 0.0f);
  dlclose(lib);
}

}  // namespace
