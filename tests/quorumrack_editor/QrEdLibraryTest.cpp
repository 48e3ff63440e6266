// The rack's library as a host loads it: through its exported entry, with
// its editor reached only through the dispatcher, on the headless backend.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/vst2/vst2.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

// How much of a screenshot's area shows other than its first pixel's colour.
double Varied(const std::vector<uint32_t>& shot)
{
  if (shot.empty()) return 0.0;
  size_t differ = 0;
  for (uint32_t p : shot) differ += (p & 0xFFFFFFu) != (shot[0] & 0xFFFFFFu);
  return static_cast<double>(differ) / static_cast<double>(shot.size());
}

std::vector<uint32_t> Shot(PlatWindowHandle host, AEffect* e, PlatNativeWindow* editor)
{
  for (int i = 0; i < 20; ++i) {
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    PlatHeadlessAdvance(20);
    PlatHeadlessSync(editor);
  }
  PlatHeadlessExpose(editor, nullptr);
  PlatHeadlessSync(editor);
  int w = 0, h = 0;
  return PlatHeadlessScreenshot(host, &w, &h);
}

TEST(QrEdLibrary, TheLibraryOffersItsEditorAndOpensItThroughTheDispatcher)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  const std::string rack = folder.File("Quorumrack.so");
  std::filesystem::copy_file(QrBuiltLibrary("plugins/Quorumrack.so"), rack);
  void* lib = dlopen(rack.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib) << dlerror();
  using Entry = AEffect* (*)(audioMasterCallback);
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "VSTPluginMain"));
  ASSERT_TRUE(entry);
  QrOuterHost host;
  AEffect* e = entry(host.Callback());
  ASSERT_TRUE(e);
  EXPECT_NE(e->flags & effFlagsHasEditor, 0);
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);

  ERect* rect = nullptr;
  ASSERT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f), 1);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->right - rect->left, 800);
  EXPECT_EQ(rect->bottom - rect->top, 560);

  PlatHeadlessUseTestClock(true);
  PlatWindowHandle window = PlatHeadlessCreateHostWindow(800, 560);
  // A window that is none is refused.
  EXPECT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 0);
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, window, 0.0f), 1);
  const std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(window);
  ASSERT_EQ(kids.size(), 1u);
  PlatNativeWindow* editor = kids[0];
  const std::vector<uint32_t> performance = Shot(window, e, editor);
  ASSERT_EQ(performance.size(), 800u * 560u);
  // The pages are drawn: most of the window is not one flat colour.
  EXPECT_GT(Varied(performance), 0.5);

  // The controller-map dialog opens as a window of its own, made where the
  // host sees it: a screenshot with the pop-ups shows it over the editor,
  // the editor's own window does not. The host closing the editor under it
  // ends it with the editor, and the editor opens again.
  {
    const int windows = PlatHeadlessLiveWindowCount();
    PlatHeadlessMenuAnswer answer;
    answer.kind = PlatHeadlessMenuAnswer::kCommand;
    answer.command = 41028;  // the controller section's "edit the map" item
    PlatHeadlessPushMenuAnswer(answer);
    PlatHeadlessAdvance(600);
    PlatHeadlessClick(editor, 0, 107, 256);
    const std::vector<uint32_t> plain = Shot(window, e, editor);
    EXPECT_EQ(PlatHeadlessLiveWindowCount(), windows + 1);
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = PlatHeadlessScreenshotWithPopups(window, &w, &h);
    ASSERT_EQ(shown.size(), plain.size());
    size_t covered = 0;
    for (size_t i = 0; i < shown.size(); ++i) covered += shown[i] != plain[i];
    EXPECT_GT(covered, shown.size() / 10);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(PlatHeadlessLiveWindowCount(), windows - 1);  // the editor's window and the dialog's
    const std::vector<uint32_t> closed = PlatHeadlessScreenshotWithPopups(window, &w, &h);
    EXPECT_EQ(std::count(closed.begin(), closed.end(), closed[0]), static_cast<std::ptrdiff_t>(closed.size()));
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, window, 0.0f), 1);
    ASSERT_EQ(PlatHeadlessChildren(window).size(), 1u);
    editor = PlatHeadlessChildren(window)[0];
    EXPECT_GT(Varied(Shot(window, e, editor)), 0.5);
  }

  // The header's mode buttons (the second: Synth1's Instrument page) work
  // through the host's window.
  PlatHeadlessAdvance(600);
  PlatHeadlessClick(editor, 0, 175, 10);
  const std::vector<uint32_t> instrument = Shot(window, e, editor);
  ASSERT_EQ(instrument.size(), performance.size());
  size_t changed = 0;
  for (size_t i = 0; i < instrument.size(); ++i) changed += instrument[i] != performance[i];
  EXPECT_GT(changed, instrument.size() / 4);
  ASSERT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f), 1);
  EXPECT_EQ(rect->right - rect->left, 800);

  // Closed, the editor's window has gone from the host's; it opens again.
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
  EXPECT_TRUE(PlatHeadlessChildren(window).empty());
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, window, 0.0f), 1);
  EXPECT_EQ(PlatHeadlessChildren(window).size(), 1u);
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
  EXPECT_TRUE(PlatHeadlessChildren(window).empty());

  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  PlatHeadlessDestroyHostWindow(window);
  PlatHeadlessUseTestClock(false);
  // Unloaded as a host unloads it: what the library made once for itself
  // goes with it (the leak checker of a sanitizer build sees anything left).
  EXPECT_EQ(dlclose(lib), 0);
}

}  // namespace
