#include "corvane/editor/CZ4417VstEditor.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "corvane/editor/CZ4417AboutLayer.h"
#include "corvane/editor/CZ4417FooterLayer.h"
#include "corvane/editor/CZ4417LayerBase.h"
#include "corvane/editor/CZ4417ToolTipLayer.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSemaphore.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruClipboard.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"

namespace {

// The editors of several plug-in instances share the lock and the bitmaps;
// they may be built and deleted on different host threads.
std::mutex gSharedMutex;
int gEditorCount = 0;
CVruSemaphore* gEditorLock = nullptr;

// The tool tip's place and colours.
constexpr int kToolTipX = 218, kToolTipY = 399, kToolTipW = 300, kToolTipH = 40;
constexpr uint32_t kToolTipBack = 0xA000004Fu;
constexpr uint32_t kToolTipFrame = 0xFFFFFFFFu;
constexpr int kTextBuffer = 64;

// Takes a layer out of the window, lets `settle` quiet it (frozen,
// suppressed), destroys and deletes it.
template <class T, class Settle>
void DestroyLayer(CVruWindow* window, T*& layer, Settle settle)
{
  if (!layer) return;
  if (window) window->RemoveLayer(layer, false);
  settle(layer);
  layer->Destroy();
  delete layer;
  layer = nullptr;
}

template <class T>
void DestroyLayer(CVruWindow* window, T*& layer)
{
  DestroyLayer(window, layer, [](T*) {});
}

// A frozen layer no longer ticks while it goes.
void Freeze(CZ4417LayerBase* layer) { layer->SetFrozen(true); }

// Makes a layer the editor keeps in `slot`: "Already created." when it
// exists, "Out of memory." when it cannot be allocated, "Failed to create the
// layer." when `create` fails. A failure is traced under the operation's name
// and leaves no layer behind.
template <class Layer, class Make, class Create>
bool CreateLayerOnce(CVruWindow* window, const char* operation, Layer*& slot, Make make, Create create)
{
  Layer* layer = nullptr;
  try {
    if (slot) throw "Already created.";
    layer = make();
    if (!layer) throw "Out of memory.";
    if (!create(layer)) throw "Failed to create the layer.";
    slot = layer;
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::%s() - %s", operation, e);
    DestroyLayer(window, layer);
    return false;
  }
}

// A full-window layer of the editor (program list, About) at the window's
// origin, tied to the editor, the plug-in and the bitmaps.
template <class Layer>
bool CreateWindowLayer(CZ4417VstEditor* editor, CZ4417Vst* plugin, const char* operation, Layer*& slot)
{
  return CreateLayerOnce(editor, operation, slot, [] { return new (std::nothrow) Layer(); },
                         [&](Layer* layer) { return layer->Create(0, 0, editor, plugin, editor->GetBitmaps()); });
}

// An overlay that goes uncovers the whole window, redrawn at the next update.
template <class Layer>
void DestroyOverlay(CZ4417VstEditor* editor, Layer*& layer)
{
  if (!layer) return;
  DestroyLayer(editor, layer);
  editor->UpdateAll(false);
}

// The three messages of a menu made once: it exists, it cannot be
// allocated, the system menu cannot be made.
struct MenuMessages {
  const char* exists;
  const char* noMemory;
  const char* notCreated;
};

// Makes a menu the editor keeps in `slot` and lets `fill` add its items; a
// failure is traced under the operation's name and leaves no menu behind.
template <class Fill>
bool CreateMenuOnce(const char* operation, CVruPopupMenu*& slot, const MenuMessages& messages, Fill fill)
{
  CVruPopupMenu* menu = nullptr;
  try {
    if (slot) throw messages.exists;
    menu = new (std::nothrow) CVruPopupMenu();
    if (!menu) throw messages.noMemory;
    if (!menu->Create()) throw messages.notCreated;
    fill(menu);
    slot = menu;
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::%s() - %s", operation, e);
    delete menu;
    return false;
  }
}

void DestroyMenu(CVruPopupMenu*& menu)
{
  if (!menu) return;
  menu->Destroy();
  delete menu;
  menu = nullptr;
}

void SetBit(std::atomic<uint64_t>* words, int index)
{
  words[index >> 6].fetch_or(uint64_t{1} << (index & 63), std::memory_order_release);
}

}  // namespace

CzPluginLock::CzPluginLock(CZ4417Vst* plugin) : plugin_(plugin), held_(plugin && plugin->GetLock().Wait()) {}

CzPluginLock::~CzPluginLock()
{
  if (held_) plugin_->GetLock().Release();
}

// ---------------------------------------------------------------------------
// Life cycle.

CZ4417VstEditor::CZ4417VstEditor(CZ4417Vst* plugin) : CVruVstEditor(plugin), plugin_(plugin) {}

CZ4417VstEditor::~CZ4417VstEditor() = default;

int CZ4417VstEditor::GetEditorCount()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  return gEditorCount;
}

CVruSemaphore* CZ4417VstEditor::GetEditorLock()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  return gEditorLock;
}

bool CZ4417VstEditor::Initialize()
{
  if (initialized_) return true;
  {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    if (gEditorCount == 0) {
      gEditorLock = new CVruSemaphore(1);
      LoadBitmaps();
    }
    ++gEditorCount;
  }
  initialized_ = true;
  currentView_ = -1;
  wantedView_ = 0;
  panelLayer_ = nullptr;
  footerLayer_ = nullptr;
  toolTipLayer_ = nullptr;
  progListLayer_ = nullptr;
  aboutLayer_ = nullptr;
  ccListMenu_ = programMenu_ = controlMenu_ = nullptr;
  toolTipWanted_ = toolTipMovePending_ = progListWanted_ = aboutWanted_ = false;
  toolTipX_ = toolTipY_ = 0;
  toolTipParameter = -1;
  progListMode_ = progListPrevMode_ = -1;
  elapsedMs_ = 0;
  lastTickTime_ = VruGetTime();
  return true;
}

void CZ4417VstEditor::Uninitialize()
{
  if (!initialized_) return;
  // A host that did not close the window: it goes while the plug-in exists.
  if (isOpen()) close();
  initialized_ = false;
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (--gEditorCount == 0) {
    FreeBitmaps();
    delete gEditorLock;
    gEditorLock = nullptr;
  }
}

void CZ4417VstEditor::ProductString(char* text, int size)
{
  char product[kVstMaxProductStrLen + 1] = {};
  if (plugin_) plugin_->getProductString(product);
  product[kVstMaxProductStrLen] = '\0';
  std::snprintf(text, static_cast<size_t>(size), "%s", product);
}

bool CZ4417VstEditor::setKnobMode(VstInt32 mode)
{
  VruSetKnobMode(static_cast<int>(mode));
  return false;
}

bool CZ4417VstEditor::SetBusy(bool busy)
{
  CVruVstEditor::SetBusy(busy);
  SetLayersFrozen(busy);
  return busy;
}

// ---------------------------------------------------------------------------
// The window.

bool CZ4417VstEditor::OnCreate()
{
  if (!CVruVstEditor::OnCreate()) return false;
  ClearNotifications();
  windowOpen_.store(true, std::memory_order_release);
  CreateFooterLayer();
  CVruBmp** bitmaps = GetBitmaps();
  CreateToolTipLayer(bitmaps ? bitmaps[9] : nullptr);
  CreateCCListMenu();
  CreateProgramMenu();
  CreateCtrlRButtonMenu();
  elapsedMs_ = 0;
  lastTickTime_ = VruGetTime();
  ChangeView(wantedView_, 0);
  return true;
}

void CZ4417VstEditor::OnDestroy()
{
  windowOpen_.store(false, std::memory_order_release);
  RemoveAllLayers(false);
  DestroyMenu(controlMenu_);
  DestroyProgramMenu();
  DestroyMenu(ccListMenu_);
  aboutWanted_ = false;
  DestroyAboutLayer();
  CloseProgramList();
  DestroyProgListLayer();
  DestroyToolTipLayer();
  DestroyFooterLayer();
  DestroyPanelLayer();
  // The view shown now is shown again when the window reopens.
  if (currentView_ >= 0) wantedView_ = currentView_;
  currentView_ = -1;
  toolTipWanted_ = toolTipMovePending_ = progListWanted_ = aboutWanted_ = false;
  elapsedMs_ = 0;
  lastTickTime_ = VruGetTime();
  SetLearnTarget(-1);
  CVruVstEditor::OnDestroy();
}

// ---------------------------------------------------------------------------
// The tick.

void CZ4417VstEditor::OnUpdateTick()
{
  const uint32_t now = VruGetTime();
  elapsedMs_ = static_cast<int>(now - lastTickTime_);
  lastTickTime_ = now;
  DeliverNotifications();
  if (wantedView_ != currentView_) ChangeView(wantedView_, 0);
  if (panelLayer_) panelLayer_->OnTimer(elapsedMs_);
  if (footerLayer_) footerLayer_->OnTimer(elapsedMs_);
  ToolTipTick();
  if (!progListWanted_ && progListLayer_) DestroyProgListLayer();
  else if (progListWanted_ && !progListLayer_) CreateProgListLayer();
  else if (progListWanted_ && progListLayer_) progListLayer_->OnTimer(elapsedMs_);
  if (!aboutWanted_ && aboutLayer_) DestroyAboutLayer();
  else if (aboutWanted_ && !aboutLayer_) CreateAboutLayer();
  else if (aboutWanted_ && aboutLayer_) aboutLayer_->OnTimer(elapsedMs_);
}

void CZ4417VstEditor::ToolTipTick()
{
  if (!toolTipLayer_) return;
  if (!toolTipWanted_) {
    if (toolTipLayer_->IsShown()) toolTipLayer_->Hide(false);
    return;
  }
  if (!toolTipLayer_->IsShown()) toolTipLayer_->Show(false);
  if (toolTipMovePending_) {
    toolTipMovePending_ = false;
    toolTipLayer_->Move(toolTipX_, toolTipY_, false);
  }
  toolTipLayer_->OnTick(elapsedMs_);
}

void CZ4417VstEditor::SetToolTipText(const char* line1, const char* line2)
{
  if (!toolTipLayer_) return;
  if (!line1 && !line2) {
    toolTipWanted_ = false;
    return;
  }
  toolTipWanted_ = true;
  char a[kTextBuffer] = {}, b[kTextBuffer] = {};
  std::snprintf(a, sizeof a, "%s", line1 ? line1 : "");
  std::snprintf(b, sizeof b, "%s", line2 ? line2 : "");
  const int la = static_cast<int>(std::strlen(a)), lb = static_cast<int>(std::strlen(b));
  toolTipLayer_->SetColumns(la > lb ? la : lb, false);
  toolTipLayer_->SetText(0, a, false);
  toolTipLayer_->SetText(1, b, true);
}

void CZ4417VstEditor::SetToolTipPosition(int x, int y)
{
  toolTipX_ = x;
  toolTipY_ = y;
  toolTipMovePending_ = true;
}

// ---------------------------------------------------------------------------
// Views and the layers above them.

bool CZ4417VstEditor::ChangeView(int, int) { return false; }

void CZ4417VstEditor::RaiseOverlays()
{
  if (progListLayer_) MoveLayer(progListLayer_, 0, false);
  if (footerLayer_) {
    MoveLayer(footerLayer_, 0, false);
    footerLayer_->SetView(currentView_);
  }
  if (toolTipLayer_) MoveLayer(toolTipLayer_, 0, false);
  if (aboutLayer_) MoveLayer(aboutLayer_, 0, false);
}

void CZ4417VstEditor::WriteToSelection()
{
  if (!plugin_) return;
  const int program = progListLayer_ ? progListLayer_->GetDrawnSelection() : plugin_->getProgram();
  {
    CzPluginLock hold(plugin_);
    plugin_->WriteProgram(program);
  }
  DeliverNotifications();
}

void CZ4417VstEditor::OpenProgramList(int mode)
{
  progListPrevMode_ = progListMode_;
  progListMode_ = mode;
  progListWanted_ = true;
  if (plugin_) plugin_->writeSelectionOpen.store(mode == 1);
  int b = currentView_;
  if (progListLayer_) {
    progListLayer_->SetMode(mode, false);
    b = 4 - (mode != 0 ? 1 : 0);
  }
  if (footerLayer_) {
    footerLayer_->SetButton(b, 0, true);
    footerLayer_->SetButton(3, 1, true);
  }
}

void CZ4417VstEditor::CloseProgramList()
{
  if (plugin_) plugin_->writeSelectionOpen.store(false);
  if (footerLayer_) {
    footerLayer_->SetButton(3, 0, true);
    footerLayer_->SetButton(currentView_, 1, true);
  }
  progListWanted_ = false;
  progListMode_ = progListPrevMode_ = -1;
}

// ---------------------------------------------------------------------------
// Creating and destroying the layers.

bool CZ4417VstEditor::CreateFooterLayer()
{
  const bool made = CreateLayerOnce(
      this, "CreateFooterLayer", footerLayer_, [] { return new (std::nothrow) CZ4417FooterLayer(); },
      [this](CZ4417FooterLayer* layer) { return layer->Create(this, plugin_, GetBitmaps()); });
  if (!made) return false;
  footerLayer_->Show(false);
  AddLayer(footerLayer_, false);
  return true;
}

void CZ4417VstEditor::DestroyFooterLayer() { DestroyLayer(this, footerLayer_, Freeze); }

void CZ4417VstEditor::DestroyPanelLayer()
{
  if (!panelLayer_) return;
  DestroyLayer(this, panelLayer_, Freeze);
  SetLearnTarget(-1);
}

bool CZ4417VstEditor::CreateToolTipLayer(CVruBmp* font)
{
  const bool made = CreateLayerOnce(
      this, "CreateToolTipLayer", toolTipLayer_,
      [font] { return new (std::nothrow) CZ4417ToolTipLayer(font, kToolTipBack, kToolTipFrame); },
      [this](CZ4417ToolTipLayer* layer) { return layer->Create(kToolTipX, kToolTipY, kToolTipW, kToolTipH, this); });
  if (!made) return false;
  toolTipLayer_->Hide(false);
  AddLayer(toolTipLayer_, false);
  toolTipLayer_->RequestRedraw(false);
  toolTipLayer_->SetSuppressed(false);
  return true;
}

void CZ4417VstEditor::DestroyToolTipLayer()
{
  DestroyLayer(this, toolTipLayer_, [](CZ4417ToolTipLayer* layer) { layer->SetSuppressed(true); });
}

bool CZ4417VstEditor::CreateProgListLayer()
{
  if (!CreateWindowLayer(this, plugin_, "CreateProgListLayer", progListLayer_)) {
    // Asked once: a list that cannot be made is not tried on every tick.
    progListWanted_ = false;
    progListMode_ = progListPrevMode_ = -1;
    if (plugin_) plugin_->writeSelectionOpen.store(false);
    return false;
  }
  progListLayer_->SetProgram(plugin_ ? plugin_->getProgram() : 0, true);
  progListLayer_->Show(false);
  AddLayer(progListLayer_, false);
  if (footerLayer_) MoveLayer(footerLayer_, 0, false);
  if (toolTipLayer_) MoveLayer(toolTipLayer_, 0, false);
  if (aboutLayer_) MoveLayer(aboutLayer_, 0, false);
  progListLayer_->SetMode(progListMode_, true);
  return true;
}

void CZ4417VstEditor::DestroyProgListLayer() { DestroyOverlay(this, progListLayer_); }

bool CZ4417VstEditor::CreateAboutLayer()
{
  if (!CreateWindowLayer(this, plugin_, "CreateAboutLayer", aboutLayer_)) {
    aboutWanted_ = false;
    return false;
  }
  AddLayer(aboutLayer_, false);
  MoveLayer(aboutLayer_, 0, false);
  aboutLayer_->RequestRefresh(false);
  aboutLayer_->Show(false);
  return true;
}

void CZ4417VstEditor::DestroyAboutLayer() { DestroyOverlay(this, aboutLayer_); }

// ---------------------------------------------------------------------------
// Menus.

bool CZ4417VstEditor::CreateCCListMenu()
{
  static constexpr MenuMessages kMessages{"Menu is already created.", "Out of memory for menu.",
                                          "Failed to create menu."};
  return CreateMenuOnce("CreateCCListMenu", ccListMenu_, kMessages, [](CVruPopupMenu* menu) {
    menu->InsertItem(0, kCzMenuNone, "None");
    for (int c = 0; c < 96; ++c) {
      char name[32] = {};
      CZ4417Vst::GetControllerName(c, name, sizeof name);
      menu->InsertItem(1 + c, kCzMenuController + c, name);
      // Three columns of 32 controllers.
      if (c == 32 || c == 64) menu->SetColumnBreak(1 + c, true);
    }
  });
}

bool CZ4417VstEditor::CreateProgramMenu()
{
  if (programMenu_) return false;
  auto* menu = new (std::nothrow) CVruPopupMenu();
  if (!menu) return false;
  if (!menu->Create()) {
    delete menu;
    return false;
  }
  char product[64] = {};
  ProductString(product, sizeof product);
  char text[128];
  std::snprintf(text, sizeof text, "Copy %s Program", product);
  menu->InsertItem(0, 1, text);
  std::snprintf(text, sizeof text, "Paste %s Program", product);
  menu->InsertItem(1, 2, text);
  menu->InsertItem(2, 3, "Load Controller Map...");
  menu->InsertItem(3, 4, "Save Controller Map...");
  menu->InsertItem(4, 5, "Show Controller Assign");
  std::snprintf(text, sizeof text, "About %s", product);
  menu->InsertItem(5, 6, text);
  programMenu_ = menu;
  return false;
}

void CZ4417VstEditor::DestroyProgramMenu() { DestroyMenu(programMenu_); }

bool CZ4417VstEditor::CreateCtrlRButtonMenu()
{
  static constexpr MenuMessages kMessages{"Already created.", "Out of memory.", "Failed to create menu."};
  return CreateMenuOnce("CreateCtrlRButtonMenu", controlMenu_, kMessages, [this](CVruPopupMenu* menu) {
    menu->InsertItem(0, 0, "Control Change");
    menu->SetSubMenu(0, ccListMenu_);
    menu->InsertItem(1, kCzMenuLearn, "Learn");
  });
}

void CZ4417VstEditor::TrackProgramMenu(int x, int y)
{
  if (!programMenu_) return;
  programMenu_->EnableItem(1, VruClipboard::IsFormatAvailable(clipboardFormat_));
  const bool shown = plugin_ && plugin_->controllerAssignShown.load();
  programMenu_->SetItemText(4, panelLayer_ && !shown ? "Show Controller Assign" : "Hide Controller Assign");
  const int chosen = programMenu_->Track(x, y, this);
  switch (chosen) {
    case 0: CopyProgramToClipboard(); break;
    case 1: PasteProgramFromClipboard(); break;
    case 2: OpenLoadControllerMapDialog(); break;
    case 3: OpenSaveControllerMapDialog(); break;
    case 4:
      if (panelLayer_) {
        if (!shown) panelLayer_->ShowControllerAssign();
        else panelLayer_->HideControllerAssign();
      }
      break;
    case 5: aboutWanted_ = true; break;
    default: break;
  }
}

void CZ4417VstEditor::RegisterClipboardFormat(const char* name) { clipboardFormat_ = VruClipboard::RegisterFormat(name); }

// ---------------------------------------------------------------------------
// Notifications: recorded here, handed to the layers on the editor thread.

void CZ4417VstEditor::ClearNotifications()
{
  for (auto& w : paramDirty_) w.store(0);
  globalDirty_.store(0);
  for (auto& w : assignDirty_) w.store(0);
  for (auto& w : keyDirty_) w.store(0);
  pendingProgram_.store(-1);
  nameChanged_.store(false);
  pendingModified_.store(-1);
  tempoChanged_.store(false);
  programWritten_.store(false);
  chunkLoaded_.store(false);
  refreshAll_.store(false);
  cancelPopup_.store(false);
  learnConsumed_.store(-1);
}

void CZ4417VstEditor::SetProgram(int program, bool)
{
  cancelPopup_.store(true, std::memory_order_release);
  pendingProgram_.store(program, std::memory_order_release);
}

void CZ4417VstEditor::OnProgramNameChanged(const char*, bool) { nameChanged_.store(true, std::memory_order_release); }

void CZ4417VstEditor::OnProgramWritten(int) { programWritten_.store(true, std::memory_order_release); }

void CZ4417VstEditor::OnParameterChanged(int index, float value, bool)
{
  if (index < 0 || index >= 128) return;
  paramValue_[index].store(value, std::memory_order_release);
  SetBit(paramDirty_, index);
}

void CZ4417VstEditor::OnGlobalParameterChanged(int row, float value, bool)
{
  if (row < 0 || row >= 32) return;
  globalValue_[row].store(value, std::memory_order_release);
  globalDirty_.fetch_or(1u << row, std::memory_order_release);
}

void CZ4417VstEditor::OnControllerAssignChanged(int parameter, int controller)
{
  if (parameter < 0 || parameter >= 128) return;
  assignController_[parameter].store(controller, std::memory_order_release);
  SetBit(assignDirty_, parameter);
}

void CZ4417VstEditor::OnModifiedChanged(bool modified)
{
  pendingModified_.store(modified ? 1 : 0, std::memory_order_release);
}

void CZ4417VstEditor::OnTempoChanged(float bpm)
{
  tempo_.store(bpm, std::memory_order_release);
  tempoChanged_.store(true, std::memory_order_release);
}

void CZ4417VstEditor::OnNoteOn(int key, int velocity)
{
  if (velocity == 0) {
    OnNoteOff(key);
    return;
  }
  key &= 127;
  keyDown_[key].store(true, std::memory_order_release);
  SetBit(keyDirty_, key);
}

void CZ4417VstEditor::OnNoteOff(int key)
{
  key &= 127;
  // A key struck twice stays down until both are released (the caller holds
  // the plug-in lock, so the count is current).
  if (plugin_ && plugin_->GetHeldKeyCount(key) != 0) return;
  keyDown_[key].store(false, std::memory_order_release);
  SetBit(keyDirty_, key);
}

void CZ4417VstEditor::OnAllNotesOff()
{
  for (int key = 0; key < 128; ++key) {
    keyDown_[key].store(false, std::memory_order_release);
    SetBit(keyDirty_, key);
  }
}

void CZ4417VstEditor::OnControlChange(int controller, int)
{
  // The control change arrives before the plug-in maps it, with the plug-in
  // lock held: a parameter that learns takes the controller at once.
  const int parameter = learnTarget_.exchange(-1, std::memory_order_acq_rel);
  if (parameter < 0 || !plugin_) return;
  plugin_->AssignControllerToParam(parameter, controller);
  learnConsumed_.store(parameter, std::memory_order_release);
}

void CZ4417VstEditor::CancelPopupMenu(int) { cancelPopup_.store(true, std::memory_order_release); }

void CZ4417VstEditor::OnChunkLoaded(bool) { chunkLoaded_.store(true, std::memory_order_release); }

void CZ4417VstEditor::SetLayersFrozen(bool frozen) { layersFrozen_.store(frozen, std::memory_order_release); }

void CZ4417VstEditor::RequestRefreshAll(bool) { refreshAll_.store(true, std::memory_order_release); }

void CZ4417VstEditor::DeliverNotifications()
{
  if (cancelPopup_.exchange(false, std::memory_order_acq_rel)) {
    // Text entry and mouse capture end before the state they edit is
    // replaced: this window's only. Both are process-wide, and another
    // editor's drag or typing belongs to that editor's thread.
    PlatNativeWindow* native = GetNativeWindow();
    if (CVruKey* key = CVruKey::GetInstance()) {
      VruKeyWindow w = key->GetFocusedWindow();
      if (native && w && (w == native || w->Owner() == native)) CVruKey::ReleaseFocus();
    }
    if (CVruMouse* mouse = CVruMouse::GetInstance())
      if (native && mouse->GetCaptureTarget() && PlatGetCapture() == native) CVruMouse::ReleaseCapture();
  }
  const int program = pendingProgram_.exchange(-1, std::memory_order_acq_rel);
  if (program >= 0) {
    if (panelLayer_) panelLayer_->SetProgram(program, true);
    if (footerLayer_) footerLayer_->SetProgram(program, true);
    if (progListLayer_) progListLayer_->SetProgram(program, true);
  }
  if (nameChanged_.exchange(false, std::memory_order_acq_rel) && plugin_) {
    char name[kTextBuffer] = {};
    {
      CzPluginLock hold(plugin_);
      plugin_->GetCurrentProgramName(name, 32, true);
    }
    if (panelLayer_) panelLayer_->OnProgramNameChanged(name, true);
    if (footerLayer_) footerLayer_->OnProgramNameChanged(name, true);
    if (progListLayer_) progListLayer_->OnProgramNameChanged(name, true);
  }
  const int modified = pendingModified_.exchange(-1, std::memory_order_acq_rel);
  if (modified >= 0) {
    if (footerLayer_) footerLayer_->OnModifiedChanged(modified != 0);
    if (progListLayer_) progListLayer_->OnModifiedChanged(modified != 0);
  }
  for (int w = 0; w < 2; ++w) {
    uint64_t bits = paramDirty_[w].exchange(0, std::memory_order_acq_rel);
    while (bits) {
      const int i = w * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      if (panelLayer_) panelLayer_->OnParameterChanged(i, paramValue_[i].load(std::memory_order_acquire), true);
    }
  }
  uint32_t rows = globalDirty_.exchange(0, std::memory_order_acq_rel);
  while (rows) {
    const int r = __builtin_ctz(rows);
    rows &= rows - 1;
    if (panelLayer_) panelLayer_->OnGlobalParameterChanged(r, globalValue_[r].load(std::memory_order_acquire), true);
  }
  for (int w = 0; w < 2; ++w) {
    uint64_t bits = assignDirty_[w].exchange(0, std::memory_order_acq_rel);
    while (bits) {
      const int p = w * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      if (panelLayer_)
        panelLayer_->OnControllerAssignChanged(p, assignController_[p].load(std::memory_order_acquire));
    }
  }
  const int learned = learnConsumed_.exchange(-1, std::memory_order_acq_rel);
  if (learned >= 0 && panelLayer_ && panelLayer_->GetLearnParameter() == learned) panelLayer_->SetLearnParameter(-1);
  for (int w = 0; w < 2; ++w) {
    uint64_t bits = keyDirty_[w].exchange(0, std::memory_order_acq_rel);
    while (bits) {
      const int key = w * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      if (!panelLayer_) continue;
      if (keyDown_[key].load(std::memory_order_acquire)) panelLayer_->OnNoteOn(key, 127);
      else panelLayer_->OnNoteOff(key);
    }
  }
  if (tempoChanged_.exchange(false, std::memory_order_acq_rel) && panelLayer_)
    panelLayer_->OnTempoChanged(tempo_.load(std::memory_order_acquire));
  if (programWritten_.exchange(false, std::memory_order_acq_rel) && progListLayer_) progListLayer_->RequestRefresh(false);
  if (chunkLoaded_.exchange(false, std::memory_order_acq_rel)) {
    if (progListLayer_) {
      progListLayer_->SetProgram(plugin_ ? plugin_->getProgram() : 0, true);
      progListLayer_->RequestRefresh(false);
    }
    if (footerLayer_) footerLayer_->RequestRefresh(false);
  }
  if (refreshAll_.exchange(false, std::memory_order_acq_rel)) {
    CZ4417LayerBase* layers[] = {panelLayer_, footerLayer_, progListLayer_, aboutLayer_};
    for (CZ4417LayerBase* layer : layers)
      if (layer) layer->RequestRefresh(false);
  }
}
