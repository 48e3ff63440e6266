#include "quorumrack/editor/MeterWindow.h"

#include <algorithm>
#include <cmath>

#include "quorumrack/editor/ValueFormats.h"

bool MeterWindow::Attach(WsHwnd child)
{
  if (!SubclassWindow(child)) return false;
  const intptr_t ex = WsGetWindowLong(child, kGwlExStyle);
  if (!(ex & kWsExControlParent)) WsSetWindowLong(child, kGwlExStyle, ex | kWsExControlParent);
  WsSendMessage(child, GUIM_APPLYTEMPLATE, 0, reinterpret_cast<WsLParam>(LoadFormTemplate(QrTemplate::kMeter)));
  return true;
}

bool MeterWindow::OnIdle()
{
  if (!hwnd_ || !engine_->HasControlSurface()) return false;
  uint8_t flag = 0, overload = 0;
  double level = 0.0;
  engine_->GetSurfaceStatus(&flag, &level, nullptr, nullptr, &overload);
  // A level from outside: anything that is no number reads as 0, and it is
  // held to the meters' range before it becomes an integer.
  const double held = std::isfinite(level) ? std::clamp(level, -1.0, 1000.0) : 0.0;
  const int32_t v = static_cast<int32_t>(std::trunc(held));
  gui::SetValue(WsGetDlgItem(hwnd_, kBar), v);
  gui::SetValue(WsGetDlgItem(hwnd_, kPeakText), v);
  const WsHwnd lamp = WsGetDlgItem(hwnd_, kLamp);
  if (overload) {
    gui::SetValue(lamp, 1);
    WsKillTimer(hwnd_, kLampTimer);
  } else if (held >= 100.0) {
    gui::SetValue(lamp, 1);
    WsSetTimer(hwnd_, kLampTimer, kLampMs);
  } else if (previousFlag_ == 0 && flag) {
    gui::SetValue(lamp, 0);
    WsKillTimer(hwnd_, kLampTimer);
  }
  previousFlag_ = flag;
  return false;
}

bool MeterWindow::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam, WsResult& result)
{
  switch (msg) {
    case GUIM_TEMPLATEAPPLIED: {
      if (!idling_) idling_ = WsAddIdleHandler(this);
      gui::SetRange(WsGetDlgItem(hwnd_, kBar), GuiRange{0, 100, 0, 0, 0});
      const WsHwnd peak = WsGetDlgItem(hwnd_, kPeakText);
      gui::SetFormatter(peak, &Formats().twoDigit, true);
      gui::SetRange(peak, GuiRange{0, 99, 0, 0, 0});
      gui::SetValue(peak, 0);
      previousFlag_ = engine_->IsResumed() ? 1 : 0;
      result = 0;
      return true;
    }
    case kWmDestroy:
      if (idling_) WsRemoveIdleHandler(this);
      idling_ = false;
      return false;
    case kWmTimer:
      if (wParam != kLampTimer) return false;
      WsKillTimer(hwnd_, kLampTimer);
      gui::SetValue(WsGetDlgItem(hwnd_, kLamp), 0);
      result = 0;
      return true;
    default: return false;
  }
}
