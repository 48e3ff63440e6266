// The window system's readers of library resources: raster fonts, bitmaps,
// menus and dialog descriptions. Any bytes are refused or read inside the
// data; what is read is used as a page would use it.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/winsys/WsDialog.h"
#include "platform/winsys/WsFontFace.h"
#include "platform/winsys/WsGdi.h"
#include "platform/winsys/WsMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 4;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (kind) {
    case 0: {
      WsParseFnt(body, n);
      break;
    }
    case 1: {
      std::unique_ptr<WsBitmap> b = WsLoadDib(body, n);
      if (b && (b->Width() <= 0 || b->Height() <= 0)) std::abort();
      if (b) {
        volatile uint32_t sum = 0;
        const size_t pixels = static_cast<size_t>(b->Width()) * static_cast<size_t>(b->Height());
        for (size_t i = 0; i < pixels; i += 97) sum = sum + b->Pixels()[i];
      }
      break;
    }
    case 2: {
      WsHmenu m = WsLoadMenuIndirect(body, n);
      if (m) {
        for (int i = 0; i < WsGetMenuItemCount(m); ++i) {
          WsGetMenuString(m, static_cast<uint32_t>(i), kMfByPosition);
          WsGetSubMenu(m, i);
        }
        WsMenuExtent(m);
        WsDestroyMenu(m);
      }
      break;
    }
    default: {
      WsDlgTemplate t;
      if (WsParseDialogTemplate(body, n, &t) && t.items.size() > 255) std::abort();
      break;
    }
  }
  return 0;
}
