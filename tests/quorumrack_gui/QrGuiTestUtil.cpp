#include "tests/quorumrack_gui/QrGuiTestUtil.h"

#include <algorithm>

std::vector<QrGuiRecord>& QrGuiLog()
{
  static std::vector<QrGuiRecord> log;
  return log;
}

namespace {
WsResult Recorder(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
{
  QrGuiLog().push_back(QrGuiRecord{h, msg, w, l});
  return WsDefWindowProc(h, msg, w, l);
}
}  // namespace

bool QrGuiRegisterRecorder(const char* className, uint32_t classStyle)
{
  if (WsIsClassRegistered(className)) return true;
  WsWndClass c;
  c.className = className;
  c.proc = &Recorder;
  c.style = classStyle;
  return WsRegisterClass(c);
}

WsHwnd QrGuiCreateTestWindow(const char* className, WsWndProc proc, WsHwnd parent, int x, int y, int width, int height)
{
  if (!WsIsClassRegistered(className)) {
    WsWndClass c;
    c.className = className;
    c.proc = proc;
    WsRegisterClass(c);
  }
  return WsCreateWindowEx(0, className, "", kWsChild | kWsVisible | kWsClipChildren, x, y, width, height, parent, 0, nullptr,
                          nullptr);
}

std::vector<uint32_t> QrGuiMessagesOf(WsHwnd hwnd, const std::vector<uint32_t>& skip)
{
  std::vector<uint32_t> out;
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.hwnd == hwnd && std::find(skip.begin(), skip.end(), r.msg) == skip.end()) out.push_back(r.msg);
  return out;
}

#include <cstdio>
#include <cstring>
#include <map>

std::vector<uint8_t> QrGuiEncodeRecord(const QrGuiRec& r, uint16_t childCount)
{
  std::vector<uint8_t> v;
  auto p16 = [&](uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  auto p32 = [&](uint32_t x) {
    p16(x & 0xFFFF);
    p16(x >> 16);
  };
  auto text = [&](const std::string& s) {
    for (unsigned char c : s) p16(c);
    p16(0);
  };
  p16(r.id);
  p16(childCount);
  p16(static_cast<uint32_t>(r.x));
  p16(static_cast<uint32_t>(r.y));
  p16(static_cast<uint32_t>(r.w));
  p16(static_cast<uint32_t>(r.h));
  p16(r.back);
  p16(r.pic);
  p32(r.backColor);
  p32(r.textColor);
  text(r.cls);
  text(r.caption);
  text(r.font);
  text(r.attrs);
  while (v.size() % 4) v.push_back(0);
  return v;
}

QrGuiTemplate::QrGuiTemplate(const QrGuiRec& form, const std::vector<QrGuiRec>& children)
{
  std::vector<uint8_t> bytes = QrGuiEncodeRecord(form, static_cast<uint16_t>(children.size()));
  for (const QrGuiRec& c : children) {
    const std::vector<uint8_t> r = QrGuiEncodeRecord(c, 0);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  size_ = bytes.size();
  words_.reset(new uint32_t[size_ / 4 + 1]);
  std::memcpy(words_.get(), bytes.data(), size_);
  first_ = RegisterFormTemplate(words_.get(), size_);
}

QrGuiTemplate::~QrGuiTemplate() { UnregisterFormTemplate(words_.get()); }

const FormTemplateRecord* QrGuiTemplate::Child(size_t n) const
{
  const FormTemplateRecord* r = first_;
  for (size_t i = 0; i <= n && r; ++i) r = NextTemplateRecord(r);
  return r;
}

namespace {
std::map<WsHwnd, QrGuiPage*>& Pages()
{
  static std::map<WsHwnd, QrGuiPage*> p;
  return p;
}
}  // namespace

QrGuiPage::QrGuiPage(QrGuiWorld& world, int width, int height)
{
  GuiManager* m = nullptr;
  GetGuiManager(&m);
  manager_ = PlatRef<GuiManager>::Adopt(m);
  hwnd_ = QrGuiCreateTestWindow("qrtest_page", &QrGuiPage::Proc, world.Host(), 0, 0, width, height);
  Pages()[hwnd_] = this;
  world.Pump();
}

QrGuiPage::~QrGuiPage()
{
  Pages().erase(hwnd_);
  WsDestroyWindow(hwnd_);
  WsPumpPending();
}

WsHwnd QrGuiPage::Create(const FormTemplateRecord* record)
{
  const WsHwnd h = GuiCreateChildFromRecord(hwnd_, record);
  WsPumpPending();
  return h;
}

std::vector<int> QrGuiPage::Codes(uint32_t id) const
{
  std::vector<int> v;
  for (const QrGuiNote& n : notes)
    if (n.id == id) v.push_back(n.code);
  return v;
}

WsResult QrGuiPage::Proc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
{
  auto it = Pages().find(h);
  QrGuiPage* page = it == Pages().end() ? nullptr : it->second;
  if (page && msg == kWmNotify) {
    const auto* hdr = reinterpret_cast<const WsNmHdr*>(l);
    QrGuiNote n{static_cast<uint32_t>(hdr->idFrom), hdr->code, 0, 0, 0, 0};
    switch (hdr->code) {
      case GUIN_NOTEON:
      case GUIN_NOTEOFF: {
        const auto* nn = reinterpret_cast<const GuiNoteNotify*>(l);
        n.extra = nn->note;
        n.on = nn->on;
        n.tag = nn->tag;
        break;
      }
      case GUIN_PAGECHANGED:
        n.extra = reinterpret_cast<const GuiPageNotify*>(l)->page;
        break;
      case GUIN_GETITEMTEXT:
      case GUIN_BEGINDRAG: {
        const auto* in = reinterpret_cast<const GuiItemNotify*>(l);
        n.extra = in->index;
        if (hdr->code == GUIN_GETITEMTEXT && in->buffer)
          std::snprintf(in->buffer, static_cast<size_t>(in->bufferSize), page->itemText.c_str(), in->index);
        break;
      }
      default: {
        const auto* gn = reinterpret_cast<const GuiNotify*>(l);
        n.value = gn->value;
        n.tag = gn->tag;
        break;
      }
    }
    page->notes.push_back(n);
    if (hdr->code == kNmRClick) return page->rightClickAnswer;
    return 0;
  }
  if (page && msg == kWmContextMenu) {
    ++page->contextMenus;
    return 0;
  }
  return WsDefWindowProc(h, msg, w, l);
}
