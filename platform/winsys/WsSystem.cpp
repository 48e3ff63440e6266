// The library's own resources (accelerator tables, strings, version text),
// its module handle, and the beep.
#include "platform/winsys/WsWindow.h"

#include "platform/module.h"
#include "platform/resources.h"
#include "internal/WsWindowState.h"

using namespace ws_window;

WsAccelTable* WsLoadAccelerators(uint32_t id)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(9), PlatResName::Id(id));
  if (!r || r->size % 8 != 0) return nullptr;
  auto* t = new WsAccelTable();
  for (size_t i = 0; i + 8 <= r->size; i += 8) {
    const uint8_t* p = r->data + i;
    WsAccel a;
    a.flags = p[0];
    a.key = static_cast<uint16_t>(p[2] | (p[3] << 8));
    a.command = static_cast<uint16_t>(p[4] | (p[5] << 8));
    t->entries.push_back(a);
  }
  return t;
}

void WsDestroyAcceleratorTable(WsAccelTable* table) { delete table; }

bool WsTranslateAccelerator(WsHwnd hwnd, const WsAccelTable* table, const WsMsg* msg)
{
  if (!table || !msg || !hwnd) return false;
  const bool keyDown = msg->message == kWmKeyDown || msg->message == kWmSysKeyDown;
  const bool charMsg = msg->message == kWmChar;
  if (!keyDown && !charMsg) return false;
  const bool shift = WsGetKeyState(kVkShift) < 0, ctrl = WsGetKeyState(kVkControl) < 0, alt = WsGetKeyState(kVkMenu) < 0;
  for (const WsAccel& a : table->entries) {
    if (a.flags & kFVirtKey) {
      if (!keyDown || a.key != msg->wParam) continue;
      if (((a.flags & kFShift) != 0) != shift || ((a.flags & kFControl) != 0) != ctrl || ((a.flags & kFAlt) != 0) != alt)
        continue;
    } else {
      if (!charMsg || a.key != msg->wParam) continue;
    }
    WsSendMessage(hwnd, kWmCommand, (1u << 16) | a.command, 0);
    return true;
  }
  return false;
}

void WsMessageBeep(uint32_t) { ++S().beeps; }
int WsBeepCount() { return S().beeps; }

const void* WsModule() { return PlatModuleHandle(); }

namespace {
uint32_t Rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
}  // namespace

std::string WsLoadString(uint32_t id)
{
  // The library's string table: a count, then {id, length, bytes} entries.
  const PlatResource* r = PlatFindResource(PlatResName::Id(6), PlatResName::Id(1));
  if (!r || r->size < 4) return std::string();
  const uint8_t* p = r->data;
  const uint32_t count = Rd32(p);
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (r->size - at < 8) break;
    const uint32_t sid = Rd32(p + at), len = Rd32(p + at + 4);
    at += 8;
    if (len > r->size - at) break;
    if (sid == id) return std::string(reinterpret_cast<const char*>(p + at), len);
    at += len;
  }
  return std::string();
}

std::string WsGetVersionString(const char* key)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(16), PlatResName::Id(1));
  if (!r || !key) return std::string();
  const std::string text(reinterpret_cast<const char*>(r->data), r->size);
  const std::string want = std::string(key) + "=";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, want.size(), want) == 0) return text.substr(start + want.size(), end - start - want.size());
    start = end + 1;
  }
  return std::string();
}
