#include "corvane/editor/CZ4417GlobalLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "corvane/editor/CZ4417FooterLayer.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"
#include "paramvalues/ParamValues.h"

namespace {

constexpr int32_t kIdSlide = VstFourCC("slid");
constexpr int32_t kIdText = VstFourCC("etxt");
constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 10;
constexpr int kDisplay = 24;

constexpr int kRowTune = 0;
constexpr int kRowScale = 1;
constexpr int kRowFirstOffset = 2;
constexpr int kRowFirstReceive = 14;
constexpr int kRowFirstSource = 22;
constexpr int kRowFirstPolarity = 26;
constexpr int kRowKey = 30;
constexpr int kFirstNoteField = 9;
constexpr int kFixedScales = 3;

const char* const kKeyNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

bool IsOn(float v) { return v >= 0.5f; }

// The switch of a global row, and how its position follows the value.
int SwitchOfRow(int row)
{
  if (row >= kRowFirstReceive && row < kRowFirstReceive + 3) return row - kRowFirstReceive + 4;
  if (row >= kRowFirstPolarity && row < kRowFirstPolarity + 4) return row - kRowFirstPolarity;
  return -1;
}

}  // namespace

CZ4417GlobalLayer::CZ4417GlobalLayer() = default;

CZ4417GlobalLayer::~CZ4417GlobalLayer()
{
  if (IsCreated()) Destroy();
  DestroyMenus();
  DestroyControls();
}

bool CZ4417GlobalLayer::OnCreate()
{
  try {
    if (!CreateControls()) throw "Failed to create controls.";
    if (!CreateMenus()) throw "Faield to create menus.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417GlobalLayer::OnCreate() - %s", e);
    RemoveAllCtrls();
    DestroyMenus();
    DestroyControls();
    return false;
  }
}

bool CZ4417GlobalLayer::CreateControls()
{
  try {
    CVruBmp* background = Bitmap(GetBackgroundBitmapIndex());
    for (int i = 0; i < kSwitchCount; ++i) {
      const czglobal::Place& s = czglobal::kSwitches[i];
      CVruCtrlSlideSwitchParam p;
      p.x = s.x;
      p.y = s.y;
      p.bitmap = Bitmap(GetSwitchBitmapIndex());
      p.background = background;
      p.backgroundX = s.x;
      p.backgroundY = s.y;
      p.count = 2;
      auto* sw = new (std::nothrow) CVruCtrlSlideSwitch();
      if (!sw) throw "Failed to allocate memory for a Slide Switch.";
      switches_[i] = sw;
      if (!sw->Create(&p, kIdSlide, i)) throw "Failed to create a slide switch.";
      AddCtrl(sw, false);
      sw->Show(false);
      sw->SetListener(this);
      sw->SetCursor(kCursorHand);
    }
    for (int i = 0; i < kTextCount; ++i) {
      const czglobal::Place& t = czglobal::kTexts[i];
      CVruCtrlCharEditTextParam p;
      p.x = t.x;
      p.y = t.y;
      p.width = t.width;
      p.height = 0;
      p.charBitmap = Bitmap(GetFontBitmapIndex());
      p.background = background;
      p.backgroundX = t.x;
      p.backgroundY = t.y;
      p.glyphWidth = 0;
      p.glyphHeight = 0;
      p.lines = 1;
      p.columns = t.columns;
      if (i < 4) {
        p.minimum = 0;
        p.maximum = 95;
      } else if (i < 7) {
        p.minimum = 42000;
        p.maximum = 46000;
      } else if (i < 9) {
        p.minimum = 0;
        p.maximum = 15;
      } else {
        p.minimum = -990;
        p.maximum = 990;
      }
      p.step = i < 4 ? 1 : 10;
      p.selectedCharBitmap = Bitmap(GetSelectedFontBitmapIndex());
      auto* text = new (std::nothrow) CVruCtrlCharEditText();
      if (!text) throw "Failed to allocate memory for a EditText.";
      texts_[i] = text;
      if (!text->Create(&p, kIdText, i)) throw "Failed to create EditText.";
      text->SetMaxLength(t.columns + 1);
      AddCtrl(text, false);
      text->Show(false);
      text->SetListener(this);
      text->SetCursor(kCursorHand);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417GlobalLayer::CreateControls() - %s", e);
    RemoveAllCtrls();
    DestroyControls();
    return false;
  }
}

bool CZ4417GlobalLayer::CreateMenus()
{
  try {
    scaleMenu_ = new (std::nothrow) CVruPopupMenu();
    if (!scaleMenu_) throw "Out of memory for user scale menu.";
    if (!scaleMenu_->Create()) throw "Failed to create user scale menu.";
    for (int i = 0; i < 16; ++i) {
      char name[32] = {};
      CZ4417Vst::GetScaleName(i, name, sizeof name);
      scaleMenu_->InsertItem(i, i + 1, name);
    }
    scaleKeyMenu_ = new (std::nothrow) CVruPopupMenu();
    if (!scaleKeyMenu_) throw "Out of memory for scale key menu.";
    if (!scaleKeyMenu_->Create()) throw "Failed to create scale key menu.";
    for (int i = 0; i < 12; ++i) scaleKeyMenu_->InsertItem(i, i + 1, kKeyNames[i]);
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417GlobalLayer::CreateMenus() - %s", e);
    return false;
  }
}

void CZ4417GlobalLayer::DestroyMenus()
{
  for (CVruPopupMenu** m : {&scaleMenu_, &scaleKeyMenu_}) {
    if (!*m) continue;
    (*m)->Destroy();
    delete *m;
    *m = nullptr;
  }
}

void CZ4417GlobalLayer::DestroyControls()
{
  for (CVruCtrlSlideSwitch*& s : switches_) {
    if (!s) continue;
    s->Destroy();
    delete s;
    s = nullptr;
  }
  for (CVruCtrlCharEditText*& t : texts_) {
    if (!t) continue;
    t->Destroy();
    delete t;
    t = nullptr;
  }
}

bool CZ4417GlobalLayer::OnDestroy()
{
  RemoveAllCtrls();
  DestroyMenus();
  DestroyControls();
  return true;
}

void CZ4417GlobalLayer::OnIdle(int elapsedMs)
{
  for (CVruCtrlSlideSwitch* s : switches_)
    if (s) s->OnIdle(elapsedMs);
  for (CVruCtrlCharEditText* t : texts_)
    if (t) t->OnIdle(elapsedMs);
}

void CZ4417GlobalLayer::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  ctx->ClearRect(0, 0, GetWidth(), GetHeight());
  if (CVruBmp* back = Bitmap(GetBackgroundBitmapIndex())) ctx->DrawBitmap(0, 0, GetWidth(), GetHeight(), back, 0, 0);
  for (CVruCtrlSlideSwitch* s : switches_)
    if (s) s->Redraw(true, false);
  for (CVruCtrlCharEditText* t : texts_)
    if (t) t->Redraw(true, false);
}

void CZ4417GlobalLayer::OnGlobalParameterChanged(int row, float v, bool redraw)
{
  if (row < 0 || row > 31) return;
  char display[kDisplay + 1] = {};
  ReadGlobalParamDisplay(row, display, kDisplay);
  if (row == kRowTune) {
    if (texts_[5]) texts_[5]->EndEdit();
    const int x = static_cast<int>((420.0f + 40.0f * v) * 100.0f);
    for (int i = 4; i <= 6; ++i)
      if (texts_[i]) texts_[i]->SetValue(x, false);
    char tune[kDisplay + 2] = {};
    std::snprintf(tune, sizeof tune, " %s", display);
    if (texts_[4]) texts_[4]->SetText("A4=", redraw);
    if (texts_[5]) texts_[5]->SetText(tune, redraw);
    if (texts_[6]) texts_[6]->SetText("Hz", redraw);
  } else if (row == kRowScale) {
    if (texts_[7]) texts_[7]->SetText(display, redraw);
    const int s = GFNormalToIndex(v, 16, 0);
    CVruBmp* font = Bitmap(s < kFixedScales ? GetDimFontBitmapIndex() : GetFontBitmapIndex());
    for (int i = kFirstNoteField; i < kTextCount; ++i) {
      if (!texts_[i]) continue;
      texts_[i]->SetCharBitmap(font);
      if (redraw) texts_[i]->SetDirty();
    }
  } else if (row >= kRowFirstOffset && row < kRowFirstOffset + 12) {
    CVruCtrlCharEditText* t = texts_[row + 7];
    if (t) {
      t->EndEdit();
      t->SetValue(10 * GFNormalToIndex(v, 199, -99), false);
      t->SetText(display, redraw);
    }
  } else if (row >= kRowFirstReceive && row < kRowFirstReceive + 3) {
    if (CVruCtrlSlideSwitch* s = switches_[SwitchOfRow(row)]) s->SetValue(v < 0.5f ? 1 : 0, redraw);
  } else if (row >= kRowFirstSource && row < kRowFirstSource + 4) {
    if (texts_[row - kRowFirstSource]) texts_[row - kRowFirstSource]->SetText(display, redraw);
  } else if (row >= kRowFirstPolarity && row < kRowFirstPolarity + 4) {
    if (CVruCtrlSlideSwitch* s = switches_[SwitchOfRow(row)]) s->SetValue(IsOn(v) ? 1 : 0, redraw);
  } else if (row == kRowKey) {
    if (texts_[8]) texts_[8]->SetText(display, redraw);
  }
}

void CZ4417GlobalLayer::SetGlobal(int row, float value)
{
  if (!plugin_) return;
  {
    CzPluginLock hold(plugin_);
    plugin_->SetGlobalParam(row, value);
  }
  if (editor_) editor_->DeliverNotifications();
}

int CZ4417GlobalLayer::CurrentScale() { return GFNormalToIndex(ReadGlobalParam(kRowScale), 16, 0); }

void CZ4417GlobalLayer::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl) return;
  const int index = ctrl->GetId2();
  if (ctrl->GetId1() == kIdSlide) {
    if (index < 4) SetGlobal(kRowFirstPolarity + index, value != 0 ? 1.0f : 0.0f);
    else if (index < 7) SetGlobal(kRowFirstReceive + index - 4, value != 0 ? 0.0f : 1.0f);
  } else if (ctrl->GetId1() == kIdText) {
    if (index >= 4 && index <= 6) {
      SetGlobal(kRowTune, (static_cast<float>(value) / 100.0f - 420.0f) / 40.0f);
    } else if (index >= kFirstNoteField && index < kTextCount) {
      SetGlobal(kRowFirstOffset + index - kFirstNoteField, GFStepToNormal(value / 10, 199, -99));
    }
  }
}

void CZ4417GlobalLayer::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  if (!ctrl || ctrl->GetId1() != kIdText) return;
  const char* text = static_cast<const char*>(value);
  const int index = ctrl->GetId2();
  if (index >= 4 && index <= 6) {
    if (!text) return;
    char* end = nullptr;
    const double hz = std::strtod(text, &end);
    // Text that is no number, or no finite one, changes nothing.
    if (end == text || !std::isfinite(hz)) return;
    SetGlobal(kRowTune, static_cast<float>((hz - 420.0) / 40.0));
  } else if (index >= kFirstNoteField && index < kTextCount) {
    SetGlobal(index - 7, GFStepToNormal(CzLeadingInteger(text), 199, -99));
  }
}

bool CZ4417GlobalLayer::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl->GetId1() != kIdText) return false;
  const int index = ctrl->GetId2();
  if (index < 4) {
    TrackControllerMenu(index);
    return true;
  }
  if (index == 7) {
    TrackScaleMenu();
    return true;
  }
  if (index == 8) {
    TrackScaleKeyMenu();
    return true;
  }
  return false;
}

bool CZ4417GlobalLayer::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl->GetId1() != kIdText) return false;
  const int index = ctrl->GetId2();
  if (index >= 4 && index <= 6) {
    char display[kDisplay + 1] = {};
    ReadGlobalParamDisplay(kRowTune, display, kDisplay);
    if (texts_[5]) texts_[5]->BeginEdit(display);
    return true;
  }
  if (index >= kFirstNoteField && index < kTextCount) {
    if (CurrentScale() >= kFixedScales && texts_[index]) texts_[index]->BeginEdit("");
    return true;
  }
  return false;
}

bool CZ4417GlobalLayer::OnVruCtrlMouseMove(CVruCtrl*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorHand);
  return false;
}

bool CZ4417GlobalLayer::OnVruMouseMove(CVruMouse*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorArrow);
  return false;
}

bool CZ4417GlobalLayer::OnVruMouseRButtonDown(CVruMouse*, int, int, unsigned) { return true; }

void CZ4417GlobalLayer::TrackControllerMenu(int source)
{
  CVruPopupMenu* menu = editor_ ? editor_->GetCCListMenu() : nullptr;
  if (!menu) return;
  const int c = GFNormalToIndex(ReadGlobalParam(kRowFirstSource + source), 128, 0);
  menu->CheckAllItems(false);
  menu->CheckItem(c < 96 ? c + 1 : 0, true);
  const czglobal::Place& t = czglobal::kTexts[source];
  const int k = menu->TrackCommand(t.x, t.y, editor_);
  if (k <= 0) return;
  SetGlobal(kRowFirstSource + source, GFStepToNormal(k % 256, 128, 0));
}

void CZ4417GlobalLayer::TrackScaleMenu()
{
  if (!scaleMenu_ || !editor_) return;
  const int s = CurrentScale();
  scaleMenu_->CheckAllItems(false);
  scaleMenu_->CheckItem(s, true);
  const int p = scaleMenu_->Track(636, 115, editor_);
  if (p >= 0) SetGlobal(kRowScale, GFStepToNormal(p, 16, 0));
}

void CZ4417GlobalLayer::TrackScaleKeyMenu()
{
  if (!scaleKeyMenu_ || !editor_) return;
  const int k = GFNormalToIndex(ReadGlobalParam(kRowKey), 12, 0);
  scaleKeyMenu_->CheckAllItems(false);
  scaleKeyMenu_->CheckItem(k, true);
  const int p = scaleKeyMenu_->Track(726, 115, editor_);
  if (p >= 0) SetGlobal(kRowKey, GFStepToNormal(p, 12, 0));
}
