#include "glideformer/editor/GFEditorBase.h"

#include <mutex>
#include <new>

#include "framework/VruSemaphore.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruWindow.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFLayerAbout.h"
#include "glideformer/editor/GFLayerBack.h"
#include "glideformer/editor/GFLayerEditFx.h"
#include "glideformer/editor/GFLayerEditPerf.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"
#include "glideformer/editor/GFLayerGlobal.h"
#include "glideformer/editor/GFLayerList.h"
#include "glideformer/editor/GFLayerLowerLcd.h"
#include "glideformer/editor/GFLayerSelectPerf.h"
#include "glideformer/editor/GFLayerUpperLcd.h"
#include "glideformer/shell/GFCore.h"

namespace {

// The editors of several plug-in instances share one lock and one cache;
// they may be built and deleted on different host threads.
std::mutex gSharedMutex;
int gEditorCount = 0;
CVruSemaphore* gEditorLock = nullptr;
CVruBmp* gBitmaps[kGFBitmapCount] = {};

// The cache's resource ids, by position.
struct IdRun {
  int first, last;
};
constexpr IdRun kIdRuns[] = {{1000, 1000}, {1002, 1002}, {1004, 1013}, {1100, 1107}, {1110, 1117},
                             {1120, 1128}, {1200, 1201}, {2000, 2031}, {2100, 2110}, {2200, 2203},
                             {2300, 2304}, {2400, 2401}, {2500, 2509}, {2600, 2601}, {2700, 2702},
                             {2800, 2800}};

// The upper display's titles of the modes (index 0 and 4 empty).
const char kModeTitles[kGFModeCount][CGFEditorBase::kTitleSize] = {
    "",
    "Performance Select",
    "Performance Select (Write Mode)",
    "Performance Edit",
    "",
    "Patch Edit MixEnv Pitch",
    "Patch Edit MixEnv Filter",
    "Patch Edit MixEnv Amp",
    "Patch Edit MixEnv Pan",
    "Patch Edit MixEnv Env1",
    "Patch Edit MixEnv Lfo1",
    "Patch Edit MixEnv Lfo2",
    "Patch Edit MixEnvMod Pitch",
    "Patch Edit MixEnvMod Filter",
    "Patch Edit MixEnvMod Amp",
    "Patch Edit MixEnvMod Pan",
    "Patch Edit MixEnvMod Env1",
    "Patch Edit MixEnvMod Lfo1",
    "Patch Edit MixEnvMod Lfo2",
    "Effect Edit",
    "WaveSeq Edit",
    "Global",
};

// A relay slot: valid bit, modified bit, bank and number.
constexpr uint32_t kSlotValid = 0x80000000u;
constexpr uint32_t kSlotModified = 0x40000000u;
uint32_t PackSlot(int bank, int number, bool modified)
{
  return kSlotValid | (modified ? kSlotModified : 0u) | ((static_cast<uint32_t>(bank) & 0xFFu) << 16) |
         (static_cast<uint32_t>(number) & 0xFFFFu);
}
int SlotBank(uint32_t s) { return static_cast<int8_t>((s >> 16) & 0xFFu); }
int SlotNumber(uint32_t s) { return static_cast<int16_t>(s & 0xFFFFu); }
bool SlotModified(uint32_t s) { return (s & kSlotModified) != 0; }

}  // namespace

int GFBitmapId(int position)
{
  int at = 0;
  for (const IdRun& run : kIdRuns) {
    const int n = run.last - run.first + 1;
    if (position < at + n) return position >= at ? run.first + (position - at) : -1;
    at += n;
  }
  return -1;
}

void GFJoystickToControllers(GFJoystickValue v, int polarity, int* xValue, int* yValue)
{
  auto clamp = [](int c) { return c < 0 ? 0 : (c > 127 ? 127 : c); };
  // Left (positive X) lowers the controller, right raises it.
  auto invertedAxis = [&](int a) { return clamp(a >= 0 ? 64 - a * 64 / 500 : 65 - a * 63 / 500); };
  const int x = GFJoystickX(v), y = GFJoystickY(v);
  *xValue = invertedAxis(x);
  *yValue = polarity == 0 ? clamp(y >= 0 ? 64 + y * 63 / 500 : 63 + y * 64 / 500) : invertedAxis(y);
}

namespace {
int LimitAxis(int a) { return a < -kGFJoystickMax ? -kGFJoystickMax : (a > kGFJoystickMax ? kGFJoystickMax : a); }
}  // namespace

int GFControllerToJoystickX(int value)
{
  return LimitAxis(value <= 64 ? 500 - value * 500 / 64 : (64 - value) * 500 / 63);
}

int GFControllerToJoystickY(int value, int polarity)
{
  if (polarity != 0) return GFControllerToJoystickX(value);
  const int w = 127 - value;
  return LimitAxis(w <= 63 ? 500 - w * 500 / 63 : (63 - w) * 500 / 64);
}

// ---------------------------------------------------------------------------

CGFEditorBase::CGFEditorBase()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (gEditorCount == 0) {
    gEditorLock = new CVruSemaphore(1);
    for (int i = 0; i < kGFBitmapCount; ++i) {
      gBitmaps[i] = new CVruBmp();
      gBitmaps[i]->LoadBitmapResource(static_cast<uint16_t>(GFBitmapId(i)));
    }
  }
  ++gEditorCount;
}

CGFEditorBase::~CGFEditorBase()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (--gEditorCount == 0) {
    for (CVruBmp*& bmp : gBitmaps) {
      delete bmp;
      bmp = nullptr;
    }
    delete gEditorLock;
    gEditorLock = nullptr;
  }
}

CVruBmp** CGFEditorBase::GetBitmaps() { return gBitmaps; }

CVruSemaphore* CGFEditorBase::EditorLock()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  return gEditorLock;
}

int CGFEditorBase::InstanceCount()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  return gEditorCount;
}

const char* CGFEditorBase::GetModeTitle(int mode)
{
  return mode >= 0 && mode < kGFModeCount ? kModeTitles[mode] : "";
}

void CGFEditorBase::SetLowerPageCreator(int mode, GFLowerPageCreator creator)
{
  if (mode >= 0 && mode < kGFModeCount) creators_[mode] = creator;
}

void CGFEditorBase::ShowMessageBox(const char* text, const char* caption) { VruMessageBox(text, caption); }

void CGFEditorBase::RequestMode(CGFLayerBase*, int mode) { requestedMode_ = mode; }

// ---------------------------------------------------------------------------
// Pages.

void CGFEditorBase::DestroyPageNow(CVruWindowLayer* page)
{
  if (!page) return;
  if (CVruWindow* window = page->GetWindow()) window->RemoveLayer(page, false);
  page->Destroy();
  delete page;
}

template <class Page>
void CGFEditorBase::ClosePage(Page*& page)
{
  const VruRect rect = page->GetRect();
  DestroyPage(page);
  if (CVruWindow* window = GetWindow()) window->UpdateRect(&rect, false);
}

template <class Page, class Create, class Setup>
Page* CGFEditorBase::MakePage(Page* page, const char* allocText, const char* createText, Create create, Setup setup)
{
  if (!page) throw allocText;
  page->SetEditor(this);
  if (!create(page)) {
    delete page;
    throw createText;
  }
  page->SetRequestSink(this);
  setup(page);
  page->Show(false);
  page->RequestRefresh(false);
  return page;
}

bool CGFEditorBase::Initialize()
{
  const char* error = nullptr;
  synth_ = core_ ? core_->GetSynth() : nullptr;
  if (!CreateBackLayer())
    error = "Failed to create back layer.";
  else if (!CreateUpperLcdLayer())
    error = "Failed to create upper layer.";
  else if (!CreateLowerLcdLayer(mode_))
    error = "Failed to create lower layer.";
  if (!error) return true;
  ShowMessageBox(error, "Error");
  DestroyPage(lower_);
  DestroyPage(upper_);
  DestroyPage(back_);
  return false;
}

void CGFEditorBase::Uninitialize()
{
  pendingListKind_ = kGFListNone;
  DestroyPage(list_);
  DestroyPage(about_);
  DestroyPage(lower_);
  DestroyPage(upper_);
  DestroyPage(back_);
}

bool CGFEditorBase::CreateBackLayer()
{
  try {
    back_ = MakePage(
        new (std::nothrow) CGFLayerBack(), "Failed to create background layer.", "Failed to create background layer.",
        [&](CGFLayerBack* page) { return page->Create(GetWindow(), core_, gBitmaps); }, [](CGFLayerBack*) {});
    return true;
  } catch (const char* e) {
    VruTrace("CGFEditorBase::CreateBackLayer() - %s", e);
    return false;
  }
}

bool CGFEditorBase::CreateUpperLcdLayer()
{
  try {
    upper_ = MakePage(
        new (std::nothrow) CGFLayerUpperLcd(), "Failed to create upper LCD layer.", "Failed to create upper LCD layer.",
        [&](CGFLayerUpperLcd* page) { return page->Create(kGFUpperX, kGFUpperY, GetWindow(), core_, gBitmaps); },
        [&](CGFLayerUpperLcd* page) { page->SetMode(mode_); });
    return true;
  } catch (const char* e) {
    VruTrace("CGFEditorBase::CreateUpperLcdLayer() - %s", e);
    return false;
  }
}

bool CGFEditorBase::CreateLowerLcdLayer(int mode)
{
  try {
    CGFLayerLowerLcd* old = lower_;
    GFLowerPageCreator creator = mode >= 0 && mode < kGFModeCount ? creators_[mode] : nullptr;
    MakePage(
        creator ? creator() : new (std::nothrow) CGFLayerLowerLcd(), "Failed to create lower LCD layer.",
        "Failed to create lower LCD layer.",
        [&](CGFLayerLowerLcd* page) { return page->Create(kGFLowerX, kGFLowerY, GetWindow(), core_, gBitmaps); },
        [&](CGFLayerLowerLcd* page) {
          // The new page listens to the core before the old one leaves it.
          lower_ = page;
          DestroyPage(old);
          page->SetEditor(this);
        });
    // A list or the About page stays above the new page.
    if (CVruWindow* window = GetWindow()) {
      if (list_) window->MoveLayer(list_, 0, false);
      if (about_) window->MoveLayer(about_, 0, false);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFEditorBase::CreateLowerLcdLayer() - %s", e);
    return false;
  }
}

void CGFEditorBase::SwitchMode()
{
  if (requestedMode_ < 0) return;
  pendingListKind_ = kGFListNone;
  CloseListLayer();
  if (GFIsPatchPageMode(mode_)) lastPatchMode_ = mode_;
  int mode = requestedMode_;
  if (mode == kGFModeLastPatch) mode = lastPatchMode_;
  prevMode_ = mode_;
  mode_ = mode;
  requestedMode_ = -1;
  if (upper_) upper_->SetMode(mode_);
  CreateLowerLcdLayer(mode_);
}

void CGFEditorBase::CheckAboutLayer()
{
  if (!about_ && showAbout_) {
    try {
      about_ = MakePage(
          new (std::nothrow) CGFLayerAbout(), "Out of memory for about layer.", "Failed to create about layer.",
          [&](CGFLayerAbout* page) { return page->Create(0, 0, GetWindow(), core_, gBitmaps); }, [](CGFLayerAbout*) {});
    } catch (const char* e) {
      VruTrace("CGFEditorBase::CheckAboutLayer() - %s", e);
      // Asked once: the logo can be clicked again.
      showAbout_ = false;
    }
  } else if (about_ && !showAbout_) {
    ClosePage(about_);
  }
}

void CGFEditorBase::CloseListLayer()
{
  if (!list_ || list_->GetKind() == pendingListKind_) return;
  if (list_->GetKind() == kGFListWave && list_->GetWaveListModeField() == kGFWaveListInsert)
    SetWaveListMode(kGFWaveListReplace);
  ClosePage(list_);
}

bool CGFEditorBase::OpenListLayer()
{
  if (list_ || pendingListKind_ < kGFListPatch || pendingListKind_ > kGFListWaveSeqWrite) return false;
  try {
    CGFLayerList* page = nullptr;
    switch (pendingListKind_) {
      case kGFListPatch: page = new (std::nothrow) CGFLayerListPatch(); break;
      case kGFListPatchWrite: page = new (std::nothrow) CGFLayerListPatchWrite(); break;
      case kGFListWave: page = new (std::nothrow) CGFLayerListWave(); break;
      case kGFListWaveSeq: page = new (std::nothrow) CGFLayerListWaveSeq(); break;
      default: page = new (std::nothrow) CGFLayerListWaveSeqWrite(); break;
    }
    MakePage(
        page, "Out of memory.", "Failed to create layer.",
        [&](CGFLayerList* list) { return list->Create(0, 0, GetWindow(), core_, gBitmaps, listRequest_.owner); },
        [&](CGFLayerList* list) {
          list_ = list;
          list->SetBankCount(listRequest_.bankCount);
          list->SetItemCount(listRequest_.itemCount);
          list->SetBank(listRequest_.bank);
          list->SelectItem(listRequest_.selected);
          for (int b = 0; b < 3; ++b) list->SetButtonValue(b, listRequest_.buttons[b]);
          if (list->GetKind() == kGFListWave) list->SetWaveListMode(waveListMode_);
        });
    if (about_)
      if (CVruWindow* window = GetWindow()) window->MoveLayer(about_, 0, false);
    return true;
  } catch (const char* e) {
    VruTrace("CGFEditorBase::OpenListLayer() - %s", e);
    // The request is spent: no new attempt on every tick.
    pendingListKind_ = kGFListNone;
    return false;
  }
}

void CGFEditorBase::OnIdle()
{
  CVruSemaphore* lock = EditorLock();
  if (!lock) return;
  // Held for the tick and given back however it ends; a tick that cannot
  // take the lock does nothing.
  CVruSemaphoreLock hold(*lock);
  if (!hold.Held()) return;
  // Inside a modal loop a page's handler is still running: its page and the
  // list it owns must outlive it.
  const bool modal = IsModal();
  if (!modal) {
    SwitchMode();
    CheckAboutLayer();
  }
  if (about_) about_->OnTimer();
  if (!modal) {
    CloseListLayer();
    OpenListLayer();
  }
  DeliverRelays();
  if (list_) list_->OnTimer();
  if (back_) back_->OnTimer();
  if (upper_) upper_->OnTimer();
  if (lower_) lower_->OnTimer();
  if (CVruWindow* window = GetWindow()) window->FlushDirtyRect();
}

void CGFEditorBase::RequestListLayer(const GFListRequest& request)
{
  listRequest_ = request;
  pendingListKind_ = request.kind;
}

void CGFEditorBase::RequestRefreshAll(bool immediate)
{
  CGFLayerBase* pages[] = {back_, upper_, lower_, list_, about_};
  for (CGFLayerBase* page : pages)
    if (page) page->RequestRefresh(immediate);
}

void CGFEditorBase::BroadcastPerfNoChanged(int number)
{
  if (upper_) upper_->OnPerfNoChanged(number);
  if (lower_) lower_->OnPerfNoChanged(number);
}

void CGFEditorBase::BroadcastPerfBankChanged(int bank)
{
  if (upper_) upper_->OnPerfBankChanged(bank);
  if (lower_) lower_->OnPerfBankChanged(bank);
}

void CGFEditorBase::BroadcastEditMenuButton(int button, int value)
{
  if (upper_) upper_->OnEditMenuButton(button, value);
  if (lower_) lower_->OnEditMenuButton(button, value);
}

void CGFEditorBase::NotifyWaveListModeChanged(int mode)
{
  if (lower_) lower_->OnWaveListModeChanged(mode);
}

void CGFEditorBase::SetWaveListMode(int mode)
{
  waveListMode_ = mode;
  NotifyWaveListModeChanged(mode);
}

// ---------------------------------------------------------------------------
// Selections and the joystick.

void CGFEditorBase::SetCurrentPart(int part, bool tellUpper)
{
  currentPart_ = part;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setCurrentPart(part);
  }
  if (tellUpper && upper_) upper_->EnableWriteButton();
}

void CGFEditorBase::SetCurrentOsc(int osc)
{
  currentOsc_ = osc;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setCurrentOsc(osc);
  }
}

void CGFEditorBase::CurrentPatchRef(int* bank, int* patch) const
{
  *bank = *patch = -1;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  const int b = core_->GetBank(), p = core_->GetProgram();
  *bank = synth_->getPartParameter(b, p, currentPart_, 0, 0);
  *patch = synth_->getPartParameter(b, p, currentPart_, 1, 0);
}

int CGFEditorBase::GetEditableOsc() const
{
  if (!core_ || !synth_) return currentOsc_;
  int bank = 0, patch = 0;
  CurrentPatchRef(&bank, &patch);
  int structure;
  {
    CGFCore::Guard guard(*core_);
    structure = synth_->getPatchParameter(bank, patch, kPatchStructure, 0);
  }
  if (structure == 0) return 0;
  if (structure == 1) {
    if (currentOsc_ == 1) return 0;
    if (currentOsc_ == 3) return 2;
  }
  return currentOsc_;
}

bool CGFEditorBase::IsWaveSeqOsc() const
{
  if (!core_ || !synth_) return false;
  int bank = 0, patch = 0;
  CurrentPatchRef(&bank, &patch);
  const int osc = GetEditableOsc();
  CGFCore::Guard guard(*core_);
  const int wave = synth_->getOscParameter(bank, patch, osc, 3, 0);
  return wave >= 0 && wave <= 31;
}

void CGFEditorBase::OnJoystickChanged(GFJoystickValue value)
{
  if (!core_ || !synth_) return;
  int xValue = 0, yValue = 0;
  GFJoystickToControllers(value, joystickPolarity_, &xValue, &yValue);
  {
    CGFCore::Guard guard(*core_);
    const int xController = synth_->getControllerNumber(2);
    const int yController = synth_->getControllerNumber(3);
    // A controller number of 0 means the axis sends nothing (controller 0
    // would select a bank).
    if (xController >= 1 && xController <= 95) SendJoystickController(xController, xValue);
    if (yController >= 1 && yController <= 95) SendJoystickController(yController, yValue);
  }
  flagB_ = false;
}

void CGFEditorBase::SendJoystickController(int controller, int value)
{
  // Straight to the synthesizer on channel 1: not echoed to the core's listeners.
  synth_->MidiIn(0xB0, controller, value, 0);
}

// ---------------------------------------------------------------------------
// Relays of the core.

void CGFEditorBase::OnPerfParamModified(int bank, int number, bool modified)
{
  perfSlot_.store(PackSlot(bank, number, modified), std::memory_order_release);
}

void CGFEditorBase::OnPatchParamModified(int part, int bank, int number, bool modified)
{
  if (part < 0 || part >= 8) return;
  patchSlot_[part].store(PackSlot(bank, number, modified), std::memory_order_release);
}

void CGFEditorBase::OnWaveSeqParamModified(int bank, int number, bool modified)
{
  waveSeqSlot_.store(PackSlot(bank, number, modified), std::memory_order_release);
}

void CGFEditorBase::OnPitchBendRangeChanged(int semitones)
{
  bendSlot_.store(kSlotValid | (static_cast<uint32_t>(semitones) & 0xFFFFu), std::memory_order_release);
}

void CGFEditorBase::DeliverRelays()
{
  CGFLayerBase* pages[] = {back_, upper_, lower_, list_};
  if (const uint32_t s = perfSlot_.exchange(0, std::memory_order_acquire))
    for (CGFLayerBase* page : pages)
      if (page) page->OnPerfParamModified(SlotBank(s), SlotNumber(s), SlotModified(s));
  for (int part = 0; part < 8; ++part)
    if (const uint32_t s = patchSlot_[part].exchange(0, std::memory_order_acquire))
      for (CGFLayerBase* page : pages)
        if (page) page->OnPatchParamModified(part, SlotBank(s), SlotNumber(s), SlotModified(s));
  if (const uint32_t s = waveSeqSlot_.exchange(0, std::memory_order_acquire))
    for (CGFLayerBase* page : pages)
      if (page) page->OnWaveSeqParamModified(SlotBank(s), SlotNumber(s), SlotModified(s));
  if (const uint32_t s = bendSlot_.exchange(0, std::memory_order_acquire))
    if (lower_) lower_->OnPitchBendRangeChanged(static_cast<int16_t>(s & 0xFFFFu));
}

// ---------------------------------------------------------------------------

namespace {
CGFLayerLowerLcd* NewSelectPerf() { return new (std::nothrow) CGFLayerSelectPerf(); }
CGFLayerLowerLcd* NewSelectPerfWrite() { return new (std::nothrow) CGFLayerSelectPerfWrite(); }
CGFLayerLowerLcd* NewEditFx() { return new (std::nothrow) CGFLayerEditFx(); }
CGFLayerLowerLcd* NewGlobal() { return new (std::nothrow) CGFLayerGlobal(); }
CGFLayerLowerLcd* NewEditPerf() { return new (std::nothrow) CGFLayerEditPerf(); }
CGFLayerLowerLcd* NewEditWaveSeq() { return new (std::nothrow) CGFLayerEditWaveSeq(); }
}  // namespace

void GFSelectPerformance(CGFCore* core, int bank, int number)
{
  if (!core) return;
  CGFCore::Guard guard(*core);
  core->SetBank(bank, 0);
  core->SetProgram(number, 0);
}

void GFInstallEditorPages(CGFEditorBase& editor)
{
  editor.SetLowerPageCreator(kGFModeSelectPerf, &NewSelectPerf);
  editor.SetLowerPageCreator(kGFModeSelectPerfWrite, &NewSelectPerfWrite);
  editor.SetLowerPageCreator(kGFModeEditFx, &NewEditFx);
  editor.SetLowerPageCreator(kGFModeGlobal, &NewGlobal);
  editor.SetLowerPageCreator(kGFModeEditPerf, &NewEditPerf);
  editor.SetLowerPageCreator(kGFModeEditWaveSeq, &NewEditWaveSeq);
}
