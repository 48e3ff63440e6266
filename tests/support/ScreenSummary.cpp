#include "tests/support/ScreenSummary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gui/headless.h"

namespace screentest {

namespace {

std::string Hex(uint64_t value)
{
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
  return hex;
}

// The golden file's lines that are not comments or empty.
std::vector<std::string> ContentLines(const std::string& file)
{
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Writes the golden file anew and skips the test.
void Record(const std::string& file, const std::string& body)
{
  std::ofstream out(file, std::ios::binary);
  out << body;
  out.close();
  if (!out) {
    ADD_FAILURE() << "could not record " << file;
    return;
  }
  GTEST_SKIP() << "recorded " << file;
}

}  // namespace

uint64_t HashArea(const std::vector<uint32_t>& shot, int width, const Area& area)
{
  const int height = width > 0 ? static_cast<int>(shot.size() / static_cast<size_t>(width)) : 0;
  if (area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0 || area.x + area.width > width ||
      area.y + area.height > height) {
    ADD_FAILURE() << "area " << area.x << "," << area.y << " " << area.width << "x" << area.height
                  << " lies outside the " << width << "x" << height << " screenshot";
    return 0;
  }
  uint64_t hash = kHashStart;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      const uint32_t c = shot[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu;
      for (int s = 0; s < 24; s += 8) {
        hash ^= (c >> s) & 0xFFu;
        hash *= 1099511628211ull;
      }
    }
  return hash;
}

bool Recording(const Product& product)
{
  const char* update = std::getenv(product.updateVariable);
  return update && std::string(update) == "1";
}

void WriteScreen(const Product& product, const std::string& name, const std::vector<uint32_t>& shot, int width,
                 int height)
{
  const char* dir = std::getenv(product.screensVariable);
  if (!dir) return;
  const std::string path = std::string(dir) + "/" + product.filePrefix + name + ".png";
  EXPECT_TRUE(PlatWritePng(path.c_str(), shot.data(), width, height, width)) << "could not write " << path;
}

void HashSummaries::Region(const std::string& screen, const std::string& name, const std::vector<uint32_t>& shot,
                           int width, const Area& area)
{
  hashes_[screen + "." + name] = HashArea(shot, width, area);
}

void HashSummaries::Tiles(const std::string& screen, const std::vector<uint32_t>& shot, int width, const Area& area,
                          int columns, int rows, uint64_t mix)
{
  const int tw = area.width / columns, th = area.height / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const Area tile = {area.x + c * tw, area.y + r * th, c == columns - 1 ? area.width - c * tw : tw,
                         r == rows - 1 ? area.height - r * th : th};
      hashes_[screen + ".r" + std::to_string(r) + "c" + std::to_string(c)] = HashArea(shot, width, tile) ^ mix;
    }
}

std::string HashSummaries::Text(const std::string& header) const
{
  std::string text = header;
  for (const auto& [key, value] : hashes_) text += key + " " + Hex(value) + "\n";
  return text;
}

void HashSummaries::Check(const std::string& file, const std::string& header) const
{
  if (Recording(product_)) {
    Record(file, Text(header));
    return;
  }

  std::map<std::string, uint64_t> golden;
  for (const std::string& line : ContentLines(file)) {
    std::istringstream words(line);
    std::string key, value;
    if (words >> key >> value) golden[key] = std::strtoull(value.c_str(), nullptr, 16);
  }
  ASSERT_FALSE(golden.empty()) << "no summaries in " << file << " (record them with " << product_.updateVariable
                               << "=1)";
  for (const auto& [key, value] : hashes_) {
    auto it = golden.find(key);
    if (it == golden.end())
      ADD_FAILURE() << key << " is not recorded";
    else
      EXPECT_EQ(it->second, value) << key << " looks different (write the screens with " << product_.screensVariable
                                   << " to see)";
  }
  for (const auto& [key, value] : golden)
    if (!hashes_.count(key)) ADD_FAILURE() << key << " is recorded but was not drawn";
}

void LineSummaries::Add(const std::string& screen, const std::string& line)
{
  if (!screens_.count(screen)) order_.push_back(screen);
  screens_[screen].push_back(line);
}

std::string LineSummaries::Text(const std::string& header) const
{
  std::string text = header;
  for (const std::string& name : order_) {
    text += "[" + name + "]\n";
    for (const std::string& line : screens_.at(name)) text += line + "\n";
  }
  return text;
}

void LineSummaries::Check(const std::string& file, const std::string& header) const
{
  if (Recording(product_)) {
    Record(file, Text(header));
    return;
  }

  std::map<std::string, std::vector<std::string>> golden;
  std::string current;
  for (const std::string& line : ContentLines(file)) {
    if (line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      golden[current];
    } else if (!current.empty()) {
      golden[current].push_back(line);
    }
  }
  ASSERT_FALSE(golden.empty()) << "no summaries in " << file << " (record them with " << product_.updateVariable
                               << "=1)";
  for (const std::string& name : order_) {
    auto it = golden.find(name);
    if (it == golden.end()) {
      ADD_FAILURE() << "screen " << name << " is not recorded in " << file;
      continue;
    }
    const std::vector<std::string>& want = it->second;
    const std::vector<std::string>& got = screens_.at(name);
    if (want == got) continue;
    std::ostringstream diff;
    for (const std::string& l : want)
      if (std::find(got.begin(), got.end(), l) == got.end()) diff << "\n  - " << l;
    for (const std::string& l : got)
      if (std::find(want.begin(), want.end(), l) == want.end()) diff << "\n  + " << l;
    if (diff.str().empty()) diff << "\n  (the same lines in another order)";
    ADD_FAILURE() << "screen " << name << " differs from its summary (- recorded, + shown):" << diff.str();
  }
  for (const auto& [name, lines] : golden)
    if (!screens_.count(name)) ADD_FAILURE() << "screen " << name << " is recorded in " << file << " but was not shown";
}

}  // namespace screentest
