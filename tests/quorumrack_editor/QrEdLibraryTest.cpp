// The rack's library as a host loads it: through its exported entry, with
// its editor reached only through the dispatcher, on the headless backend.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>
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


// The rack's library loaded into a folder of its own, and its instances as
// a host runs them: each editor open in a host window of its own.
class RackSession {
 public:
  explicit RackSession(const QrTestFolder& folder) : rack_(folder.File("Quorumrack.so"))
  {
    if (!std::filesystem::exists(rack_)) std::filesystem::copy_file(QrBuiltLibrary("plugins/Quorumrack.so"), rack_);
    PlatHeadlessUseTestClock(true);
  }
  ~RackSession()
  {
    for (PlatWindowHandle w : windows_) PlatHeadlessDestroyHostWindow(w);
    PlatHeadlessUseTestClock(false);
  }
  RackSession(const RackSession&) = delete;
  RackSession& operator=(const RackSession&) = delete;

  bool Load()
  {
    lib_ = dlopen(rack_.c_str(), RTLD_NOW | RTLD_LOCAL);
    return lib_ != nullptr;
  }
  bool Unload()
  {
    void* lib = std::exchange(lib_, nullptr);
    return lib && dlclose(lib) == 0;
  }

  // A new instance with its editor open; null when either fails.
  AEffect* OpenWithEditor()
  {
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(lib_, "VSTPluginMain"));
    AEffect* e = entry ? entry(host_.Callback()) : nullptr;
    if (!e) return nullptr;
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    windows_.push_back(PlatHeadlessCreateHostWindow(800, 560));
    if (e->dispatcher(e, effEditOpen, 0, 0, windows_.back(), 0.0f) != 1) return nullptr;
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    return e;
  }

  // Clicks the controller section's logo with "edit the map" answered: the
  // controller-map dialog runs on the editor's thread until it is closed.
  static void OpenMappingDialog(AEffect* e, PlatWindowHandle window)
  {
    const std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(window);
    ASSERT_EQ(kids.size(), 1u);
    PlatNativeWindow* editor = kids[0];
    PlatHeadlessMenuAnswer answer;
    answer.kind = PlatHeadlessMenuAnswer::kCommand;
    answer.command = 41028;
    PlatHeadlessPushMenuAnswer(answer);
    PlatHeadlessAdvance(600);
    PlatHeadlessClick(editor, 0, 107, 256);
    for (int i = 0; i < 5; ++i) {
      e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
      PlatHeadlessSync(editor);
    }
  }

  PlatWindowHandle LastWindow() const { return windows_.back(); }

  // As a host ends an instance: the editor first, then the effect.
  static void Close(AEffect* e)
  {
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }

 private:
  std::string rack_;
  void* lib_ = nullptr;
  QrOuterHost host_;
  std::vector<PlatWindowHandle> windows_;
};

// How a host's session with the rack's instances ends.
struct EndCase {
  const char* what;
  int instances;      // each with its editor open, closed in the order they were made
  bool mappingShown;  // the first one's controller-map dialog still up when it closes
};

const EndCase kEndCases[] = {
    // The editor that bound the windows' thread closes while another
    // editor's windows are still there; the last instance to go takes the
    // process's loop with it.
    {"two racks, closed in order", 2, false},
    // The dialog's button is still inside its click on the editor's thread
    // when the editor goes, and keeps the controls' shared objects (and their
    // window) a moment longer.
    {"the map dialog up at close", 1, true},
};

void RunSession(RackSession& session, const EndCase& c)
{
  std::vector<AEffect*> racks;
  PlatWindowHandle first = nullptr;
  for (int i = 0; i < c.instances; ++i) {
    AEffect* e = session.OpenWithEditor();
    ASSERT_TRUE(e) << c.what;
    racks.push_back(e);
    if (!first) first = session.LastWindow();
  }
  if (c.mappingShown) RackSession::OpenMappingDialog(racks[0], first);
  for (AEffect* e : racks) RackSession::Close(e);
}

// The library goes as a host unloads it, after its instances, in every way
// a session ends; the library's statics (its window system among them) must
// not reach the loop its instances used. Under the address sanitizer a window
// left on a freed loop shows at the first unload; the rounds load the library
// afresh each time.
TEST(QrEdLibrary, UnloadedAfterItsInstancesTheLibraryLeavesNoWindowOnAFreedLoop)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  RackSession session(folder);
  for (const EndCase& c : kEndCases)
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(session.Load()) << dlerror();
      RunSession(session, c);
      EXPECT_TRUE(session.Unload()) << c.what << ": " << dlerror();
      EXPECT_FALSE(folder.IsLoaded("Quorumrack.so")) << c.what;
    }
}

// The same sessions in a process that ends with the library still loaded:
// the statics go at exit instead, and the process ends cleanly.
TEST(QrEdLibrary, AProcessEndingWithTheLibraryLoadedEndsCleanly)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const EndCase& c : kEndCases) {
    EXPECT_EXIT(
        {
          QrTestFolder folder({.realSynths = true, .realEffects = true});
          {
            RackSession session(folder);
            if (!session.Load()) std::_Exit(3);
            RunSession(session, c);
            if (::testing::Test::HasFailure()) std::_Exit(2);
          }
          // The folder goes now (exit runs no destructor of this scope); the
          // loaded copy stays mapped.
          std::filesystem::remove_all(folder.Path());
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
}

}  // namespace
