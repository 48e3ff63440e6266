#include "quorumrack/editor/GuiManager.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/module.h"
#include "quorumrack/editor/GuiControl.h"
#include "quorumrack/editor/GuiTemplate.h"

namespace {

GuiManager* gManager = nullptr;  // holds no reference
WsDC* gSharedDC = nullptr;

constexpr const char* kHiddenClass = "gui_manager_hidden";

}  // namespace

// ---------------------------------------------------------------------------
// Pictures.

PlatResult GuiPicture::Create(GuiPicture** out)
{
  if (!out) return kPlatPointer;
  *out = new (std::nothrow) GuiPicture();
  return *out ? kPlatOk : kPlatOutOfMemory;
}

PlatResult GuiPicture::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown || iid == kIidGuiPicture) {
    AddRef();
    *out = static_cast<IGuiPicture*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t GuiPicture::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

PlatResult GuiPicture::Load(uint16_t bitmapId, int32_t count1, int32_t count2, bool layout)
{
  std::unique_ptr<WsBitmap> b = WsLoadBitmapResource(bitmapId);
  // The system's "resource not found" as a result code.
  if (!b) return PlatCode(0x80070716);
  const PlatResult r = LoadBitmap(std::move(b), count1, count2, layout);
  if (PlatSucceeded(r)) bitmapId_ = bitmapId;
  return r;
}

PlatResult GuiPicture::LoadBitmap(std::unique_ptr<WsBitmap> bitmap, int32_t count1, int32_t count2, bool layout)
{
  if (!bitmap) return kPlatPointer;
  bitmap_ = std::move(bitmap);
  count1_ = count1 > 0 ? count1 : 1;
  count2_ = count2 > 0 ? count2 : 1;
  layout_ = layout;
  const int w = bitmap_->Width(), h = bitmap_->Height();
  if (!layout_) {
    frameHeight_ = h / count1_;
    frameWidth_ = w / count2_;
  } else {
    frameWidth_ = w / count1_;
    frameHeight_ = h / count2_;
  }
  hasAlpha_ = bitmap_->BitsPerPixel() >= 32;
  if (hasAlpha_ && h >= 1) {
    uint32_t* px = bitmap_->Pixels();
    for (size_t k = 0, n = static_cast<size_t>(w) * h; k < n; ++k) {
      const uint32_t a = px[k] >> 24;
      const uint32_t r = ((px[k] >> 16) & 0xFF) * a / 255;
      const uint32_t g = ((px[k] >> 8) & 0xFF) * a / 255;
      const uint32_t b = (px[k] & 0xFF) * a / 255;
      px[k] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return kPlatOk;
}

WsRect GuiPicture::FrameRect(int32_t i, int32_t j) const
{
  if (i < 0 || j < 0 || i >= count1_ || j >= count2_) return WsRect{};
  const int left = layout_ ? frameWidth_ * i : frameWidth_ * j;
  const int top = layout_ ? frameHeight_ * j : frameHeight_ * i;
  return WsRect{left, top, left + frameWidth_, top + frameHeight_};
}

void GuiPicture::Blit(WsDC* dc, const WsRect& src, WsPoint dst)
{
  WsDC* shared = GuiManager::SharedDC();
  WsDC* own = nullptr;
  if (!shared) shared = own = WsCreateCompatibleDC(nullptr);
  if (!shared || !bitmap_ || src.IsEmpty()) {
    WsDeleteDC(own);
    return;
  }
  WsBitmap* old = WsSelectBitmap(shared, bitmap_.get());
  if (hasAlpha_) WsAlphaBlend(dc, dst.x, dst.y, src.Width(), src.Height(), shared, src.left, src.top, 255, true);
  else WsBitBlt(dc, dst.x, dst.y, src.Width(), src.Height(), shared, src.left, src.top);
  WsSelectBitmap(shared, old);
  WsDeleteDC(own);
}

void GuiPicture::DrawPart(WsDC* dc, int32_t i, int32_t j, WsPoint dst, const WsRect& part)
{
  const WsRect f = FrameRect(i, j);
  if (f.IsEmpty() || !dc) return;
  const WsRect p = part.Offset(f.left, f.top);
  const WsRect src = WsIntersect(p, f);
  if (src.IsEmpty()) return;
  // A part clipped at the frame's left or top edge moves its destination with it.
  Blit(dc, src, WsPoint{dst.x + (src.left - p.left), dst.y + (src.top - p.top)});
}

void GuiPicture::Draw(WsDC* dc, int32_t i, int32_t j, WsPoint dst)
{
  const WsRect f = FrameRect(i, j);
  if (f.IsEmpty() || !dc) return;
  Blit(dc, f, dst);
}

// ---------------------------------------------------------------------------
// Fonts.

PlatResult GuiFont::Create(GuiFont** out)
{
  if (!out) return kPlatPointer;
  *out = new (std::nothrow) GuiFont();
  return *out ? kPlatOk : kPlatOutOfMemory;
}

PlatResult GuiFont::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown || iid == kIidGuiFont) {
    AddRef();
    *out = static_cast<IGuiFont*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t GuiFont::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

GuiFont::~GuiFont() { WsDeleteFont(font_); }

PlatResult GuiFont::Init(const char16_t* spec)
{
  WsFont* f = WsCreateFontIndirect(ParseFontSpec(spec));
  if (!f) return kPlatOutOfMemory;
  WsDeleteFont(font_);
  font_ = f;
  return kPlatOk;
}

// ---------------------------------------------------------------------------
// The manager.

PlatResult GetGuiManager(GuiManager** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  if (gManager && gManager->refs_.TryIncrement()) {
    *out = gManager;
    return kPlatOk;
  }
  auto* m = new (std::nothrow) GuiManager();
  if (!m) return kPlatOutOfMemory;
  gManager = m;
  const PlatResult r = m->Init();
  if (PlatFailed(r)) {
    m->Release();
    return r;
  }
  *out = m;
  return kPlatOk;
}

GuiManager* CurrentGuiManager() { return gManager; }

WsDC* GuiManager::SharedDC() { return gSharedDC; }

PlatResult GuiManager::Init()
{
  char path[4096];
  if (PlatModulePath(path, sizeof path)) libraryPath_ = path;
  fontsAdded_ = WsAddFontResources();
  gSharedDC = WsCreateCompatibleDC(nullptr);
  if (!gSharedDC) return kPlatOutOfMemory;
  bool all = true;
  for (const GuiClassEntry& e : GuiClassTable()) {
    WsWndClass c;
    c.className = e.name;
    c.style = e.classStyle;
    c.proc = e.proc;
    c.windowExtra = 4;
    c.instance = WsModule();
    c.cursor = WsLoadSystemCursor(WsSystemCursor::kArrow);
    // A class registered already (by an earlier manager still alive in
    // another copy, say) is left as it is.
    if (!WsRegisterClass(c) && !WsIsClassRegistered(e.name)) all = false;
  }
  classesRegistered_ = true;
  if (!all) return kPlatFail;
  WsWndClass hc;
  hc.className = kHiddenClass;
  hc.proc = &GuiManager::HiddenProc;
  hc.instance = WsModule();
  WsRegisterClass(hc);
  hidden_ = WsCreateWindowEx(kWsExToolWindow, kHiddenClass, "", kWsPopup, 0, 0, 0, 0, nullptr, 0, WsModule(), nullptr);
  // The controls work without the hidden window; only display changes
  // would not reach them.
  return kPlatOk;
}

GuiManager::~GuiManager()
{
  if (hidden_ && WsIsWindow(hidden_)) WsDestroyWindow(hidden_);
  hidden_ = nullptr;
  WsUnregisterClass(kHiddenClass, WsModule());
  if (classesRegistered_)
    for (int i = 9; i >= 0; --i) WsUnregisterClass(kGuiClassNames[i], WsModule());
  WsDeleteDC(gSharedDC);
  gSharedDC = nullptr;
  if (dropdownCursor_) WsDestroyCursor(dropdownCursor_);
  fonts_.clear();
  pictures_.clear();
  if (fontsAdded_) WsRemoveFontResources();
  if (gManager == this) gManager = nullptr;
}

PlatResult GuiManager::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown || iid == kIidGuiManager) {
    AddRef();
    *out = static_cast<IGuiManager*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t GuiManager::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

PlatResult GuiManager::AddWindow(WsHwnd hwnd)
{
  windows_.insert(hwnd);
  return kPlatOk;
}

PlatResult GuiManager::RemoveWindow(WsHwnd hwnd)
{
  windows_.erase(hwnd);
  return kPlatOk;
}

PlatResult GuiManager::GetPicture(uint32_t id, IGuiPicture** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  auto it = pictures_.find(id);
  if (it != pictures_.end()) {
    *out = it->second.Get();
    (*out)->AddRef();
    return kPlatOk;
  }
  GuiPicture* p = nullptr;
  PlatResult r = GuiPicture::Create(&p);
  if (PlatFailed(r)) return r;
  PlatRef<IGuiPicture> pic = PlatRef<IGuiPicture>::Adopt(p);
  const PictureInfoRecord* info = id <= 0xFFFF ? FindPictureInfo(static_cast<uint16_t>(id)) : nullptr;
  if (!info) return kPlatFail;
  r = pic->Load(info->bitmapId, info->count1, info->count2, info->layout != 0);
  if (PlatFailed(r)) return r;
  pictures_[id] = pic;
  *out = pic.Detach();
  return kPlatOk;
}

PlatResult GuiManager::GetFont(const char16_t* spec, IGuiFont** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  if (!spec || !*spec) return kPlatInvalidArg;
  const std::u16string key(spec);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    GuiFont* f = nullptr;
    PlatResult r = GuiFont::Create(&f);
    if (PlatFailed(r)) return r;
    PlatRef<IGuiFont> font = PlatRef<IGuiFont>::Adopt(f);
    r = font->Init(spec);
    if (PlatFailed(r)) return r;
    it = fonts_.emplace(key, font).first;
  }
  *out = it->second.Get();
  (*out)->AddRef();
  return kPlatOk;
}

namespace {

// The hand cursor's masks (32 x 32, hot spot at the finger tip): what the
// dropdown cursor starts from. '#' black, '.' white, ' ' transparent.
const char* const kHand[32] = {
    "     ##                         ", "    #..#                        ", "    #..#                        ",
    "    #..#                        ", "    #..#                        ", "    #..###                      ",
    "    #..#..###                   ", "    #..#..#..##                 ", "    #..#..#..#.#                ",
    "### #..#..#..#..#               ", "#..##........#..#               ", "#...#...........#               ",
    " #..#...........#               ", "  #.............#               ", "  #.............#               ",
    "   #............#               ", "   #...........#                ", "    #..........#                ",
    "    #.........#                 ", "     #........#                 ", "     #........#                 ",
    "     ##########                 ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                "};

}  // namespace

PlatResult GuiManager::GetDropdownCursor(WsCursor** out)
{
  if (!out) return kPlatPointer;
  if (!dropdownCursor_) {
    constexpr int w = 32, h = 32, hotX = 5, hotY = 0;
    // The monochrome mask of a cursor without colour bitmap: the AND half on
    // top of the XOR half, drawn into with the text calls (white = bit set).
    WsBitmap* mask = WsCreateDibSection(w, 2 * h, 32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const char c = kHand[y][x];
        mask->Pixels()[y * w + x] = c == ' ' ? 0xFFFFFFFFu : 0xFF000000u;
        mask->Pixels()[(y + h) * w + x] = c == '.' ? 0xFFFFFFFFu : 0xFF000000u;
      }
    WsDC* dc = WsCreateCompatibleDC(nullptr);
    WsSelectBitmap(dc, mask);
    PlatRef<IGuiFont> font;
    GetFont(u"Webdings,16", font.Out());
    WsFont* oldFont = WsSelectFont(dc, font ? font->GetHandle() : nullptr);
    WsSetBkMode(dc, kTransparent);
    WsSetTextColor(dc, WsRgb(0, 0, 0));
    WsTextOut(dc, hotX + w / 3, hotY, "6", 1);
    WsSetTextColor(dc, WsRgb(255, 255, 255));
    WsTextOut(dc, hotX + w / 3, hotY + h, "6", 1);
    WsSelectFont(dc, oldFont);
    WsDeleteDC(dc);
    std::vector<uint8_t> andBits(static_cast<size_t>(w / 8) * h), xorBits(andBits.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        if (mask->Pixels()[y * w + x] & 0xFFFFFF) andBits[static_cast<size_t>(y * (w / 8) + x / 8)] |= bit;
        if (mask->Pixels()[(y + h) * w + x] & 0xFFFFFF) xorBits[static_cast<size_t>(y * (w / 8) + x / 8)] |= bit;
      }
    WsDeleteBitmap(mask);
    dropdownCursor_ = WsCreateCursor(w, h, hotX, hotY, andBits.data(), xorBits.data());
  }
  *out = dropdownCursor_;
  return dropdownCursor_ ? kPlatOk : kPlatOutOfMemory;
}

WsResult GuiManager::HiddenProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  if (msg == kWmDisplayChange && gManager) {
    WsDeleteDC(gSharedDC);
    gSharedDC = WsCreateCompatibleDC(nullptr);
    const std::set<WsHwnd> windows = gManager->windows_;
    for (WsHwnd w : windows) WsSendMessage(w, kWmDisplayChange, wParam, lParam);
    return 0;
  }
  return WsDefWindowProc(hwnd, msg, wParam, lParam);
}
