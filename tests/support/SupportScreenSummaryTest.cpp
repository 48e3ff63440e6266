// The recorded screen summaries every product's screen tests stand on: the
// hash the golden files hold, tiles that cover their area exactly, a check
// that names what changed, recording that writes what the check reads, and
// the screens written as PNG files only when asked.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ScreenSummary.h"

namespace {

constexpr screentest::Product kProduct = {"NIMBRA_SUMMARY_TEST_UPDATE", "NIMBRA_SUMMARY_TEST_SCREENS", "test-"};
constexpr const char* kHeader = "# A header line.\n# Another.\n";

// What a call reported: failures (fatal or not) and skips, by their text.
struct Reported {
  std::vector<std::string> failures, skips;
};
Reported Report(const std::function<void()>& call)
{
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    call();
  }
  Reported r;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& p = results.GetTestPartResult(i);
    (p.skipped() ? r.skips : r.failures).push_back(p.message());
  }
  return r;
}

std::string Scratch(const std::string& name)
{
  return ::testing::TempDir() + "screen-summary-" + std::to_string(getpid()) + "-" + name;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shot of 16 x 12 pixels, each of its own colour.
std::vector<uint32_t> Shot()
{
  std::vector<uint32_t> shot(16 * 12);
  for (size_t i = 0; i < shot.size(); ++i) shot[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  return shot;
}

// Sets a variable for the scope of a test.
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~Variable() { unsetenv(name_); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
};

}  // namespace

// The golden files of every product hold this hash: a different one would
// fail every recorded screen at once.
TEST(SupportScreenSummary, HashesTheColourBytesOfAnAreaAsTheGoldenFilesHoldThem)
{
  const std::vector<uint32_t> two = {0x00112233u, 0xFF445566u};
  EXPECT_EQ(screentest::HashArea(two, 2, {0, 0, 2, 1}), 0xa6767278fca930c0ull);
  EXPECT_EQ(screentest::HashArea(two, 2, {0, 0, 0, 1}), screentest::kHashStart);  // nothing
  // Alpha is no colour.
  EXPECT_EQ(screentest::HashArea({0x00112233u, 0x00445566u}, 2, {0, 0, 2, 1}), 0xa6767278fca930c0ull);

  const std::vector<uint32_t> shot = Shot();
  for (const screentest::Area& outside : {screentest::Area{10, 0, 7, 1}, screentest::Area{0, 11, 1, 2},
                                          screentest::Area{-1, 0, 2, 2}, screentest::Area{0, -1, 2, 2}}) {
    uint64_t hash = 1;
    const Reported r = Report([&] { hash = screentest::HashArea(shot, 16, outside); });
    EXPECT_EQ(hash, 0u);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("lies outside the 16x12 screenshot"), std::string::npos) << r.failures[0];
  }
}

// Tiles cover their area once: a pixel changed anywhere inside changes one
// tile, outside none, whatever the division leaves over.
TEST(SupportScreenSummary, EveryPixelOfAnAreaBelongsToExactlyOneTile)
{
  const std::vector<uint32_t> shot = Shot();
  const screentest::Area area = {1, 2, 14, 9};  // 14 / 4 and 9 / 2 leave remainders
  auto tiles = [&](const std::vector<uint32_t>& s) {
    screentest::HashSummaries h(kProduct);
    h.Tiles("screen", s, 16, area, 4, 2);
    return h.Text("");
  };
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      out.push_back(text.substr(at, end - at));
    return out;
  };
  const std::vector<std::string> before = lines(tiles(shot));
  ASSERT_EQ(before.size(), 8u);
  EXPECT_EQ(before[0].substr(0, 12), "screen.r0c0 ");
  EXPECT_EQ(before[7].substr(0, 12), "screen.r1c3 ");
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      std::vector<uint32_t> changed = shot;
      changed[static_cast<size_t>(y) * 16 + x] ^= 0x000100u;
      const std::vector<std::string> after = lines(tiles(changed));
      ASSERT_EQ(after.size(), before.size());
      int differing = 0;
      for (size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
      const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      EXPECT_EQ(differing, inside ? 1 : 0) << "pixel " << x << "," << y;
    }
  // What the pixels do not show goes into every tile.
  screentest::HashSummaries mixed(kProduct);
  mixed.Tiles("screen", shot, 16, area, 4, 2, 452);
  const std::vector<std::string> withMix = lines(mixed.Text(""));
  for (size_t i = 0; i < withMix.size(); ++i) EXPECT_NE(withMix[i], before[i]);
}

// A recorded file checks clean against the summaries it came from; each
// kind of difference fails and names its key.
TEST(SupportScreenSummary, TheHashCheckNamesEveryKeyThatDiffers)
{
  const std::vector<uint32_t> shot = Shot();
  auto summaries = [&](bool changeLogo, bool withList, bool withAbout) {
    screentest::HashSummaries h(kProduct);
    std::vector<uint32_t> s = shot;
    if (changeLogo) s[0] ^= 1u;
    h.Region("main", "logo", s, 16, {0, 0, 4, 4});
    h.Region("main", "keys", s, 16, {0, 8, 16, 4});
    if (withList) h.Region("list", "box", s, 16, {4, 0, 8, 8});
    if (withAbout) h.Region("about", "all", s, 16, {0, 0, 16, 12});
    return h;
  };
  const std::string file = Scratch("hashes.txt");
  Write(file, summaries(false, true, false).Text(kHeader));
  struct Case {
    const char* what;
    bool changeLogo, withList, withAbout;
    std::vector<std::string> failures;
  } cases[] = {
      {"the same", false, true, false, {}},
      {"a changed region", true, true, false,
       {"main.logo looks different (write the screens with NIMBRA_SUMMARY_TEST_SCREENS to see)"}},
      {"a region drawn, not recorded", false, true, true, {"about.all is not recorded"}},
      {"a region recorded, not drawn", false, false, false, {"list.box is recorded but was not drawn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reported r = Report([&] { summaries(c.changeLogo, c.withList, c.withAbout).Check(file, kHeader); });
    ASSERT_EQ(r.failures.size(), c.failures.size());
    for (size_t i = 0; i < c.failures.size(); ++i)
      EXPECT_NE(r.failures[i].find(c.failures[i]), std::string::npos) << r.failures[i];
    EXPECT_TRUE(r.skips.empty());
  }
  // No file, or one of comments only: nothing to compare is a failure, not a pass.
  for (const std::string& text : {std::string(), std::string(kHeader)}) {
    Write(file, text);
    const Reported r = Report([&] { summaries(false, true, false).Check(file, kHeader); });
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("record them with NIMBRA_SUMMARY_TEST_UPDATE=1"), std::string::npos);
  }
  std::remove(file.c_str());
}

TEST(SupportScreenSummary, TheLineCheckShowsWhatWasRecordedAndWhatIsShown)
{
  auto summaries = [](const std::vector<std::string>& select, bool withAbout) {
    screentest::LineSummaries s(kProduct);
    for (const std::string& line : select) s.Add("select", line);
    s.Add("global", "ctrl a");
    if (withAbout) s.Add("about", "pixels 1");
    return s;
  };
  const std::string file = Scratch("lines.txt");
  Write(file, summaries({"ctrl x 1,2", "lcd r0 \"BANK\""}, false).Text(kHeader));
  EXPECT_EQ(Read(file), std::string(kHeader) + "[select]\nctrl x 1,2\nlcd r0 \"BANK\"\n[global]\nctrl a\n");
  struct Case {
    const char* what;
    std::vector<std::string> select;
    bool withAbout;
    std::vector<std::string> failures;
  } cases[] = {
      {"the same", {"ctrl x 1,2", "lcd r0 \"BANK\""}, false, {}},
      {"a changed line", {"ctrl x 1,3", "lcd r0 \"BANK\""}, false,
       {"screen select differs from its summary (- recorded, + shown):\n  - ctrl x 1,2\n  + ctrl x 1,3"}},
      {"the lines reordered", {"lcd r0 \"BANK\"", "ctrl x 1,2"}, false, {"(the same lines in another order)"}},
      {"a screen shown, not recorded", {"ctrl x 1,2", "lcd r0 \"BANK\""}, true, {"screen about is not recorded"}},
      {"a screen recorded, not shown", {}, false, {"screen select is recorded in " + file + " but was not shown"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reported r = Report([&] { summaries(c.select, c.withAbout).Check(file, kHeader); });
    ASSERT_EQ(r.failures.size(), c.failures.size());
    for (size_t i = 0; i < c.failures.size(); ++i)
      EXPECT_NE(r.failures[i].find(c.failures[i]), std::string::npos) << r.failures[i];
  }
  std::remove(file.c_str());
}

// With the product's update variable at 1 the check writes the file it
// reads and skips; any other value only checks.
TEST(SupportScreenSummary, RecordingWritesTheFileTheCheckReadsAndSkips)
{
  const std::string file = Scratch("recorded.txt");
  screentest::HashSummaries hashes(kProduct);
  hashes.Region("main", "logo", Shot(), 16, {0, 0, 4, 4});
  screentest::LineSummaries lines(kProduct);
  lines.Add("main", "ctrl a");
  for (const std::function<void()>& check : std::vector<std::function<void()>>{
           [&] { hashes.Check(file, kHeader); }, [&] { lines.Check(file, kHeader); }}) {
    Write(file, "stale 0000000000000000\n");
    {
      Variable update(kProduct.updateVariable, "0");
      EXPECT_FALSE(Report(check).failures.empty());
      EXPECT_EQ(Read(file), "stale 0000000000000000\n");
    }
    {
      Variable update(kProduct.updateVariable, "1");
      const Reported r = Report(check);
      EXPECT_TRUE(r.failures.empty());
      ASSERT_EQ(r.skips.size(), 1u);
      EXPECT_NE(r.skips[0].find("recorded " + file), std::string::npos);
    }
    const Reported again = Report(check);
    EXPECT_TRUE(again.failures.empty()) << again.failures.front();
    EXPECT_TRUE(again.skips.empty());
  }
  EXPECT_EQ(Read(file), std::string(kHeader) + "[main]\nctrl a\n");
  // A file that cannot be written is no recording.
  Variable update(kProduct.updateVariable, "1");
  const Reported r = Report([&] { hashes.Check(Scratch("no-such-folder") + "/x.txt", kHeader); });
  EXPECT_EQ(r.failures.size(), 1u);
  EXPECT_TRUE(r.skips.empty());
  std::remove(file.c_str());
}

TEST(SupportScreenSummary, ScreensAreWrittenOnlyWhereTheProductAsks)
{
  const std::vector<uint32_t> shot = Shot();
  const std::string dir = Scratch("screens");
  const std::string png = dir + "/test-main.png";
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  EXPECT_TRUE(Report([&] { screentest::WriteScreen(kProduct, "main", shot, 16, 12); }).failures.empty());
  EXPECT_TRUE(Read(png).empty());
  {
    Variable screens(kProduct.screensVariable, dir.c_str());
    EXPECT_TRUE(Report([&] { screentest::WriteScreen(kProduct, "main", shot, 16, 12); }).failures.empty());
    EXPECT_EQ(Read(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  {
    // A folder that is not there: the user asked for pictures and gets none.
    Variable screens(kProduct.screensVariable, (dir + "/missing").c_str());
    EXPECT_EQ(Report([&] { screentest::WriteScreen(kProduct, "main", shot, 16, 12); }).failures.size(), 1u);
  }
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}
