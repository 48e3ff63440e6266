#include "quorumrack/editor/InstrumentPages.h"

#include "quorumrack/host/QrHostedPlugin.h"

void IdleFrame(WsHwnd frame)
{
  auto* e = reinterpret_cast<AEffect*>(WsSendMessage(frame, GPM_GETEFFECT, 0, 0));
  if (e && e->dispatcher) e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
}

namespace {

void SetFrameEffect(WsHwnd frame, AEffect* e) { WsSendMessage(frame, GPM_SETEFFECT, 0, reinterpret_cast<WsLParam>(e)); }

// How much the folded strip takes off a page: the effect frames' height
// less the folded picture's.
int FoldDelta(uint16_t templateId, int frame, int folded)
{
  return TemplateChildSize(templateId, static_cast<uint16_t>(frame)).cy -
         TemplateChildSize(templateId, static_cast<uint16_t>(folded)).cy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Instrument page.

WsHwnd InstrumentPage::Create(WsHwnd parent)
{
  if (!RegisterSuperclass(kClassName, "gui_form")) return nullptr;
  const FormTemplateRecord* record = LoadFormTemplate(QrTemplate::kInstrument);
  if (!record) return nullptr;
  return CreateSuperclassed(kClassName, kWsExControlParent, kWsChild | kWsVisible | kWsClipSiblings | kWsClipChildren,
                            parent, record);
}

WsSize InstrumentPage::Size() const
{
  WsSize s = TemplateSize(QrTemplate::kInstrument);
  if (s.cx && !engine_->GetPanelOpen(1 + synth_)) s.cy -= FoldDelta(QrTemplate::kInstrument, kFx1Frame, kFolded);
  return s;
}

void InstrumentPage::Layout()
{
  if (!hwnd_) return;
  const bool open = engine_->GetPanelOpen(1 + synth_);
  const int base = 3 * synth_;
  SetFrameEffect(Item(kSynthFrame), engine_->GetChainEffect(base));
  gui::SetValue(Item(kFold), open ? 0 : 1);
  for (int k = 0; k < 2; ++k) {
    const WsHwnd frame = Item(kFx1Frame + k);
    gui::Show(frame, open);
    SetFrameEffect(frame, open ? engine_->GetChainEffect(base + 1 + k) : nullptr);
  }
  gui::Show(Item(kFolded), !open);
  const WsSize s = Size();
  WsSetWindowPos(hwnd_, nullptr, 0, 0, s.cx, s.cy, kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

void InstrumentPage::EngineChanged(uint32_t flags)
{
  if (flags & (ChangeFlag::kProgram | ChangeFlag::kParameters | ChangeFlag::kLayout)) Layout();
}

bool InstrumentPage::OnIdle()
{
  if (!hwnd_) return false;
  for (int id : {kSynthFrame, kFx1Frame, kFx2Frame}) IdleFrame(Item(id));
  return false;
}

bool InstrumentPage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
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
      Layout();
      result = 0;
      return true;
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      if (!hdr || hdr->code != kNmClick || static_cast<int>(hdr->idFrom) != kFold) return false;
      engine_->SetPanelOpen(1 + synth_, !engine_->GetPanelOpen(1 + synth_));
      result = 0;
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Combination page.

WsHwnd CombinationPage::Create(WsHwnd parent)
{
  if (!RegisterSuperclass(kClassName, "gui_form")) return nullptr;
  const FormTemplateRecord* record = LoadFormTemplate(QrTemplate::kCombination);
  if (!record) return nullptr;
  return CreateSuperclassed(kClassName, kWsExControlParent, kWsChild | kWsVisible | kWsClipSiblings | kWsClipChildren,
                            parent, record);
}

bool CombinationPage::OnIdle()
{
  if (hwnd_) IdleFrame(WsGetDlgItem(hwnd_, kFilterFrame));
  return false;
}

bool CombinationPage::HandleMessage(uint32_t msg, WsWParam, WsLParam, WsResult& result)
{
  switch (msg) {
    case kWmCreate:
      if (!idling_) idling_ = WsAddIdleHandler(this);
      return false;
    case kWmDestroy:
      if (idling_) WsRemoveIdleHandler(this);
      idling_ = false;
      return false;
    case GUIM_TEMPLATEAPPLIED: {
      const WsHwnd play = WsGetDlgItem(hwnd_, kPlayHost);
      if (play) play_.Attach(play);
      SetFrameEffect(WsGetDlgItem(hwnd_, kFilterFrame), engine_->GetChainEffect(kPosNotesieve));
      const WsPoint p = TemplateChildPlace(QrTemplate::kCombination, kPlayHost);
      gui::MoveTo(play, p.x, p.y);
      result = 0;
      return true;
    }
    default: return false;
  }
}
