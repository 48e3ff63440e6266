#include "corvane/editor/CCorvaneVstEditor.h"

#include <new>

#include "corvane/editor/CCorvaneBackLayerEdit.h"
#include "corvane/editor/CCorvaneBackLayerMain.h"
#include "corvane/editor/CZ4417GlobalLayer.h"
#include "corvane/plugin/CorvaneVst.h"
#include "framework/VruSemaphore.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"

namespace {

// Filled by the first editor of the process, emptied by the last (under the
// editors' shared mutex, see CZ4417VstEditor).
CVruBmp* gBitmaps[BitmapTable::kCount] = {};

}  // namespace

int BitmapTable::ResourceId(int index)
{
  if (index < 0 || index >= kCount) return -1;
  if (index < 8) return 10000 + index;
  if (index == 8) return 11000;
  if (index <= 13) return 11100 + (index - 9);
  if (index <= 20) return 11200 + (index - 14);
  if (index == 21) return 199;
  if (index == 22) return 128;
  if (index <= 24) return 186 + (index - 23);
  if (index <= 80) return 130 + (index - 25);
  if (index <= 91) return 188 + (index - 81);
  return 200 + (index - 92);
}

CCorvaneVstEditor::CCorvaneVstEditor(CCorvaneVst* plugin) : CZ4417VstEditor(plugin) {}

CCorvaneVstEditor::~CCorvaneVstEditor()
{
  // Closed and let go here, while this object's part still exists.
  if (isOpen()) close();
  Uninitialize();
}

bool CCorvaneVstEditor::Initialize()
{
  if (!CZ4417VstEditor::Initialize()) return false;
  RegisterClipboardFormat("CRVP");
  SetEditorRect(0, 0, kWidth, kHeight);
  if (CZ4417Vst* plugin = GetPlugin()) {
    plugin->setEditor(this);  // the host is offered the editor
    plugin->SetEditorLink(this);
  }
  return true;
}

CVruBmp** CCorvaneVstEditor::GetBitmaps() { return gBitmaps; }

bool CCorvaneVstEditor::LoadBitmaps()
{
  for (int i = 0; i < BitmapTable::kCount; ++i) {
    auto* bmp = new (std::nothrow) CVruBmp();
    if (!bmp) return false;
    if (!bmp->LoadBitmapResource(static_cast<uint16_t>(BitmapTable::ResourceId(i)))) {
      delete bmp;
      return false;
    }
    gBitmaps[i] = bmp;
  }
  return true;
}

void CCorvaneVstEditor::FreeBitmaps()
{
  for (CVruBmp*& bmp : gBitmaps) {
    if (!bmp) continue;
    bmp->Release();
    delete bmp;
    bmp = nullptr;
  }
}

void CCorvaneVstEditor::OnUpdateTick()
{
  CVruSemaphore* lock = GetEditorLock();
  if (!lock) return;
  // Held for the tick and given back however it ends; a tick that cannot
  // take the lock does nothing.
  CVruSemaphoreLock hold(*lock);
  if (!hold.Held()) return;
  CZ4417VstEditor::OnUpdateTick();
  FlushDirtyRect();
}

bool CCorvaneVstEditor::ChangeView(int view, int)
{
  if (GetPanelLayer() && GetCurrentView() == view) return true;
  SetToolTipText(nullptr, nullptr);
  CZ4417PanelLayer* panel = nullptr;
  try {
    switch (view) {
      case kCzViewMain: panel = new (std::nothrow) CCorvaneBackLayerMain(); break;
      case kCzViewEdit: panel = new (std::nothrow) CCorvaneBackLayerEdit(); break;
      case kCzViewGlobal: panel = new (std::nothrow) CCorvaneGlobalLayer(); break;
      default:
        VruMessageBox("Illegal View", "Test");
        // The request is spent: the view shown stays (the main panel when
        // none is shown yet).
        RequestView(GetCurrentView() >= 0 ? GetCurrentView() : kCzViewMain);
        return false;
    }
    if (!panel) throw "Out of memory.";
    if (!panel->Create(0, 0, this, GetPlugin(), GetBitmaps())) throw "Failed to create layer.";
    panel->Show(false);
    CZ4417PanelLayer* old = GetPanelLayer();
    SetPanelLayer(panel);
    SetCurrentView(view);
    panel = nullptr;
    if (old) {
      old->SetFrozen(true);
      RemoveLayer(old, false);
      old->Destroy();
      delete old;
      SetLearnTarget(-1);
    }
    GetPanelLayer()->RequestRefresh(false);
    RaiseOverlays();
    AddDirtyRect(nullptr);
    return true;
  } catch (const char* e) {
    VruTrace("CCorvaneVstEditor::ChangeView() - %s", e);
    if (panel) {
      RemoveLayer(panel, false);
      panel->Destroy();
      delete panel;
    }
    // The previous panel stays; the request is not tried again on every tick.
    if (GetCurrentView() >= 0) RequestView(GetCurrentView());
    return false;
  }
}

bool CzAttachCorvaneEditor(CCorvaneVst* plugin)
{
  if (!plugin) return false;
  auto* editor = new (std::nothrow) CCorvaneVstEditor(plugin);
  if (!editor) return false;
  editor->Initialize();
  return true;
}
