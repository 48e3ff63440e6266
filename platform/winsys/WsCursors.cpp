// Cursors: the system's, made from masks, loaded from the library's
// resources, and the one the window under the pointer set.
#include "platform/winsys/WsWindow.h"

#include <mutex>

#include "platform/resources.h"
#include "internal/WsWindowState.h"

using namespace ws_window;

// ---------------------------------------------------------------------------
// Cursors.

struct WsCursor {
  WsCursorInfo info;
  bool stock = false;
};

WsCursor* WsLoadSystemCursor(WsSystemCursor which)
{
  static WsCursor cursors[7];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 7; ++i) {
      cursors[i].info.system = static_cast<WsSystemCursor>(i);
      cursors[i].stock = true;
    }
  });
  const int i = static_cast<int>(which);
  return &cursors[i >= 0 && i < 7 ? i : 0];
}

WsCursor* WsCreateCursor(int width, int height, int hotX, int hotY, const uint8_t* andMask, const uint8_t* xorMask)
{
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andMask || !xorMask) return nullptr;
  auto* c = new WsCursor();
  c->info.custom = true;
  c->info.width = width;
  c->info.height = height;
  c->info.hotX = hotX;
  c->info.hotY = hotY;
  const size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
  c->info.andMask.assign(andMask, andMask + bytes);
  c->info.xorMask.assign(xorMask, xorMask + bytes);
  return c;
}

WsCursor* WsLoadCursorResource(uint32_t id)
{
  // Our cursor resources: u16 width, height, hot x, hot y, then the AND and
  // the XOR mask, rows padded to bytes.
  const PlatResource* r = PlatFindResource(PlatResName::Id(1), PlatResName::Id(id));
  if (!r || r->size < 8) return nullptr;
  const uint8_t* p = r->data;
  const int w = p[0] | (p[1] << 8), h = p[2] | (p[3] << 8);
  const int hx = p[4] | (p[5] << 8), hy = p[6] | (p[7] << 8);
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return nullptr;
  const size_t bytes = static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h);
  if (r->size < 8 + 2 * bytes) return nullptr;
  WsCursor* c = WsCreateCursor(w, h, hx, hy, p + 8, p + 8 + bytes);
  if (c) c->info.resourceId = id;
  return c;
}

void WsDestroyCursor(WsCursor* cursor)
{
  if (!cursor || cursor->stock) return;
  if (S().cursor == cursor) S().cursor = nullptr;
  delete cursor;
}

WsCursor* WsSetCursor(WsCursor* cursor)
{
  State& s = S();
  WsCursor* old = s.cursor;
  s.cursor = cursor;
  if (cursor == old) return old;
  PlatNativeWindow* n = WsInternalPointerNative();
  if (n && cursor) {
    if (cursor->info.custom) {
      n->SetCursorImage(cursor->info.width, cursor->info.height, cursor->info.hotX, cursor->info.hotY,
                                cursor->info.andMask.data(), cursor->info.xorMask.data());
    } else {
      static const PlatCursor kMap[7] = {PlatCursor::kArrow, PlatCursor::kIBeam, PlatCursor::kWait, PlatCursor::kCross,
                                         PlatCursor::kHand, PlatCursor::kSizeWE, PlatCursor::kArrow};
      n->SetCursor(kMap[static_cast<int>(cursor->info.system)]);
    }
  }
  return old;
}

WsCursor* WsGetCursor() { return S().cursor; }

bool WsGetCursorInfo(const WsCursor* cursor, WsCursorInfo* info)
{
  if (!cursor || !info) return false;
  *info = cursor->info;
  return true;
}
