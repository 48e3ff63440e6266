#include "quorumrack/editor/GuiPluginFrame.h"

GuiPluginFrame::GuiPluginFrame() { paintsDirect_ = true; }

VstIntPtr GuiPluginFrame::Dispatch(AEffect* e, VstInt32 opcode, void* ptr)
{
  if (!e || !e->dispatcher) return 0;
  return e->dispatcher(e, opcode, 0, 0, ptr, 0.0f);
}

bool GuiPluginFrame::SetEffect(AEffect* e)
{
  if (e == effect_) return true;
  if (effect_ && editorOpen_) Dispatch(effect_, effEditClose, nullptr);
  effect_ = e;
  editorOpen_ = false;
  if (hwnd_) {
    // Placed again where it is: the sizing below takes the new editor's size.
    WsRect r;
    WsGetClientRect(hwnd_, &r);
    WsPoint corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    WsMapWindowPoints(hwnd_, WsGetAncestorParent(hwnd_), corners, 2);
    WsSetWindowPos(hwnd_, nullptr, corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                   kSwpNoZOrder);
  }
  if (!e || !(e->flags & effFlagsHasEditor)) return false;
  // The editor's window is made by the plug-in, inside the native window
  // that stands for this frame.
  void* parent = hwnd_ ? WsGetNativeHandle(hwnd_) : nullptr;
  if (!Dispatch(e, effEditOpen, parent)) return false;
  editorOpen_ = true;
  return true;
}

void GuiPluginFrame::Size(WsWindowPos* wp)
{
  if ((wp->flags & kSwpNoMove) && (wp->flags & kSwpNoSize)) return;
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  WsPoint corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  WsMapWindowPoints(hwnd_, WsGetAncestorParent(hwnd_), corners, 2);
  r = WsRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  if (!(wp->flags & kSwpNoMove)) r = WsRect{wp->x, wp->y, wp->x + r.Width(), wp->y + r.Height()};
  if (!(wp->flags & kSwpNoSize)) r = WsRect{r.left, r.top, r.left + wp->cx, r.top + wp->cy};
  WsRect e;
  ERect* er = nullptr;
  if (Dispatch(effect_, effEditGetRect, &er) && er) e = WsRect{er->left, er->top, er->right, er->bottom};
  wp->x = r.left - (e.Width() - r.Width()) / 2;
  wp->y = r.top - (e.Height() - r.Height()) / 2;
  wp->cx = e.Width();
  wp->cy = e.Height();
}

bool GuiPluginFrame::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                          uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case kWmCreate:
      WsSetWindowLong(hwnd, kGwlExStyle, WsGetWindowLong(hwnd, kGwlExStyle) | kWsExControlParent);
      SetEffect(nullptr);
      return HandleCommon(msg, wParam, lParam, result);
    case kWmDestroy:
      SetEffect(nullptr);
      return HandleCommon(msg, wParam, lParam, result);
    case kWmWindowPosChanging:
      if (lParam) Size(reinterpret_cast<WsWindowPos*>(lParam));
      return false;
    case GPM_GETEFFECT:
      result = reinterpret_cast<WsResult>(effect_);
      return true;
    case GPM_SETEFFECT:
      // Setting the same plug-in again answers as SetEffect does: true.
      result = SetEffect(reinterpret_cast<AEffect*>(lParam)) ? 1 : 0;
      return true;
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiPluginFrame::Paint(WsDC* dc, const WsRect& clip)
{
  if (effect_ && editorOpen_) return;
  PaintBackground(dc, clip);
}
