#include "tools/artgen/ArtPalette.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct Colour {
  uint32_t rgb = 0;
  uint32_t count = 0;
  int C(int axis) const { return static_cast<int>((rgb >> (16 - 8 * axis)) & 0xFF); }
};

struct Box {
  size_t begin = 0, end = 0;  // a range of the colour list
  uint64_t weight = 0;
  int lo[3] = {255, 255, 255};
  int hi[3] = {0, 0, 0};
  int Longest() const
  {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    return axis;
  }
  int Range() const { return hi[Longest()] - lo[Longest()]; }
};

void Measure(Box& b, const std::vector<Colour>& colours)
{
  b.weight = 0;
  for (int a = 0; a < 3; ++a) {
    b.lo[a] = 255;
    b.hi[a] = 0;
  }
  for (size_t i = b.begin; i < b.end; ++i) {
    b.weight += colours[i].count;
    for (int a = 0; a < 3; ++a) {
      b.lo[a] = std::min(b.lo[a], colours[i].C(a));
      b.hi[a] = std::max(b.hi[a], colours[i].C(a));
    }
  }
}

// Median cut over the distinct colours, weighted by how often they occur.
std::vector<uint32_t> MedianCut(std::vector<Colour> colours, size_t wanted)
{
  std::vector<Box> boxes(1);
  boxes[0].end = colours.size();
  Measure(boxes[0], colours);
  while (boxes.size() < wanted) {
    // The box whose longest side, scaled by its weight, is largest.
    size_t pick = boxes.size();
    double best = 0.0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      const double score = static_cast<double>(boxes[i].Range()) * static_cast<double>(boxes[i].weight);
      if (score > best) {
        best = score;
        pick = i;
      }
    }
    if (pick == boxes.size()) break;
    Box b = boxes[pick];
    const int axis = b.Longest();
    std::sort(colours.begin() + static_cast<long>(b.begin), colours.begin() + static_cast<long>(b.end),
              [axis](const Colour& x, const Colour& y) { return x.C(axis) < y.C(axis); });
    uint64_t half = b.weight / 2, seen = 0;
    size_t cut = b.begin + 1;
    for (size_t i = b.begin; i < b.end - 1; ++i) {
      seen += colours[i].count;
      cut = i + 1;
      if (seen >= half) break;
    }
    Box left = b, right = b;
    left.end = cut;
    right.begin = cut;
    Measure(left, colours);
    Measure(right, colours);
    boxes[pick] = left;
    boxes.push_back(right);
  }
  std::vector<uint32_t> palette;
  for (const Box& b : boxes) {
    double s[3] = {0, 0, 0};
    double w = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      for (int a = 0; a < 3; ++a) s[a] += static_cast<double>(colours[i].C(a)) * colours[i].count;
      w += colours[i].count;
    }
    if (w <= 0) continue;
    uint32_t rgb = 0;
    for (int a = 0; a < 3; ++a) rgb |= static_cast<uint32_t>(std::clamp(static_cast<int>(s[a] / w + 0.5), 0, 255)) << (16 - 8 * a);
    palette.push_back(rgb);
  }
  return palette;
}

int Nearest(const std::vector<uint32_t>& palette, int r, int g, int b)
{
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = static_cast<int>((palette[i] >> 16) & 0xFF) - r;
    const int dg = static_cast<int>((palette[i] >> 8) & 0xFF) - g;
    const int db = static_cast<int>(palette[i] & 0xFF) - b;
    const long d = 3L * dr * dr + 4L * dg * dg + 2L * db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The distinct colours of opaque pixels (alpha is dropped: these pictures
// are opaque).
std::unordered_map<uint32_t, uint32_t> Histogram(const std::vector<uint32_t>& px)
{
  std::unordered_map<uint32_t, uint32_t> counts;
  for (uint32_t p : px) ++counts[p & 0xFFFFFFu];
  return counts;
}

void PutLe32(unsigned char* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

void ArtReduceTo256Colours(ArtCanvas& canvas)
{
  std::vector<uint32_t> px = canvas.Pixels();
  const auto counts = Histogram(px);
  if (counts.size() <= 256) {
    // Only made opaque.
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) {
        const uint32_t p = px[static_cast<size_t>(y) * canvas.Width() + x];
        if ((p >> 24) != 0xFF) canvas.SetPixel(x, y, 0xFF000000u | (p & 0xFFFFFFu));
      }
    return;
  }
  std::vector<Colour> colours;
  colours.reserve(counts.size());
  for (const auto& [rgb, n] : counts) colours.push_back(Colour{rgb, n});
  std::sort(colours.begin(), colours.end(), [](const Colour& a, const Colour& b) { return a.rgb < b.rgb; });
  const std::vector<uint32_t> palette = MedianCut(colours, 256);
  // Error diffusion, row by row.
  const int w = canvas.Width(), h = canvas.Height();
  std::vector<std::array<float, 3>> err(static_cast<size_t>(w + 2) * 2, {0, 0, 0});
  std::vector<uint32_t> out(px.size());
  for (int y = 0; y < h; ++y) {
    auto* cur = &err[static_cast<size_t>(y % 2) * (w + 2)];
    auto* next = &err[static_cast<size_t>((y + 1) % 2) * (w + 2)];
    for (int x = 0; x < w + 2; ++x) next[x] = {0, 0, 0};
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      float c[3] = {static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
                    static_cast<float>(p & 0xFF)};
      int v[3];
      for (int a = 0; a < 3; ++a) v[a] = std::clamp(static_cast<int>(c[a] + cur[x + 1][a] + 0.5f), 0, 255);
      const uint32_t q = palette[static_cast<size_t>(Nearest(palette, v[0], v[1], v[2]))];
      const int qc[3] = {static_cast<int>((q >> 16) & 0xFF), static_cast<int>((q >> 8) & 0xFF),
                         static_cast<int>(q & 0xFF)};
      for (int a = 0; a < 3; ++a) {
        const float e = static_cast<float>(v[a] - qc[a]);
        cur[x + 2][a] += e * 7.0f / 16.0f;
        next[x][a] += e * 3.0f / 16.0f;
        next[x + 1][a] += e * 5.0f / 16.0f;
        next[x + 2][a] += e * 1.0f / 16.0f;
      }
      out[static_cast<size_t>(y) * w + x] = 0xFF000000u | q;
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) canvas.SetPixel(x, y, out[static_cast<size_t>(y) * w + x]);
}

bool ArtWriteDib8(const ArtCanvas& source, const std::string& path)
{
  std::vector<uint32_t> px = source.Pixels();
  auto counts = Histogram(px);
  if (counts.size() > 256) {
    ArtCanvas copy(source.Width(), source.Height());
    copy.Paint(source, 0, 0);
    ArtReduceTo256Colours(copy);
    px = copy.Pixels();
    counts = Histogram(px);
  }
  std::vector<uint32_t> palette;
  for (const auto& entry : counts) palette.push_back(entry.first);
  std::sort(palette.begin(), palette.end());
  std::unordered_map<uint32_t, uint8_t> index;
  for (size_t i = 0; i < palette.size(); ++i) index[palette[i]] = static_cast<uint8_t>(i);
  const int w = source.Width(), h = source.Height();
  const size_t rowBytes = (static_cast<size_t>(w) + 3) / 4 * 4;
  std::vector<unsigned char> file(40 + 256 * 4 + rowBytes * h, 0);
  unsigned char* p = file.data();
  PutLe32(p + 0, 40);
  PutLe32(p + 4, static_cast<uint32_t>(w));
  PutLe32(p + 8, static_cast<uint32_t>(h));  // bottom-up rows
  p[12] = 1;
  p[14] = 8;
  PutLe32(p + 20, static_cast<uint32_t>(rowBytes * h));
  PutLe32(p + 24, 2835);
  PutLe32(p + 28, 2835);
  PutLe32(p + 32, 256);
  for (size_t i = 0; i < palette.size(); ++i) {
    unsigned char* q = p + 40 + i * 4;
    q[0] = static_cast<unsigned char>(palette[i] & 0xFF);
    q[1] = static_cast<unsigned char>((palette[i] >> 8) & 0xFF);
    q[2] = static_cast<unsigned char>((palette[i] >> 16) & 0xFF);
  }
  unsigned char* bits = p + 40 + 256 * 4;
  for (int y = 0; y < h; ++y) {
    unsigned char* row = bits + rowBytes * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) row[x] = index[px[static_cast<size_t>(y) * w + x] & 0xFFFFFFu];
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}
