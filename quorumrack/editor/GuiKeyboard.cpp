#include "quorumrack/editor/GuiKeyboard.h"

#include <algorithm>
#include <cstring>

GuiKeyboard::GuiKeyboard() { style_ |= kGuiStyleHorizontal; }

void GuiKeyboard::Layout()
{
  IGuiPicture* whitePic = backPicture_.Get();
  IGuiPicture* blackPic = picture_.Get();
  shaded_ = whitePic && blackPic && whitePic->GetCount2() >= 3 && blackPic->GetCount2() >= 4;
  white_ = whitePic ? whitePic->GetFrameWidth() : 0;
  whiteHeight_ = whitePic ? whitePic->GetFrameHeight() : 0;
  black_ = blackPic ? blackPic->GetFrameWidth() : 0;
  if (shaded_) black_ /= 2;
  blackHeight_ = blackPic ? blackPic->GetFrameHeight() : 0;
  const int W = white_, B = black_;
  offsets_ = {0, W - 2 * B / 3, W, 2 * W - B / 3, 2 * W, 3 * W, 4 * W - 2 * B / 3, 4 * W, 5 * W - B / 2, 5 * W, 6 * W - B / 3, 6 * W};
}

int GuiKeyboard::NoteAt(WsPoint p) const
{
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  if (white_ == 0 || !c.Contains(p)) return -1;
  const int o = (p.x + X(first_)) / (7 * white_);
  static const int kBlacks[5] = {1, 3, 6, 8, 10};
  static const int kWhites[7] = {0, 2, 4, 5, 7, 9, 11};
  for (int n = 12 * o; n <= last_; n += 12) {
    for (const int* group : {kBlacks, kWhites}) {
      const int count = group == kBlacks ? 5 : 7;
      for (int i = 0; i < count; ++i) {
        const int k = n + group[i];
        if (k < first_ || k > last_) continue;
        const int x = KeyX(k);
        const WsRect r{x, 0, x + KeyWidth(k), IsBlack(k) ? blackHeight_ : whiteHeight_};
        if (r.Contains(p)) return k;
      }
    }
  }
  return -1;
}

void GuiKeyboard::SendNote(int note, bool on)
{
  GuiNoteNotify n;
  n.hdr.code = on ? GUIN_NOTEON : GUIN_NOTEOFF;
  n.note = note;
  n.on = on ? 1 : 0;
  n.tag = tag_;
  WsNotifyParent(hwnd_, &n.hdr);
}

void GuiKeyboard::SetHeldNote(int note, bool notify, bool redraw)
{
  if (note >= 128) note = -1;
  if (note == held_) return;
  const int old = held_;
  held_ = note;
  if (redraw) Redraw();
  if (notify) {
    if (old >= 0) SendNote(old, false);
    if (note >= 0 && hwnd_) SendNote(note, true);
  }
}

bool GuiKeyboard::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                       uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case kWmCreate:
      HandleCommon(msg, wParam, lParam, result);
      Layout();
      result = 0;
      return true;
    case GUIM_SETBACKPICTURE:
    case GUIM_SETPICTURE:
      HandleCommon(msg, wParam, 0, result);
      Layout();
      if (lParam) Redraw();
      return true;
    case kWmGetDlgCode:
      result = kDlgcStatic;
      return true;
    case kWmSetCursor:
      if (!OnGlyphSetCursor(hwnd, wParam, lParam, result)) WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kHand));
      result = 1;
      return true;
    case kWmLButtonDown:
      if (HandleCommon(msg, wParam, lParam, result)) return true;
      WsSetFocus(hwnd);
      WsSetCapture(hwnd);
      tracking_ = true;
      NotifyBeginTrack();
      SetHeldNote(NoteAt(WsPoint{WsGetX(lParam), WsGetY(lParam)}), true, true);
      result = 0;
      return true;
    case kWmMouseMove:
      if (tracking_) {
        SetHeldNote(NoteAt(WsPoint{WsGetX(lParam), WsGetY(lParam)}), true, true);
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmLButtonUp:
    case kWmDestroy:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmCaptureChanged:
      if (tracking_) {
        tracking_ = false;
        SetHeldNote(-1, true, true);
        NotifyEndTrack();
      }
      return HandleCommon(msg, wParam, lParam, result);
    case GKM_GETKEYRANGE:
      result = static_cast<WsResult>((static_cast<uint32_t>(last_) << 16) | static_cast<uint32_t>(first_));
      return true;
    case GKM_SETKEYRANGE: {
      const int a = std::min<int>(WsLoWord(wParam), 127), b = std::min<int>(WsHiWord(wParam), 127);
      first_ = std::min(a, b);
      last_ = std::max(a, b);
      if (lParam) Redraw();
      result = 1;
      return true;
    }
    case GKM_GETNOTES:
      if (wParam && WsLoWord(static_cast<uintptr_t>(lParam)) == 128) std::memcpy(reinterpret_cast<void*>(wParam), counters_.data(), 128);
      result = wParam != 0;
      return true;
    case GKM_SETNOTES: {
      const uint16_t size = WsLoWord(static_cast<uintptr_t>(lParam));
      if (!wParam || size == 0) counters_.fill(0);
      else if (size == 128) std::memcpy(counters_.data(), reinterpret_cast<const void*>(wParam), 128);
      if (WsHiWord(static_cast<uintptr_t>(lParam))) Redraw();
      result = 1;
      return true;
    }
    case GKM_COUNTNOTE: {
      const int note = WsLoWord(wParam);
      const bool up = WsHiWord(wParam) != 0;
      bool changed = true;
      if (note < 128) {
        const bool before = Lit(note);
        uint8_t& c = counters_[static_cast<size_t>(note)];
        if (up && c < 255) ++c;
        if (!up && c > 0) --c;
        changed = Lit(note) != before;
      }
      if (changed && lParam) Redraw();
      result = 1;
      return true;
    }
    case GKM_FITKEYRANGE: {
      if (!backPicture_ || !picture_) {
        result = 0;
        return true;
      }
      WsRect c;
      WsGetClientRect(hwnd, &c);
      const int width = KeyX(last_) + KeyWidth(last_) - KeyX(first_);
      WsSetWindowPos(hwnd, nullptr, 0, 0, width, c.Height(), kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
      Redraw();
      result = 1;
      return true;
    }
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiKeyboard::Paint(WsDC* dc, const WsRect&)
{
  IGuiPicture* whitePic = backPicture_.Get();
  IGuiPicture* blackPic = picture_.Get();
  if (!whitePic || !blackPic) return;
  auto inRange = [&](int k) { return k >= first_ && k <= last_; };
  for (int oct = first_ / 12; 12 * oct <= last_; ++oct) {
    static const int kWhites[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kBlacks[5] = {1, 3, 6, 8, 10};
    if (!shaded_) {
      for (int s : kWhites) {
        const int k = 12 * oct + s;
        if (inRange(k)) whitePic->Draw(dc, frame_, Lit(k) ? 1 : 0, WsPoint{KeyX(k), 0});
      }
      for (int s : kBlacks) {
        const int k = 12 * oct + s;
        if (inRange(k)) blackPic->Draw(dc, frame_, Lit(k) ? 1 : 0, WsPoint{KeyX(k), 0});
      }
      continue;
    }
    for (int s : kWhites) {
      const int k = 12 * oct + s;
      if (!inRange(k)) continue;
      const bool cf = s == 0 || s == 5;
      const int left = cf ? k - 1 : k - 2;
      int j = 0;
      if (Lit(k)) j = (inRange(left) && Lit(left)) ? 2 : 1;
      whitePic->Draw(dc, frame_, j, WsPoint{KeyX(k), 0});
      auto blackState = [&](int b) { return Lit(b) ? (Lit(k) ? 3 : 2) : (Lit(k) ? 1 : 0); };
      if (!cf && inRange(k - 1))
        blackPic->DrawPart(dc, frame_, blackState(k - 1), WsPoint{KeyX(k), 0},
                           WsRect{KeyX(k) - KeyX(k - 1), 0, 2 * black_, blackHeight_});
      const bool eb = s == 4 || s == 11;
      if (!eb && inRange(k + 1))
        blackPic->DrawPart(dc, frame_, blackState(k + 1), WsPoint{KeyX(k + 1), 0},
                           WsRect{0, 0, white_ - (KeyX(k + 1) - KeyX(k)), blackHeight_});
    }
  }
}
