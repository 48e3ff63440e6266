#include "tools/artgen/ArtTable.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

std::string ArtEntry::Option(const std::string& key, const std::string& fallback) const
{
  auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

int ArtEntry::IntOption(const std::string& key, int fallback) const
{
  auto it = options.find(key);
  if (it == options.end()) return fallback;
  return std::atoi(it->second.c_str());
}

unsigned ArtEntry::ColourOption(const std::string& key, unsigned fallback) const
{
  unsigned argb = fallback;
  auto it = options.find(key);
  if (it != options.end() && ArtParseColour(it->second, &argb)) return argb;
  return fallback;
}

bool ArtParseColour(const std::string& text, unsigned* argb)
{
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
  if (!end || *end) return false;
  *argb = text.size() == 7 ? static_cast<unsigned>(0xFF000000u | v) : static_cast<unsigned>(v);
  return true;
}

namespace {

// Whitespace-separated words; a double-quoted word may hold blanks.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::vector<bool>* quoted)
{
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      words->push_back(line.substr(i + 1, end - i - 1));
      quoted->push_back(true);
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      words->push_back(line.substr(i, end - i));
      quoted->push_back(false);
      i = end;
    }
  }
  return true;
}

bool ParseSize(const std::string& text, int* w, int* h)
{
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  *w = std::atoi(text.substr(0, x).c_str());
  *h = std::atoi(text.substr(x + 1).c_str());
  return *w > 0 && *h > 0 && *w <= 4096 && *h <= 16384;
}

}  // namespace

bool ArtReadTable(const std::string& path, std::vector<ArtEntry>* entries, std::string* error)
{
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::set<int> seen;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::vector<std::string> words;
    std::vector<bool> quoted;
    auto fail = [&](const std::string& why) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    if (!SplitWords(line, &words, &quoted)) return fail("unterminated quote");
    if (words.empty()) continue;
    if (words.size() < 4) return fail("expected: id WxH frames kind");
    ArtEntry e;
    e.line = number;
    e.id = std::atoi(words[0].c_str());
    if (e.id <= 0 || e.id > 65535) return fail("bad id '" + words[0] + "'");
    if (!seen.insert(e.id).second) return fail("id " + words[0] + " given twice");
    if (!ParseSize(words[1], &e.width, &e.height)) return fail("bad size '" + words[1] + "'");
    e.frames = std::atoi(words[2].c_str());
    if (e.frames < 1 || e.height % e.frames != 0) return fail("frames must divide the height");
    e.kind = words[3];
    bool haveCaption = false;
    for (size_t i = 4; i < words.size(); ++i) {
      if (quoted[i]) {
        if (haveCaption) return fail("two captions");
        e.caption = words[i];
        haveCaption = true;
        continue;
      }
      size_t eq = words[i].find('=');
      if (eq == std::string::npos || eq == 0) return fail("expected key=value, got '" + words[i] + "'");
      e.options[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    entries->push_back(std::move(e));
  }
  if (entries->empty()) {
    *error = path + ": no entries";
    return false;
  }
  return true;
}
