// nimbra_qrformgen: the rack editor's resources from readable sources.
//   nimbra_qrformgen --manifest FILE --dibs DIR --out DIR
// The manifest names one source per line:
//   template ID FILE   a form template -> template-ID.bin (GUI_FORMTEMPLATE)
//   pictures FILE      the picture list -> pictures.bin (GUI_PICTUREINFO 1)
//   strings FILE       the string table -> strings.bin
//   menu ID FILE       a menu -> menu-ID.bin
//   accel ID FILE      an accelerator table -> accel-ID.bin
//   dialog ID FILE     a dialog description -> dialog-ID.bin
//   cursor ID FILE     a 32 x 32 monochrome cursor -> cursor-ID.bin
//   version FILE       the version texts -> version.bin
// and checks what the editor relies on: template record counts and sizes
// (a template may say "expect records=N bytes=M"), ids, one level of
// children, every picture a template names in the picture list, and every
// picture's bitmap (DIR/ID.dib) of the listed size, depth and frame grid.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Error {
  std::string text;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw Error{where + ": " + what}; }

// ---------------------------------------------------------------------------
// Tokens: words, key=value pairs, quoted strings with \n \t \\ \" escapes.

struct Token {
  std::string key;    // empty for a plain word
  std::string value;
};

std::vector<Token> Tokenize(const std::string& line, const std::string& where)
{
  std::vector<Token> out;
  size_t i = 0;
  auto readValue = [&]() {
    std::string v;
    if (i < line.size() && line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          v.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
        } else {
          v.push_back(c);
        }
      }
      if (!closed) Fail(where, "a quoted text is not closed");
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) v.push_back(line[i++]);
    }
    return v;
  };
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    Token t;
    if (line[i] == '"') {
      t.value = readValue();
    } else {
      size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '=') ++i;
      std::string word = line.substr(start, i - start);
      if (i < line.size() && line[i] == '=') {
        ++i;
        t.key = word;
        t.value = readValue();
      } else {
        t.value = word;
      }
    }
    out.push_back(t);
  }
  return out;
}

struct Line {
  std::string where;
  std::vector<Token> tokens;
};

std::vector<Line> ReadLines(const std::string& path)
{
  std::ifstream in(path);
  if (!in) Fail(path, "cannot read");
  std::vector<Line> lines;
  std::string s;
  int n = 0;
  while (std::getline(in, s)) {
    ++n;
    const std::string where = path + ":" + std::to_string(n);
    std::vector<Token> t = Tokenize(s, where);
    if (!t.empty()) lines.push_back(Line{where, t});
  }
  return lines;
}

long Number(const std::string& s, const std::string& where, long lo, long hi)
{
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end) Fail(where, "'" + s + "' is not a number");
  if (v < lo || v > hi) Fail(where, "'" + s + "' is out of range");
  return v;
}

void Pair(const std::string& s, char sep, const std::string& where, long* a, long* b)
{
  const size_t p = s.find(sep);
  if (p == std::string::npos) Fail(where, "'" + s + "' wants two numbers");
  *a = Number(s.substr(0, p), where, 0, 65535);
  *b = Number(s.substr(p + 1), where, 0, 65535);
}

uint32_t Colour(const std::string& s, const std::string& where)
{
  if (s.size() != 9 || s[0] != '#') Fail(where, "a colour is #AARRGGBB");
  return static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 16));
}

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutText(std::vector<uint8_t>& v, const std::string& s)
{
  Put16(v, static_cast<uint32_t>(s.size()));
  v.insert(v.end(), s.begin(), s.end());
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail(path, "cannot write");
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) Fail(path, "cannot write");
}

// ---------------------------------------------------------------------------
// Pictures.

struct Picture {
  long id, count1, count2, layout, width, height, bpp, frameWidth, frameHeight;
};

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

std::vector<Picture> ReadPictures(const std::string& path, const std::string& dibs, std::vector<uint8_t>* out)
{
  std::vector<Picture> list;
  std::set<long> ids;
  for (const Line& l : ReadLines(path)) {
    if (l.tokens.size() != 7) Fail(l.where, "id count1 count2 layout WxH bpp WxH");
    Picture p{};
    p.id = Number(l.tokens[0].value, l.where, 1, 65535);
    p.count1 = Number(l.tokens[1].value, l.where, 0, 65535);
    p.count2 = Number(l.tokens[2].value, l.where, 0, 65535);
    p.layout = Number(l.tokens[3].value, l.where, 0, 65535);
    Pair(l.tokens[4].value, 'x', l.where, &p.width, &p.height);
    p.bpp = Number(l.tokens[5].value, l.where, 24, 32);
    Pair(l.tokens[6].value, 'x', l.where, &p.frameWidth, &p.frameHeight);
    if (!ids.insert(p.id).second) Fail(l.where, "picture listed twice");
    const long c1 = p.count1 ? p.count1 : 1, c2 = p.count2 ? p.count2 : 1;
    const long fw = p.layout ? p.width / c1 : p.width / c2;
    const long fh = p.layout ? p.height / c2 : p.height / c1;
    if (fw != p.frameWidth || fh != p.frameHeight) Fail(l.where, "the frame grid does not give the frame size");
    if ((p.layout ? fw * c1 : fw * c2) != p.width || (p.layout ? fh * c2 : fh * c1) != p.height)
      Fail(l.where, "the bitmap is not a whole number of frames");
    // The bitmap drawn for it.
    const std::string dib = dibs + "/" + std::to_string(p.id) + ".dib";
    std::ifstream in(dib, std::ios::binary);
    std::vector<uint8_t> head(40);
    if (!in.read(reinterpret_cast<char*>(head.data()), 40)) Fail(l.where, "no bitmap " + dib);
    const int32_t w = static_cast<int32_t>(Le32(head.data() + 4));
    int32_t h = static_cast<int32_t>(Le32(head.data() + 8));
    if (h < 0) h = -h;
    const int bits = head[14] | (head[15] << 8);
    if (w != p.width || h != p.height || bits != p.bpp)
      Fail(l.where, "bitmap " + dib + " is " + std::to_string(w) + "x" + std::to_string(h) + " with " + std::to_string(bits) +
                        " bits, the list says " + std::to_string(p.width) + "x" + std::to_string(p.height) + " with " +
                        std::to_string(p.bpp));
    list.push_back(p);
  }
  out->clear();
  Put16(*out, static_cast<uint32_t>(list.size()));
  for (const Picture& p : list) {
    Put16(*out, static_cast<uint32_t>(p.id));
    Put16(*out, static_cast<uint32_t>(p.count1));
    Put16(*out, static_cast<uint32_t>(p.count2));
    Put16(*out, static_cast<uint32_t>(p.layout));
  }
  return list;
}

// ---------------------------------------------------------------------------
// Form templates.

struct Record {
  long id = 0, x = 0, y = 0, width = 0, height = 0, back = 0, picture = 0;
  uint32_t backColor = 0xFF000000u, textColor = 0xFFFFFFFFu;
  std::string cls, caption, font, attrs;
  std::string where;
};

void PutUtf16z(std::vector<uint8_t>& v, const std::string& s)
{
  for (unsigned char c : s) Put16(v, c);
  Put16(v, 0);
}

void ReadKeys(const Line& l, size_t from, Record* r)
{
  for (size_t i = from; i < l.tokens.size(); ++i) {
    const Token& t = l.tokens[i];
    if (t.key == "at") Pair(t.value, ',', l.where, &r->x, &r->y);
    else if (t.key == "size") Pair(t.value, 'x', l.where, &r->width, &r->height);
    else if (t.key == "back") r->back = Number(t.value, l.where, 0, 65535);
    else if (t.key == "picture") r->picture = Number(t.value, l.where, 0, 65535);
    else if (t.key == "back-color") r->backColor = Colour(t.value, l.where);
    else if (t.key == "text-color") r->textColor = Colour(t.value, l.where);
    else if (t.key == "caption") r->caption = t.value;
    else if (t.key == "font") r->font = t.value;
    else if (t.key == "attrs") r->attrs = t.value;
    else Fail(l.where, "unknown key '" + t.key + t.value + "'");
  }
}

std::vector<uint8_t> CompileTemplate(long id, const std::string& path, const std::set<long>& pictures)
{
  std::vector<Record> records;
  long expectRecords = -1, expectBytes = -1;
  std::set<long> ids;
  for (const Line& l : ReadLines(path)) {
    const std::string& head = l.tokens[0].value;
    if (head == "expect") {
      for (size_t i = 1; i < l.tokens.size(); ++i) {
        if (l.tokens[i].key == "records") expectRecords = Number(l.tokens[i].value, l.where, 1, 65536);
        else if (l.tokens[i].key == "bytes") expectBytes = Number(l.tokens[i].value, l.where, 1, 1 << 30);
        else Fail(l.where, "expect records=N bytes=M");
      }
      continue;
    }
    Record r;
    r.where = l.where;
    size_t keys = 1;
    if (head == "form") {
      if (!records.empty()) Fail(l.where, "the form comes first, once");
      if (l.tokens.size() < 2) Fail(l.where, "form ID [class]");
      r.id = Number(l.tokens[1].value, l.where, 0, 65535);
      if (r.id != id) Fail(l.where, "the form's id is not the template's " + std::to_string(id));
      r.cls = "gui_form";
      keys = 2;
      if (l.tokens.size() > 2 && l.tokens[2].key.empty()) {
        r.cls = l.tokens[2].value;
        keys = 3;
      }
    } else {
      if (records.empty()) Fail(l.where, "a child before the form");
      if (l.tokens.size() < 2 || !l.tokens[1].key.empty()) Fail(l.where, "ID CLASS key=value ...");
      r.id = Number(head, l.where, 0, 65535);
      r.cls = l.tokens[1].value;
      keys = 2;
      if (!ids.insert(r.id).second) Fail(l.where, "control id used twice");
    }
    ReadKeys(l, keys, &r);
    for (long pic : {r.back, r.picture})
      if (pic && !pictures.count(pic)) Fail(l.where, "picture " + std::to_string(pic) + " is not in the picture list");
    records.push_back(r);
  }
  if (records.empty()) Fail(path, "no form");
  if (records.size() - 1 > 65535) Fail(path, "too many children");
  std::vector<uint8_t> out;
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    Put16(out, static_cast<uint32_t>(r.id));
    Put16(out, i == 0 ? static_cast<uint32_t>(records.size() - 1) : 0);
    Put16(out, static_cast<uint32_t>(r.x));
    Put16(out, static_cast<uint32_t>(r.y));
    Put16(out, static_cast<uint32_t>(r.width));
    Put16(out, static_cast<uint32_t>(r.height));
    Put16(out, static_cast<uint32_t>(r.back));
    Put16(out, static_cast<uint32_t>(r.picture));
    Put32(out, r.backColor);
    Put32(out, r.textColor);
    PutUtf16z(out, r.cls);
    PutUtf16z(out, r.caption);
    PutUtf16z(out, r.font);
    PutUtf16z(out, r.attrs);
    while (out.size() % 4) out.push_back(0);
  }
  if (expectRecords >= 0 && static_cast<long>(records.size()) != expectRecords)
    Fail(path, std::to_string(records.size()) + " records, expected " + std::to_string(expectRecords));
  if (expectBytes >= 0 && static_cast<long>(out.size()) != expectBytes)
    Fail(path, std::to_string(out.size()) + " bytes, expected " + std::to_string(expectBytes));
  return out;
}

// ---------------------------------------------------------------------------
// Strings, menus, accelerators, dialogs, cursors, version texts.

std::vector<uint8_t> CompileStrings(const std::string& path)
{
  std::map<long, std::string> table;
  for (const Line& l : ReadLines(path)) {
    if (l.tokens.size() != 2) Fail(l.where, "ID \"text\"");
    const long id = Number(l.tokens[0].value, l.where, 0, 65535);
    if (!table.emplace(id, l.tokens[1].value).second) Fail(l.where, "string id used twice");
  }
  std::vector<uint8_t> out;
  Put32(out, static_cast<uint32_t>(table.size()));
  for (const auto& e : table) {
    Put32(out, static_cast<uint32_t>(e.first));
    Put32(out, static_cast<uint32_t>(e.second.size()));
    out.insert(out.end(), e.second.begin(), e.second.end());
  }
  return out;
}

// Menu item flags as the loader reads them.
constexpr uint32_t kMenuGrayed = 0x0001;
constexpr uint32_t kMenuChecked = 0x0008;
constexpr uint32_t kMenuPopup = 0x0010;
constexpr uint32_t kMenuBreak = 0x0040;
constexpr uint32_t kMenuEnd = 0x0080;
constexpr uint32_t kMenuOwnerDraw = 0x0100;
constexpr uint32_t kMenuSeparator = 0x0800;

struct MenuItem {
  uint32_t flags = 0;
  long id = 0;
  std::string text;
  std::vector<MenuItem> children;
};

void EmitMenu(std::vector<uint8_t>& out, const std::vector<MenuItem>& items)
{
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    Put16(out, m.flags | (i + 1 == items.size() ? kMenuEnd : 0));
    Put16(out, static_cast<uint32_t>(m.id));
    PutText(out, m.text);
    if (m.flags & kMenuPopup) EmitMenu(out, m.children);
  }
}

std::vector<uint8_t> CompileMenu(const std::string& path)
{
  std::vector<MenuItem> root;
  std::vector<std::vector<MenuItem>*> stack{&root};
  std::vector<MenuItem*> open;
  for (const Line& l : ReadLines(path)) {
    const std::string& head = l.tokens[0].value;
    MenuItem m;
    size_t flagsFrom = 0;
    if (head == "popup") {
      if (l.tokens.size() < 2) Fail(l.where, "popup \"text\"");
      m.flags = kMenuPopup;
      m.text = l.tokens[1].value;
      flagsFrom = 2;
    } else if (head == "item") {
      if (l.tokens.size() < 3) Fail(l.where, "item ID \"text\" [flags]");
      m.id = Number(l.tokens[1].value, l.where, 0, 65535);
      m.text = l.tokens[2].value;
      flagsFrom = 3;
    } else if (head == "separator") {
      m.flags = kMenuSeparator;
      flagsFrom = 1;
    } else if (head == "end") {
      if (stack.size() < 2) Fail(l.where, "end without popup");
      stack.pop_back();
      continue;
    } else {
      Fail(l.where, "popup, item, separator or end");
    }
    for (size_t i = flagsFrom; i < l.tokens.size(); ++i) {
      const std::string& f = l.tokens[i].value;
      if (f == "checked") m.flags |= kMenuChecked;
      else if (f == "grayed") m.flags |= kMenuGrayed;
      else if (f == "break") m.flags |= kMenuBreak;
      else if (f == "ownerdraw") m.flags |= kMenuOwnerDraw;
      else Fail(l.where, "unknown menu flag '" + f + "'");
    }
    stack.back()->push_back(m);
    if (m.flags & kMenuPopup) stack.push_back(&stack.back()->back().children);
  }
  if (stack.size() != 1) Fail(path, "a popup is not ended");
  std::vector<uint8_t> out;
  Put16(out, 0);  // version
  EmitMenu(out, root);
  return out;
}

int KeyCode(const std::string& name, const std::string& where)
{
  static const std::map<std::string, int> kKeys = {{"Delete", 46}, {"Insert", 45}, {"Back", 8},  {"Return", 13},
                                                   {"Escape", 27}, {"Space", 32},  {"Tab", 9},   {"Home", 36},
                                                   {"End", 35},    {"Left", 37},   {"Up", 38},   {"Right", 39},
                                                   {"Down", 40},   {"PageUp", 33}, {"PageDown", 34}};
  auto it = kKeys.find(name);
  if (it != kKeys.end()) return it->second;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if (name.size() >= 2 && name[0] == 'F') return 111 + static_cast<int>(Number(name.substr(1), where, 1, 12));
  Fail(where, "unknown key '" + name + "'");
}

std::vector<uint8_t> CompileAccel(const std::string& path)
{
  std::vector<uint8_t> out;
  for (const Line& l : ReadLines(path)) {
    uint8_t flags = 0x01;  // a virtual key
    int key = -1;
    long command = -1;
    for (const Token& t : l.tokens) {
      if (t.key == "key") key = KeyCode(t.value, l.where);
      else if (t.key == "cmd") command = Number(t.value, l.where, 0, 65535);
      else if (t.key.empty() && t.value == "ctrl") flags |= 0x08;
      else if (t.key.empty() && t.value == "shift") flags |= 0x04;
      else if (t.key.empty() && t.value == "alt") flags |= 0x10;
      else Fail(l.where, "key=NAME [ctrl] [shift] [alt] cmd=ID");
    }
    if (key < 0 || command < 0) Fail(l.where, "key=NAME [ctrl] [shift] [alt] cmd=ID");
    out.push_back(flags);
    out.push_back(0);
    Put16(out, static_cast<uint32_t>(key));
    Put16(out, static_cast<uint32_t>(command));
    Put16(out, 0);
  }
  return out;
}

uint32_t StyleBits(const std::string& list, const std::string& where, uint32_t* ex)
{
  static const std::map<std::string, uint32_t> kStyles = {
      {"popup", 0x80000000u},   {"child", 0x40000000u},   {"visible", 0x10000000u},   {"disabled", 0x08000000u},
      {"clipsiblings", 0x04000000u}, {"clipchildren", 0x02000000u}, {"caption", 0x00C00000u},
      {"border", 0x00800000u},  {"vscroll", 0x00200000u}, {"hscroll", 0x00100000u},  {"sysmenu", 0x00080000u},
      {"thickframe", 0x00040000u}, {"group", 0x00020000u}, {"tabstop", 0x00010000u},
      // classes' own bits
      {"defpushbutton", 0x0001u}, {"autocheckbox", 0x0003u}, {"pushlike", 0x1000u}, {"sunken", 0x1000u},
      {"report", 0x0001u},      {"singlesel", 0x0004u},   {"showselalways", 0x0008u}, {"notify", 0x0001u},
      {"center", 0x0800u},      {"setfont", 0x0040u}};
  static const std::map<std::string, uint32_t> kExStyles = {{"clientedge", 0x0200u}, {"controlparent", 0x10000u},
                                                            {"toolwindow", 0x0080u}};
  uint32_t bits = 0;
  std::stringstream ss(list);
  std::string word;
  while (std::getline(ss, word, ',')) {
    if (word.empty()) continue;
    auto it = kStyles.find(word);
    if (it != kStyles.end()) {
      bits |= it->second;
      continue;
    }
    auto ei = kExStyles.find(word);
    if (ei != kExStyles.end() && ex) {
      *ex |= ei->second;
      continue;
    }
    Fail(where, "unknown style '" + word + "'");
  }
  return bits;
}

std::vector<uint8_t> CompileDialog(long id, const std::string& path)
{
  std::vector<uint8_t> items;
  std::vector<uint8_t> head;
  int count = 0;
  bool haveHead = false;
  std::set<long> ids;
  for (const Line& l : ReadLines(path)) {
    const std::string& kind = l.tokens[0].value;
    long x = 0, y = 0, w = 0, h = 0, pt = 8;
    uint32_t style = 0, ex = 0;
    std::string title, font = "MS Shell Dlg", cls, text;
    if (kind == "dialog") {
      if (haveHead) Fail(l.where, "one dialog line");
      if (l.tokens.size() < 2 || Number(l.tokens[1].value, l.where, 0, 65535) != id) Fail(l.where, "dialog ID");
      for (size_t i = 2; i < l.tokens.size(); ++i) {
        const Token& t = l.tokens[i];
        if (t.key == "at") Pair(t.value, ',', l.where, &x, &y);
        else if (t.key == "size") Pair(t.value, 'x', l.where, &w, &h);
        else if (t.key == "title") title = t.value;
        else if (t.key == "font") font = t.value;
        else if (t.key == "points") pt = Number(t.value, l.where, 1, 72);
        else if (t.key == "style") style = StyleBits(t.value, l.where, &ex);
        else Fail(l.where, "unknown key " + t.key);
      }
      Put32(head, style);
      Put32(head, ex);
      Put16(head, static_cast<uint32_t>(x));
      Put16(head, static_cast<uint32_t>(y));
      Put16(head, static_cast<uint32_t>(w));
      Put16(head, static_cast<uint32_t>(h));
      Put16(head, static_cast<uint32_t>(pt));
      PutText(head, font);
      PutText(head, title);
      haveHead = true;
      continue;
    }
    if (kind != "control" || l.tokens.size() < 4) Fail(l.where, "control ID CLASS \"text\" key=value ...");
    const long cid = Number(l.tokens[1].value, l.where, 0, 65535);
    if (!ids.insert(cid).second) Fail(l.where, "control id used twice");
    cls = l.tokens[2].value;
    text = l.tokens[3].value;
    for (size_t i = 4; i < l.tokens.size(); ++i) {
      const Token& t = l.tokens[i];
      if (t.key == "at") Pair(t.value, ',', l.where, &x, &y);
      else if (t.key == "size") Pair(t.value, 'x', l.where, &w, &h);
      else if (t.key == "style") style = StyleBits(t.value, l.where, &ex);
      else Fail(l.where, "unknown key " + t.key);
    }
    Put32(items, style);
    Put32(items, ex);
    Put16(items, static_cast<uint32_t>(x));
    Put16(items, static_cast<uint32_t>(y));
    Put16(items, static_cast<uint32_t>(w));
    Put16(items, static_cast<uint32_t>(h));
    Put16(items, static_cast<uint32_t>(cid));
    PutText(items, cls);
    PutText(items, text);
    ++count;
  }
  if (!haveHead) Fail(path, "no dialog line");
  std::vector<uint8_t> out = head;
  Put16(out, static_cast<uint32_t>(count));
  out.insert(out.end(), items.begin(), items.end());
  return out;
}

std::vector<uint8_t> CompileCursor(const std::string& path)
{
  long hotX = 0, hotY = 0;
  std::vector<std::string> rows;
  for (const Line& l : ReadLines(path)) {
    if (l.tokens[0].value == "hotspot" && l.tokens.size() == 3) {
      hotX = Number(l.tokens[1].value, l.where, 0, 31);
      hotY = Number(l.tokens[2].value, l.where, 0, 31);
      continue;
    }
    if (l.tokens.size() != 1 || !l.tokens[0].key.empty()) Fail(l.where, "a quoted row of 32 pixels");
    const std::string& r = l.tokens[0].value;
    if (r.size() != 32) Fail(l.where, "a row holds 32 pixels");
    for (char c : r)
      if (c != '#' && c != '.' && c != ' ') Fail(l.where, "pixels are '#' black, '.' white, ' ' clear");
    rows.push_back(r);
  }
  if (rows.size() != 32) Fail(path, "a cursor has 32 rows");
  std::vector<uint8_t> andMask(4 * 32, 0), xorMask(4 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (c == ' ') andMask[static_cast<size_t>(y * 4 + x / 8)] |= bit;
      if (c == '.') xorMask[static_cast<size_t>(y * 4 + x / 8)] |= bit;
    }
  std::vector<uint8_t> out;
  Put16(out, 32);
  Put16(out, 32);
  Put16(out, static_cast<uint32_t>(hotX));
  Put16(out, static_cast<uint32_t>(hotY));
  out.insert(out.end(), andMask.begin(), andMask.end());
  out.insert(out.end(), xorMask.begin(), xorMask.end());
  return out;
}

std::vector<uint8_t> CompileVersion(const std::string& path)
{
  std::string text;
  for (const Line& l : ReadLines(path)) {
    if (l.tokens.size() != 2 || !l.tokens[0].key.empty()) Fail(l.where, "Key \"text\"");
    text += l.tokens[0].value + "=" + l.tokens[1].value + "\n";
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string DirOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv)
{
  std::string manifest, dibs, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--manifest") manifest = argv[i + 1];
    else if (a == "--dibs") dibs = argv[i + 1];
    else if (a == "--out") out = argv[i + 1];
  }
  if (manifest.empty() || dibs.empty() || out.empty()) {
    std::fprintf(stderr, "usage: nimbra_qrformgen --manifest FILE --dibs DIR --out DIR\n");
    return 2;
  }
  try {
    const std::string base = DirOf(manifest);
    const std::vector<Line> lines = ReadLines(manifest);
    // The picture list first: templates are checked against it.
    std::set<long> pictureIds;
    bool havePictures = false;
    for (const Line& l : lines)
      if (l.tokens[0].value == "pictures") {
        if (l.tokens.size() != 2) Fail(l.where, "pictures FILE");
        std::vector<uint8_t> bytes;
        for (const Picture& p : ReadPictures(base + "/" + l.tokens[1].value, dibs, &bytes)) pictureIds.insert(p.id);
        Write(out + "/pictures.bin", bytes);
        havePictures = true;
      }
    if (!havePictures) Fail(manifest, "no picture list");
    for (const Line& l : lines) {
      const std::string& kind = l.tokens[0].value;
      if (kind == "pictures") continue;
      auto file = [&](size_t i) {
        if (l.tokens.size() <= i) Fail(l.where, "a file is missing");
        return base + "/" + l.tokens[i].value;
      };
      if (kind == "strings") Write(out + "/strings.bin", CompileStrings(file(1)));
      else if (kind == "version") Write(out + "/version.bin", CompileVersion(file(1)));
      else {
        if (l.tokens.size() != 3) Fail(l.where, "KIND ID FILE");
        const long id = Number(l.tokens[1].value, l.where, 0, 65535);
        const std::string name = "/" + kind + "-" + std::to_string(id) + ".bin";
        if (kind == "template") Write(out + name, CompileTemplate(id, file(2), pictureIds));
        else if (kind == "menu") Write(out + name, CompileMenu(file(2)));
        else if (kind == "accel") Write(out + name, CompileAccel(file(2)));
        else if (kind == "dialog") Write(out + name, CompileDialog(id, file(2)));
        else if (kind == "cursor") Write(out + name, CompileCursor(file(2)));
        else Fail(l.where, "unknown kind '" + kind + "'");
      }
    }
  } catch (const Error& e) {
    std::fprintf(stderr, "nimbra_qrformgen: %s\n", e.text.c_str());
    return 1;
  }
  return 0;
}
