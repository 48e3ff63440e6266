#include "GfEdPageSummary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruContext.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFTemplates.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

// The plain fonts of the bitmap cache (positions 12..19): labels and titles.
constexpr int kFirstLabelFont = 12, kLastLabelFont = 19;
constexpr int kCellW = 6, kCellH = 9;

// A cell's pixels as the key of the glyph that drew them.
std::string CellKey(const uint32_t* pixels, int stride, int width, int height, int x, int y)
{
  std::string key(kCellW * kCellH * 4, '\0');
  for (int j = 0; j < kCellH; ++j)
    for (int i = 0; i < kCellW; ++i) {
      const int px = x + i, py = y + j;
      uint32_t v = (px >= 0 && py >= 0 && px < width && py < height) ? pixels[py * stride + px] : 0xDEADBEEFu;
      // Nothing: the offscreen blend leaves a drawn blank at alpha 1 or 2.
      if ((v >> 24) < 8 && (v & 0xFFFFFFu) == 0) v = 0;
      std::memcpy(&key[static_cast<size_t>((j * kCellW + i) * 4)], &v, 4);
    }
  return key;
}

struct Glyph {
  int font;
  char code;
};

// Every glyph of the label fonts as it looks drawn on nothing.
const std::unordered_map<std::string, Glyph>& GlyphsOf(CGFLayerBase* page)
{
  static std::unordered_map<std::string, Glyph> glyphs;
  static CVruBmp* seen = nullptr;
  CVruBmp* first = page->Bitmap(kFirstLabelFont);
  if (first == seen) return glyphs;
  glyphs.clear();
  seen = first;
  for (int font = kFirstLabelFont; font <= kLastLabelFont; ++font) {
    CVruBmp* bmp = page->Bitmap(font);
    if (!bmp || bmp->GetWidth() != kCellW) continue;
    std::vector<uint32_t> drawn(static_cast<size_t>(kCellW) * kCellH * 128);
    for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = VruBlendPixel(0u, bmp->GetPixels()[i]);
    for (int code = 33; code < 127; ++code)
      glyphs.emplace(CellKey(drawn.data(), kCellW, kCellW, kCellH * 128, 0, code * kCellH),
                     Glyph{font, static_cast<char>(code)});
  }
  return glyphs;
}

const uint32_t* PagePixels(CGFLayerBase* page, int* width, int* height)
{
  CVruOffscreenContext* ctx = page ? page->GetOffscreenContext() : nullptr;
  CVruBmp* bmp = ctx ? ctx->GetBitmap() : nullptr;
  if (!bmp) return nullptr;
  *width = bmp->GetWidth();
  *height = bmp->GetHeight();
  return bmp->GetPixels();
}

bool Blank(const std::string& key)
{
  for (char c : key)
    if (c != '\0') return false;
  return true;
}

// One cell: ' ' empty, the glyph's code (and its font), or 0 for anything else.
char ReadCell(CGFLayerBase* page, const uint32_t* px, int w, int h, int x, int y, int* font)
{
  const std::string key = CellKey(px, w, w, h, x, y);
  if (Blank(key)) return ' ';
  const auto& glyphs = GlyphsOf(page);
  auto it = glyphs.find(key);
  if (it == glyphs.end()) return 0;
  *font = it->second.font;
  return it->second.code;
}

std::string FourCC(int32_t id)
{
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFFu);
    if (c < 32 || c > 126) return std::to_string(id);
    s += c;
  }
  return s;
}

// The labels on the character grid: every run of glyphs of one font at
// x = 6 c + 4 and y = 12 r + 29 + offset (the offsets the pages use), with
// up to two blanks inside a run.
void GridLabels(CGFLayerBase* page, std::vector<std::string>* lines)
{
  int w = 0, h = 0;
  const uint32_t* px = PagePixels(page, &w, &h);
  if (!px) return;
  const int offsets[] = {0, -1, -6, -9};
  for (int row = -2; 12 * row + 29 + kCellH <= h + 9; ++row)
    for (int offset : offsets) {
      const int y = 12 * row + 29 + offset;
      if (y < 0 || y + kCellH > h) continue;
      std::string run;
      int runFont = -1, runStart = 0, blanks = 0;
      auto flush = [&]() {
        while (!run.empty() && run.back() == ' ') run.pop_back();
        if (!run.empty()) {
          char line[200];
          std::snprintf(line, sizeof line, "lcd r%d%+d c%d f%d \"%s\"", row, offset, runStart, runFont, run.c_str());
          lines->push_back(line);
        }
        run.clear();
        runFont = -1;
        blanks = 0;
      };
      for (int col = 0; 6 * col + 4 + kCellW <= w; ++col) {
        int font = -1;
        const char c = ReadCell(page, px, w, h, 6 * col + 4, y, &font);
        if (c == ' ') {
          if (!run.empty() && ++blanks <= 2)
            run += ' ';
          else if (!run.empty())
            flush();
          continue;
        }
        if (c == 0 || (runFont >= 0 && font != runFont)) flush();
        if (c == 0) continue;
        if (run.empty()) {
          runStart = col;
          runFont = font;
        }
        blanks = 0;
        run += c;
      }
      flush();
    }
}

}  // namespace

std::string GfEdReadText(CGFLayerBase* page, int x, int y, int length, int font)
{
  int w = 0, h = 0;
  const uint32_t* px = PagePixels(page, &w, &h);
  std::string out;
  for (int i = 0; i < length; ++i) {
    int f = -1;
    const char c = px ? ReadCell(page, px, w, h, x + 6 * i, y, &f) : 0;
    out += c == ' ' ? ' ' : (c == 0 || f != font) ? '?' : c;
  }
  return out;
}

std::string GfEdReadLcd(CGFLayerBase* page, int row, int column, int length, int font, int yOffset)
{
  return GfEdReadText(page, 6 * column + 4, 12 * row + 29 + yOffset, length, font);
}

void GfEdWriteScreen(const std::string& name, const std::vector<uint32_t>& shot)
{
  screentest::WriteScreen(kGfEdScreens, name, shot, kGfEdWindowArea.width, kGfEdWindowArea.height);
}

void GfEdSummaries::Add(const std::string& screen, CGFLayerBase* page, const std::vector<uint32_t>& shot,
                        const GfEdArea& area)
{
  std::vector<std::string> lines;
  if (page) {
    for (int i = 0; i < page->GetCtrlCount(); ++i) {
      CVruCtrl* c = page->GetCtrl(i);
      if (!c || !c->IsShown()) continue;
      const VruRect& r = c->GetRect();
      std::ostringstream line;
      line << "ctrl " << FourCC(c->GetId1()) << "." << c->GetId2() << " " << r.left << "," << r.top << " "
           << (r.right - r.left) << "x" << (r.bottom - r.top) << " v=" << c->GetValue();
      if (auto* t = dynamic_cast<CVruCtrlCharEditText*>(c))
        line << " \"" << t->GetDisplayText() << "\"";
      else if (auto* s = dynamic_cast<CVruCtrlCharStaticText*>(c))
        line << " \"" << s->GetDisplayText() << "\"";
      lines.push_back(line.str());
    }
    if (page->GetLayerWidth() == kGFLowerWidth) GridLabels(page, &lines);
  }
  char hash[64];
  std::snprintf(hash, sizeof hash, "pixels %d,%d %dx%d %016llx", area.x, area.y, area.width, area.height,
                static_cast<unsigned long long>(screentest::HashArea(shot, kGfEdWindowArea.width, area)));
  lines.push_back(hash);
  for (const std::string& line : lines) lines_.Add(screen, line);
}

void GfEdSummaries::Note(const std::string& screen, const std::string& line)
{
  lines_.Add(screen, "note " + line);
}

void GfEdSummaries::Check(const std::string& file) const
{
  lines_.Check(file,
               "# What each screen of the editor shows: its controls (id.index x,y wxh value \"text\"), the labels\n"
               "# on the display's character grid (row+offset, column, font) and a hash of its pixels.\n"
               "# Recorded with GF_UPDATE_GOLDEN=1 after a deliberate change; write the screens as PNG files\n"
               "# with GF_SCREENS_DIR to look at them.\n");
}

// ---------------------------------------------------------------------------

namespace {

const char* const kWordsA[] = {"Glass", "Warm", "Deep", "Soft", "Bright", "Dark", "Airy", "Wide", "Cold", "Slow"};
const char* const kWordsB[] = {"Pad", "Lead", "Bells", "Strings", "Bass", "Choir", "Keys", "Pluck", "Sweep", "Brass",
                               "Organ"};

void Name(char* out, size_t size, int bank, int n, int salt)
{
  std::snprintf(out, size, "%s %s %d", kWordsA[(n + salt) % 10], kWordsB[(n * 3 + bank + salt) % 11], n);
}

}  // namespace

void GfEdLoadSceneBanks(CGFCore* core, AEffect* effect)
{
  std::vector<uint8_t> chunk;
  {
    CGFCore::Guard guard(*core);
    const uint8_t* data = nullptr;
    const uint32_t size = core->GetSynth()->getBankChunk(&data);
    ASSERT_EQ(size, kGFChunkFullSize);
    chunk.assign(data, data + size);
  }
  for (int b = 0; b < kGFUserBankCount; ++b) {
    GFPerformanceBank perfs;
    for (int n = 0; n < kGFPerfsPerBank; ++n) {
      GFPerformance& p = perfs.perf[n];
      p = GFInitPerformance();
      char name[32];
      Name(name, sizeof name, b, n, 0);
      std::memset(p.name, 0, sizeof p.name);
      std::memcpy(p.name, name, std::min(std::strlen(name), sizeof p.name - 1));
      GFSetPartBank(p.parts[0], b);
      p.parts[0].patchNum = static_cast<int8_t>(n % kGFPatchesPerBank);
    }
    GFPatchBank patches;
    for (int n = 0; n < kGFPatchesPerBank; ++n) {
      char name[32];
      Name(name, sizeof name, b, n, 4);
      patches.patch[n] = GFBlankPatch(10, kGFFirstRomWave + (n * 37 + b * 11) % kGFRomWaveCount, name);
      GFFinishPatch(patches.patch[n]);
    }
    GFWaveSeqBank seqs;
    GFClearWaveSeqBank(seqs);
    for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
      char name[32];  // room for any int, so the compiler sees no truncation
      std::snprintf(name, sizeof name, "Seq %d%02d ", b + 1, n);
      std::memcpy(seqs.names[n], name, kGFWaveSeqNameSize);
    }
    std::memcpy(&chunk[kGFChunkPerfOffset + b * sizeof(GFPerformanceBank)], &perfs, sizeof perfs);
    std::memcpy(&chunk[kGFChunkPatchOffset + b * sizeof(GFPatchBank)], &patches, sizeof patches);
    std::memcpy(&chunk[kGFChunkWaveSeqOffset + b * sizeof(GFWaveSeqBank)], &seqs, sizeof seqs);
  }
  ASSERT_EQ(effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f), 1);
}
