#include "EditorFixture.h"

#include <algorithm>

#include "platform/message_box.h"

namespace edtest {

void BeginHeadless()
{
  PlatHeadlessReset();
  PlatClearMessageBoxLog();
  PlatHeadlessUseTestClock(true);
}

void EndHeadless()
{
  PlatHeadlessUseTestClock(false);
  PlatHeadlessReset();
}

std::vector<std::string> Messages()
{
  std::vector<std::string> out;
  for (const PlatMessageBoxRecord& r : PlatMessageBoxLog()) out.push_back(r.text + " | " + r.caption);
  PlatClearMessageBoxLog();
  return out;
}

std::string MessageText()
{
  std::string text;
  for (const std::string& m : Messages()) text += (text.empty() ? "" : "\n") + m;
  return text;
}

int32_t FourCC(const char* id)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}

void ChooseFile(const std::string& path, int filterIndex)
{
  PlatHeadlessFileAnswer a;
  a.kind = PlatHeadlessFileAnswer::kOk;
  a.name = path;
  a.filterIndex = filterIndex;
  PlatHeadlessPushFileAnswer(a);
}

void ListThenCancel(const std::string& folder, int filterIndex)
{
  PlatHeadlessFileAnswer a;
  a.kind = PlatHeadlessFileAnswer::kCancel;
  a.visit = {folder};
  a.filterIndex = filterIndex;
  PlatHeadlessPushFileAnswer(a);
}

std::vector<std::string> Listed()
{
  std::vector<PlatHeadlessFileRecord> log = PlatHeadlessFileLog();
  std::vector<std::string> names;
  if (log.empty() || log.back().listings.empty()) return names;
  for (const PlatFolderEntry& e : log.back().listings.back().entries) names.push_back(e.name);
  return names;
}

HeadlessEditor::~HeadlessEditor()
{
  if (host_) PlatHeadlessDestroyHostWindow(host_);
}

void HeadlessEditor::Attach(AEffect* effect, CVruVstEditor* editor)
{
  plugin_ = effect;
  vstEditor_ = editor;
  host_ = PlatHeadlessCreateHostWindow(width_, height_);
}

void HeadlessEditor::Detach()
{
  Close();
  if (host_) PlatHeadlessDestroyHostWindow(host_);
  host_ = nullptr;
}

void HeadlessEditor::Open()
{
  ASSERT_EQ(plugin_->dispatcher(plugin_, effEditOpen, 0, 0, host_, 0.0f), 1);
  std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(host_);
  ASSERT_FALSE(kids.empty());
  window_ = kids.back();
  Tick();
}

void HeadlessEditor::Close()
{
  if (!window_) return;
  plugin_->dispatcher(plugin_, effEditClose, 0, 0, nullptr, 0.0f);
  window_ = nullptr;
}

void HeadlessEditor::Tick()
{
  PlatHeadlessAdvance(16);
  TickEditor();
}

void HeadlessEditor::Ticks(int n)
{
  for (int i = 0; i < n; ++i) Tick();
}

void HeadlessEditor::Click(int x, int y, unsigned mods)
{
  // Far enough from any earlier press not to make a double click.
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 0, x, y, mods);
  PlatHeadlessRelease(window_, 0, x, y, mods);
}

void HeadlessEditor::RightClick(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 1, x, y, mods);
  PlatHeadlessRelease(window_, 1, x, y, mods);
}

void HeadlessEditor::DoubleClick(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 0, x, y, mods);
  PlatHeadlessRelease(window_, 0, x, y, mods);
  PlatHeadlessPress(window_, 0, x, y, mods);
  PlatHeadlessRelease(window_, 0, x, y, mods);
}

void HeadlessEditor::Press(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 0, x, y, mods);
}

void HeadlessEditor::Release(int x, int y, unsigned mods) { PlatHeadlessRelease(window_, 0, x, y, mods); }

void HeadlessEditor::Move(int x, int y, unsigned mods) { PlatHeadlessMoveMouse(window_, x, y, mods); }

void HeadlessEditor::Drag(int x0, int y0, int x1, int y1, unsigned mods)
{
  Press(x0, y0, mods);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, mods);
  Release(x1, y1, mods);
}

void HeadlessEditor::Type(const std::string& text)
{
  for (unsigned char c : text) PlatHeadlessChar(window_, c);
  PlatHeadlessKey(window_, kPlatKeyReturn);
  PlatHeadlessChar(window_, 13);
}

std::vector<uint32_t> HeadlessEditor::Screenshot()
{
  vstEditor_->UpdateAll(true);
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(host_, &w, &h);
  EXPECT_EQ(w, width_);
  EXPECT_EQ(h, height_);
  return shot;
}

uint32_t HeadlessEditor::PixelAt(int x, int y)
{
  const std::vector<uint32_t> shot = Screenshot();
  return shot.at(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) & 0xFFFFFFu;
}

std::vector<ArtEntry> ReadArtTable(const char* path)
{
  std::vector<ArtEntry> entries;
  std::string error;
  EXPECT_TRUE(ArtReadTable(path, &entries, &error)) << error;
  return entries;
}

bool FramesDiffer(const CVruBmp& bmp, int frameHeight, int a, int b)
{
  const uint32_t* p = bmp.GetPixels();
  const size_t n = static_cast<size_t>(bmp.GetWidth()) * frameHeight;
  for (size_t i = 0; i < n; ++i)
    if (p[a * n + i] != p[b * n + i]) return true;
  return false;
}

void ExpectEntriesInPlaceAtTheirSizes(const std::vector<ArtEntry>& table, int count,
                                      const std::function<int(int)>& idAt)
{
  ASSERT_EQ(table.size(), static_cast<size_t>(count));
  for (int pos = 0; pos < count; ++pos) {
    const ArtEntry& e = table[static_cast<size_t>(pos)];
    EXPECT_EQ(e.id, idAt(pos)) << "position " << pos;
    CVruBmp bmp;
    ASSERT_TRUE(bmp.LoadBitmapResource(static_cast<uint16_t>(e.id))) << e.id;
    EXPECT_EQ(bmp.GetWidth(), e.width) << e.id;
    EXPECT_EQ(bmp.GetHeight(), e.height) << e.id;
    EXPECT_EQ(e.height % e.frames, 0) << e.id;
  }
}

void ExpectStripFramesDiffer(const std::vector<ArtEntry>& table, const StripRule& rule)
{
  for (const ArtEntry& e : table) {
    if (e.frames < 2) continue;
    if (std::find(rule.notStrips.begin(), rule.notStrips.end(), e.kind) != rule.notStrips.end()) continue;
    CVruBmp bmp;
    ASSERT_TRUE(bmp.LoadBitmapResource(static_cast<uint16_t>(e.id))) << e.id;
    const int fh = e.FrameHeight();
    if (e.frames <= rule.pairwiseUpTo) {
      for (int a = 0; a < e.frames; ++a)
        for (int b = a + 1; b < e.frames; ++b) {
          if (rule.mayMatch && rule.mayMatch(e, a, b)) continue;
          EXPECT_TRUE(FramesDiffer(bmp, fh, a, b)) << e.id << " frames " << a << " and " << b;
        }
    } else {
      for (int a = 0; a + 1 < e.frames; ++a) EXPECT_TRUE(FramesDiffer(bmp, fh, a, a + 1)) << e.id << " frame " << a;
    }
  }
}

bool StripDiffers(const KeyPicture& keys, int strip, int rowA, int rowB)
{
  int l = 0, r = 0;
  keys.extent(strip, &l, &r);
  const uint32_t* p = keys.bmp.GetPixels();
  const int w = keys.bmp.GetWidth(), h = keys.rowHeight;
  for (int y = 0; y < h; ++y)
    for (int x = l; x < r; ++x)
      if (p[(rowA * h + y) * w + x] != p[(rowB * h + y) * w + x]) return true;
  return false;
}

void ExpectEveryKeyLightsItsStrips(const KeyPicture& keys, int keyCount,
                                   const std::function<void(int key, int* first, int* second, int* bit)>& keyStrips)
{
  for (int key = 0; key < keyCount; ++key) {
    int first = 0, second = 0, bit = 0;
    keyStrips(key, &first, &second, &bit);
    EXPECT_TRUE(StripDiffers(keys, first, 0, bit)) << "key " << key;
    if (second >= 0) {
      EXPECT_TRUE(StripDiffers(keys, second, 0, bit)) << "key " << key;
    }
  }
}

}  // namespace edtest
