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

std::vector<uint32_t> QrGuiMessagesOf(WsHwnd hwnd, const std::vector<uint32_t>& skip)
{
  std::vector<uint32_t> out;
  for (const QrGuiRecord& r : QrGuiLog())
    if (r.hwnd == hwnd && std::find(skip.begin(), skip.end(), r.msg) == skip.end()) out.push_back(r.msg);
  return out;
}
