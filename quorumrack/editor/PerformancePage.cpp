#include "quorumrack/editor/PerformancePage.h"

#include "quorumrack/editor/InstrumentPages.h"

namespace {

using QrTemplate::kPerformance;

int StripDelta()
{
  return TemplateChildSize(kPerformance, PerformancePage::kMasterFx1).cy -
         TemplateChildSize(kPerformance, PerformancePage::kStripFolded).cy;
}

int ControlsDelta()
{
  return TemplateChildSize(kPerformance, PerformancePage::kController).cy -
         TemplateChildSize(kPerformance, PerformancePage::kControlsFolded).cy;
}

}  // namespace

WsHwnd PerformancePage::Create(WsHwnd parent)
{
  if (!RegisterSuperclass(kClassName, "gui_form")) return nullptr;
  const FormTemplateRecord* record = LoadFormTemplate(kPerformance);
  if (!record) return nullptr;
  return CreateSuperclassed(kClassName, kWsExControlParent, kWsChild | kWsVisible | kWsClipSiblings | kWsClipChildren,
                            parent, record);
}

WsSize PerformancePage::Size() const
{
  WsSize s = TemplateSize(kPerformance);
  if (!s.cx) return s;
  if (!engine_->GetPanelOpen(0)) s.cy -= StripDelta();
  if (!engine_->GetControlPanelOpen(0)) s.cy -= ControlsDelta();
  return s;
}

void PerformancePage::Layout()
{
  if (!hwnd_) return;
  const bool stripOpen = engine_->GetPanelOpen(0);
  const bool controlsOpen = engine_->GetControlPanelOpen(0);
  const int dy1 = stripOpen ? 0 : StripDelta();
  const int dy2 = controlsOpen ? 0 : ControlsDelta();
  auto place = [](int id) { return TemplateChildPlace(kPerformance, static_cast<uint16_t>(id)); };
  auto moveUp = [&](int id, int dy) {
    const WsPoint p = place(id);
    gui::MoveTo(Item(id), p.x, p.y - dy);
  };
  moveUp(kLibrary, 0);
  gui::SetValue(Item(kStripFold), stripOpen ? 0 : 1);
  for (int k = 0; k < 2; ++k) {
    const WsHwnd frame = Item(kMasterFx1 + k);
    gui::Show(frame, stripOpen);
    WsSendMessage(frame, GPM_SETEFFECT, 0,
                  reinterpret_cast<WsLParam>(stripOpen ? engine_->GetChainEffect(kPosMasterFx1 + k) : nullptr));
  }
  gui::Show(Item(kStripFolded), !stripOpen);
  moveUp(kControlsFold, dy1);
  gui::SetValue(Item(kControlsFold), controlsOpen ? 0 : 1);
  for (int id : {kController, kMixer}) {
    moveUp(id, dy1);
    gui::Show(Item(id), controlsOpen);
  }
  moveUp(kControlsFolded, dy1);
  gui::Show(Item(kControlsFolded), !controlsOpen);
  moveUp(kPlay, dy1 + dy2);
  const WsSize s = Size();
  WsSetWindowPos(hwnd_, nullptr, 0, 0, s.cx, s.cy, kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

void PerformancePage::EngineChanged(uint32_t flags)
{
  if (flags & (ChangeFlag::kProgram | ChangeFlag::kLayout | ChangeFlag::kSettings)) Layout();
}

bool PerformancePage::OnIdle()
{
  if (!hwnd_) return false;
  IdleFrame(Item(kMasterFx1));
  IdleFrame(Item(kMasterFx2));
  return false;
}

bool PerformancePage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (HandleEngineMessage(msg, wParam, lParam)) return true;
  switch (msg) {
    case kWmCreate:
      if (!idling_) idling_ = WsAddIdleHandler(this);
      Listen(true);
      return false;
    case kWmDestroy:
      if (idling_) WsRemoveIdleHandler(this);
      idling_ = false;
      Listen(false);
      return false;
    case GUIM_TEMPLATEAPPLIED:
      program_.Attach(Item(kLibrary));
      controller_.Attach(Item(kController));
      mixer_.Attach(Item(kMixer));
      play_.Attach(Item(kPlay));
      Layout();
      result = 0;
      return true;
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      if (!hdr || hdr->code != kNmClick) return false;
      const int id = static_cast<int>(hdr->idFrom);
      if (id == kStripFold) engine_->SetPanelOpen(0, !engine_->GetPanelOpen(0));
      else if (id == kControlsFold) engine_->SetControlPanelOpen(0, !engine_->GetControlPanelOpen(0));
      else return false;
      result = 0;
      return true;
    }
    default: return false;
  }
}
