#include "corvane/editor/CZ4417FooterLayer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCharString.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"

namespace {

constexpr int32_t kIdEdit = VstFourCC("cedi");
constexpr int32_t kIdButton = VstFourCC("cbtn");
constexpr int32_t kIdListButton = VstFourCC("btn ");
constexpr int kFooterBack = 8;
constexpr int kFieldFont = 10;
constexpr int kSelectedFont = 12;
constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 10;
constexpr int kStepsPerProgram = 40;

struct FieldSpec {
  int x, y, width, columns;
};
constexpr FieldSpec kFields[2] = {{49, 38, 24, 4}, {73, 38, 96, 16}};

struct ButtonSpec {
  int x, y, bitmap, values;
};
constexpr ButtonSpec kFooterButtons[CZ4417FooterLayer::kButtonCount] = {
    {475, 11, 14, 2}, {536, 11, 15, 2}, {597, 11, 16, 2}, {658, 11, 17, 2},
    {719, 11, 18, 2}, {8, 37, 19, 1},   {26, 37, 20, 1}};

// The program list: its buttons relative to (393, 178).
constexpr int kListButtonX = 393, kListButtonY = 178;
constexpr int kListButtonOffset[CZ4417ProgListLayer::kButtonCount] = {57, 114, 171, 228, 171, 228, 0};
constexpr int kListButtonBitmap[CZ4417ProgListLayer::kButtonCount] = {0, 1, 2, 3, 4, 5, 7};

}  // namespace

int CzLeadingInteger(const char* text)
{
  if (!text) return 0;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// ---------------------------------------------------------------------------
// Footer.

CZ4417FooterLayer::CZ4417FooterLayer() = default;

CZ4417FooterLayer::~CZ4417FooterLayer()
{
  if (IsCreated()) Destroy();
  DestroyControls();
}

bool CZ4417FooterLayer::Create(CZ4417VstEditor* editor, CZ4417Vst* plugin, CVruBmp** bitmaps)
{
  if (!CZ4417LayerBase::Create(0, kTop, editor, plugin, bitmaps)) {
    VruTrace("CZ4417FooterLayer::Create() - %s", "Failed to call CZ4417LayerBase::Create().");
    return false;
  }
  return true;
}

bool CZ4417FooterLayer::OnCreate()
{
  try {
    if (!CreateControls()) throw "Failed to create controls.";
    if (!CreateProgramListMenu()) throw "Failed to call CreateProgramListMenu().";
    RequestRefresh(false);
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417FooterLayer::OnCreate() - %s", e);
    RemoveAllCtrls();
    DestroyControls();
    return false;
  }
}

bool CZ4417FooterLayer::CreateControls()
{
  try {
    if (!CreateCmnEditTexts()) throw "Failed to call CreateCmnEditTexts().";
    if (!CreateCmnButtons()) throw "Failed to call CreateCmnButtons().";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417FooterLayer::CreateControls() - %s", e);
    return false;
  }
}

bool CZ4417FooterLayer::CreateCmnEditTexts()
{
  try {
    CVruCtrlCharEditText** fields[2] = {&numberField_, &nameField_};
    for (int i = 0; i < 2; ++i) {
      const FieldSpec& f = kFields[i];
      CVruCtrlCharEditTextParam p;
      p.x = f.x;
      p.y = f.y;
      p.width = f.width;
      p.height = 9;
      p.charBitmap = Bitmap(kFieldFont);
      p.background = Bitmap(kFooterBack);
      p.backgroundX = f.x;
      p.backgroundY = f.y;
      p.glyphWidth = 6;
      p.glyphHeight = 0;
      p.lines = 1;
      p.columns = f.columns;
      p.minimum = 0;
      p.maximum = 32 * kStepsPerProgram - 1;
      p.step = 2;
      p.selectedCharBitmap = Bitmap(kSelectedFont);
      auto* field = new (std::nothrow) CVruCtrlCharEditText();
      if (!field) throw "Out of memory.";
      *fields[i] = field;
      if (!field->Create(&p, kIdEdit, i)) throw "Failed to create a Edit Text.";
      field->SetMaxLength(f.columns + 1);
      AddCtrl(field, false);
      field->Show(false);
      field->SetListener(this);
      field->SetCursor(kCursorHand);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417FooterLayer::CreateCmnEditTexts() - %s", e);
    return false;
  }
}

bool CZ4417FooterLayer::CreateCmnButtons()
{
  try {
    for (int i = 0; i < kButtonCount; ++i) {
      const ButtonSpec& b = kFooterButtons[i];
      CVruCtrlButtonParam p;
      p.x = b.x;
      p.y = b.y;
      p.bitmap = Bitmap(b.bitmap);
      p.overlay = Bitmap(kFooterBack);
      p.overlayX = b.x;
      p.overlayY = b.y;
      p.count = b.values;
      auto* button = new (std::nothrow) CVruCtrlButton();
      if (!button) throw "Out of memory.";
      buttons_[i] = button;
      if (!button->Create(&p, kIdButton, i)) throw "Failed to create a button.";
      AddCtrl(button, false);
      button->Show(false);
      button->SetListener(this);
      button->SetCursor(kCursorHand);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417FooterLayer::CreateCmnButtons() - %s", e);
    return false;
  }
}

bool CZ4417FooterLayer::CreateProgramListMenu()
{
  try {
    programListMenu_ = new (std::nothrow) CVruPopupMenu();
    if (!programListMenu_) throw "Out of memory.";
    if (!programListMenu_->Create()) throw "Failed to create menu.";
    const int count = plugin_ ? plugin_->GetNumPrograms() : 0;
    for (int p = 0; p < count; ++p) programListMenu_->InsertItem(p, p + 1, "Dummy");
    UpdateProgramListMenu();
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417FooterLayer::CreateProgramListMenu() - %s", e);
    delete programListMenu_;
    programListMenu_ = nullptr;
    return false;
  }
}

void CZ4417FooterLayer::DestroyControls()
{
  CVruCtrl* ctrls[2 + kButtonCount] = {numberField_, nameField_};
  for (int i = 0; i < kButtonCount; ++i) ctrls[2 + i] = buttons_[i];
  for (CVruCtrl* c : ctrls) {
    if (!c) continue;
    c->Destroy();
    delete c;
  }
  numberField_ = nameField_ = nullptr;
  for (CVruCtrlButton*& b : buttons_) b = nullptr;
  if (programListMenu_) {
    programListMenu_->Destroy();
    delete programListMenu_;
    programListMenu_ = nullptr;
  }
}

bool CZ4417FooterLayer::OnDestroy()
{
  frozen_ = true;
  RemoveAllCtrls();
  DestroyControls();
  return true;
}

void CZ4417FooterLayer::OnIdle(int elapsedMs)
{
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->OnIdle(elapsedMs);
  HideToolTipWhenInside();
}

void CZ4417FooterLayer::HideToolTipWhenInside() { HideToolTipWithPointer(true); }

void CZ4417FooterLayer::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  ctx->ClearRect(0, 0, GetWidth(), GetHeight());
  if (CVruBmp* back = Bitmap(kFooterBack)) ctx->DrawBitmap(0, 0, 792, 52, back, 0, 0);
  SetProgram(plugin_ ? plugin_->getProgram() : 0, false);
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->Redraw(true, false);
  UpdateAll(false);
}

void CZ4417FooterLayer::OnModifiedChanged(bool)
{
  char name[32] = {};
  ReadCurrentProgramName(name, sizeof name);
  OnProgramNameChanged(name, true);
}

void CZ4417FooterLayer::OnProgramNameChanged(const char* name, bool redraw)
{
  if (numberField_) numberField_->EndEdit();
  if (nameField_) nameField_->EndEdit();
  char number[16] = {};
  std::snprintf(number, sizeof number, "%03d:", plugin_ ? plugin_->getProgram() : 0);
  if (numberField_) numberField_->SetText(number, redraw);
  if (nameField_) nameField_->SetText(name ? name : "", redraw);
}

void CZ4417FooterLayer::SetView(int view)
{
  for (CVruCtrlButton* b : buttons_)
    if (b) b->SetValue(0, true);
  SetButton(view == 4 ? 3 : view, 1, true);
  RequestRefresh(false);
}

void CZ4417FooterLayer::SetProgram(int program, bool redraw)
{
  if (numberField_) numberField_->SetValue(program * kStepsPerProgram + kStepsPerProgram / 2, false);
  char name[32] = {};
  ReadCurrentProgramName(name, sizeof name);
  OnProgramNameChanged(name, redraw);
}

void CZ4417FooterLayer::SetButton(int button, int value, bool redraw)
{
  if (button < 0 || button >= kButtonCount || !buttons_[button]) return;
  buttons_[button]->SetValue(value, redraw);
}

void CZ4417FooterLayer::UpdateProgramListMenu()
{
  if (!programListMenu_ || !plugin_) return;
  programListMenu_->CheckAllItems(false);
  const int count = plugin_->GetNumPrograms();
  for (int p = 0; p < count; ++p) {
    char name[32] = {};
    ReadProgramName(p, name, 22, false);
    char text[48];
    std::snprintf(text, sizeof text, "%02d: %s", p, name);
    programListMenu_->SetItemText(p, text);
  }
}

void CZ4417FooterLayer::SelectAndFlush(int program)
{
  {
    CzPluginLock hold(plugin_);
    plugin_->SelectProgram(program, 0);
  }
  plugin_->FlushDisplayUpdate();
  if (editor_) editor_->DeliverNotifications();
}

void CZ4417FooterLayer::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || !plugin_ || !editor_) return;
  if (ctrl->GetId1() == kIdButton) {
    const int current = plugin_->getProgram();
    switch (ctrl->GetId2()) {
      case 0:
      case 1:
      case 2:
        if (editor_->IsProgListWanted()) editor_->CloseProgramList();
        editor_->RequestView(ctrl->GetId2());
        break;
      case 3:
        if (editor_->GetProgListMode() == 0 || editor_->GetProgListMode() == 1)
          editor_->CloseProgramList();
        else
          editor_->OpenProgramList(0);
        break;
      case 4:
        if (plugin_->writeSelectionOpen.load()) {
          editor_->WriteToSelection();
        } else {
          {
            CzPluginLock hold(plugin_);
            plugin_->WriteCurrentProgram();
          }
          editor_->DeliverNotifications();
        }
        plugin_->RequestDisplayUpdate(true);
        break;
      case 5:
        if (current - 1 >= 0) SelectAndFlush(current - 1);
        break;
      case 6:
        if (current + 1 < plugin_->GetNumPrograms()) SelectAndFlush(current + 1);
        break;
      default: break;
    }
  } else if (ctrl->GetId1() == kIdEdit && ctrl->GetId2() == 0) {
    const int program = value / kStepsPerProgram;
    if (program != plugin_->getProgram()) SelectAndFlush(program);
  }
}

void CZ4417FooterLayer::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  if (!ctrl || ctrl->GetId1() != kIdEdit || !plugin_) return;
  const char* text = static_cast<const char*>(value);
  if (ctrl->GetId2() == 0) {
    int program = CzLeadingInteger(text);
    const int count = plugin_->GetNumPrograms();
    if (program < 0) program = 0;
    if (program >= count) program = count - 1;
    if (program != plugin_->getProgram()) SelectAndFlush(program);
  } else if (ctrl->GetId2() == 1) {
    {
      CzPluginLock hold(plugin_);
      plugin_->SetEditBufferName(text ? text : "");
    }
    plugin_->RequestDisplayUpdate(true);
    if (editor_) editor_->DeliverNotifications();
  }
}

bool CZ4417FooterLayer::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned)
{
  if (ctrl && ctrl->GetId1() != kIdEdit)
    if (CVruKey* key = CVruKey::GetInstance())
      if (key->GetFocusedListener()) CVruKey::ReleaseFocus();
  return false;
}

bool CZ4417FooterLayer::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl->GetId1() != kIdEdit || !plugin_) return false;
  if (ctrl->GetId2() == 0 && numberField_) {
    char number[16] = {};
    std::snprintf(number, sizeof number, "%03d", plugin_->getProgram());
    numberField_->BeginEdit(number);
    return true;
  }
  if (ctrl->GetId2() == 1 && nameField_) {
    char name[64] = {};
    ReadCurrentProgramName(name, sizeof name);
    nameField_->BeginEdit(name);
    return true;
  }
  return false;
}

bool CZ4417FooterLayer::OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl != nameField_ || !programListMenu_ || !plugin_ || !editor_) return false;
  UpdateProgramListMenu();
  const int current = plugin_->getProgram();
  programListMenu_->CheckItem(current, true);
  const int chosen = programListMenu_->Track(kFields[1].x, kTop + kFields[1].y, editor_);
  if (chosen >= 0 && chosen != current) SelectAndFlush(chosen);
  return true;
}

bool CZ4417FooterLayer::OnVruCtrlMouseMove(CVruCtrl*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorHand);
  return false;
}

bool CZ4417FooterLayer::OnVruMouseMove(CVruMouse*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorArrow);
  return false;
}

// ---------------------------------------------------------------------------
// Program list.

CZ4417ProgListLayer::CZ4417ProgListLayer() = default;

CZ4417ProgListLayer::~CZ4417ProgListLayer()
{
  if (IsCreated()) Destroy();
  for (CVruCtrlButton*& b : buttons_) {
    delete b;
    b = nullptr;
  }
}

bool CZ4417ProgListLayer::OnCreate()
{
  try {
    if (!CreateButtons()) throw "Failed to call CreateButtons().";
    if (CVruBmp* font = Bitmap(GetListFontIndex())) {
      glyphWidth_ = font->GetWidth();
      glyphHeight_ = font->GetHeight() / 128;
      if (glyphWidth_ < 1) glyphWidth_ = 1;
      if (glyphHeight_ < 1) glyphHeight_ = 1;
    }
    selection_ = plugin_ ? plugin_->getProgram() : 0;
    SetMode(0, true);
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417ProgListLayer::OnCreate() - %s", e);
    RemoveAllCtrls();
    for (CVruCtrlButton*& b : buttons_) {
      delete b;
      b = nullptr;
    }
    return false;
  }
}

bool CZ4417ProgListLayer::CreateButtons()
{
  try {
    for (int i = 0; i < kButtonCount; ++i) {
      CVruCtrlButtonParam p;
      p.x = kListButtonX + kListButtonOffset[i];
      p.y = kListButtonY;
      p.bitmap = Bitmap(kListButtonBitmap[i]);
      p.count = 2;
      auto* button = new (std::nothrow) CVruCtrlButton();
      if (!button) throw "Out of memory.";
      buttons_[i] = button;
      if (!button->Create(&p, kIdListButton, i)) throw "Failed to create a button.";
      AddCtrl(button, false);
      button->SetListener(this);
      button->SetCursor(kCursorHand);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417ProgListLayer::CreateButtons() - %s", e);
    return false;
  }
}

bool CZ4417ProgListLayer::OnDestroy()
{
  RemoveAllCtrls();
  for (CVruCtrlButton*& b : buttons_) {
    if (!b) continue;
    b->Destroy();
    delete b;
    b = nullptr;
  }
  if (plugin_) plugin_->writeSelectionOpen.store(false);
  return true;
}

void CZ4417ProgListLayer::GetListRect(int* x, int* y, int* w, int* h) const
{
  const int width = (glyphWidth_ + 1) * 80;
  if (x) *x = (792 - width) / 2;
  if (y) *y = 32;
  if (w) *w = width;
  if (h) *h = glyphHeight_ * 8 + 72;
}

void CZ4417ProgListLayer::SetMode(int mode, bool force)
{
  if (mode == mode_ && !force) return;
  mode_ = mode;
  // Select mode: the four file buttons and the write-mode button; write
  // mode: OK, Cancel and the write-mode button lit.
  const bool write = mode == 1;
  for (int i = 0; i < kButtonCount; ++i) {
    CVruCtrlButton* b = buttons_[i];
    if (!b) continue;
    const bool shown = i == 6 || (i < 4 ? !write : write);
    if (shown) {
      b->SetValue(i == 6 && write ? 1 : 0, true);
      b->Show(false);
    } else {
      b->Hide(false);
    }
  }
  RequestRefresh(false);
}

void CZ4417ProgListLayer::SetProgram(int program, bool)
{
  if (mode_ == 0) selection_ = program;
}

void CZ4417ProgListLayer::DrawBackground()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  ctx->ClearRect(0, 0, GetWidth(), GetHeight());
  ctx->SetFillColor(0xC0000000u);
  ctx->FillRect(0, 0, GetWidth(), GetHeight());
  int x = 0, y = 0, w = 0, h = 0;
  GetListRect(&x, &y, &w, &h);
  ctx->SetPenColor(0xFFFFFFFFu);
  ctx->SetPenWidth(1.0f);
  ctx->DrawRect(x, y, w, h);
}

void CZ4417ProgListLayer::DrawEntry(int program, bool highlighted, bool update)
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx || program < 0 || program >= 32) return;
  int lx = 0;
  GetListRect(&lx, nullptr, nullptr, nullptr);
  const int c = program / 8, r = program % 8;
  const int ew = EntryWidth(), eh = EntryHeight();
  const int tx = lx + 16 + c * ew, ty = r * eh + 40;
  const int rx = tx - 8, ry = r * eh + 36;
  // The same look however often it is drawn: the darkened window under the
  // entry's own fill.
  ctx->ClearRect(rx, ry, ew, eh);
  ctx->SetFillColor(0xC0000000u);
  ctx->FillRect(rx, ry, ew, eh);
  ctx->FillRect(rx, ry, ew, eh);
  if (highlighted) {
    ctx->SetPenColor(0xFFFFFFFFu);
    ctx->SetPenWidth(1.0f);
    ctx->DrawRect(rx, ry, ew, eh);
  }
  char name[32] = {};
  ReadProgramName(program, name, 24, false);
  char text[48];
  std::snprintf(text, sizeof text, "%02d: %s", program, name);
  VruFont font;
  font.bitmap = Bitmap(GetListFontIndex());
  font.glyphWidth = glyphWidth_;
  font.glyphHeight = glyphHeight_;
  // Within the entry: no text runs into the next column.
  VruDrawCharString(ctx, font, tx, ty, text, (ew - 16) / glyphWidth_);
  if (update) UpdateArea(rx, ry, ew, eh, false);
}

void CZ4417ProgListLayer::DoRefresh()
{
  DrawBackground();
  for (int p = 0; p < 32; ++p) DrawEntry(p, p == drawnSelection_, false);
  for (CVruCtrlButton* b : buttons_)
    if (b) b->Redraw(true, false);
  UpdateAll(false);
}

void CZ4417ProgListLayer::OnIdle(int elapsedMs)
{
  if (selection_ != drawnSelection_) {
    if (drawnSelection_ >= 0) DrawEntry(drawnSelection_, false, true);
    DrawEntry(selection_, true, true);
    drawnSelection_ = selection_;
  }
  for (CVruCtrlButton* b : buttons_)
    if (b) b->OnIdle(elapsedMs);
}

void CZ4417ProgListLayer::OnModifiedChanged(bool)
{
  if (!plugin_) return;
  const int current = plugin_->getProgram();
  DrawEntry(current, current == drawnSelection_, true);
}

int CZ4417ProgListLayer::ProgramAt(int x, int y) const
{
  int lx = 0, ly = 0, lw = 0, lh = 0;
  GetListRect(&lx, &ly, &lw, &lh);
  if (x < lx || y < ly || x >= lx + lw || y >= ly + lh) return -1;
  const int rx = x - lx, ry = y - ly;
  const int c = (rx - 8) / EntryWidth(), r = (ry - 4) / EntryHeight();
  if (c < 0 || c >= 4 || r < 0 || r >= 8) return -1;
  return r + 8 * c;
}

bool CZ4417ProgListLayer::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  CVruMouse::SetCapture(this, GetWindow());
  const int p = ProgramAt(x, y);
  if (p < 0 || !plugin_) return true;
  if (mode_ == 0) {
    if (p != plugin_->getProgram()) {
      {
        CzPluginLock hold(plugin_);
        plugin_->SelectProgram(p, 0);
      }
      plugin_->FlushDisplayUpdate();
      if (editor_) editor_->DeliverNotifications();
    }
  } else {
    selection_ = p;
  }
  return true;
}

bool CZ4417ProgListLayer::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  const int p = ProgramAt(x, y);
  if (p < 0 || !plugin_ || !editor_) return true;
  if (mode_ == 0) {
    editor_->CloseProgramList();
  } else {
    {
      CzPluginLock hold(plugin_);
      plugin_->WriteProgram(p);
    }
    editor_->DeliverNotifications();
    LeaveWriteMode();
  }
  return true;
}

bool CZ4417ProgListLayer::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (CVruMouse* mouse = CVruMouse::GetInstance())
    if (mouse->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this)) CVruMouse::ReleaseCapture();
  return true;
}

bool CZ4417ProgListLayer::OnVruMouseRButtonDown(CVruMouse*, int, int, unsigned) { return true; }

bool CZ4417ProgListLayer::OnVruMouseMove(CVruMouse*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorArrow);
  return true;
}

void CZ4417ProgListLayer::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int)
{
  if (!ctrl || ctrl->GetId1() != kIdListButton || !editor_) return;
  switch (ctrl->GetId2()) {
    case 0: editor_->OpenLoadBankDialog(); break;
    case 1: editor_->OpenSaveBankDialog(); break;
    case 2: editor_->OpenLoadProgramDialog(); break;
    case 3: editor_->OpenSaveProgramDialog(); break;
    case 4: ConfirmWrite(); break;
    case 5: CancelWrite(); break;
    case 6: editor_->OpenProgramList(1); break;
    default: break;
  }
}

void CZ4417ProgListLayer::ConfirmWrite()
{
  if (mode_ != 1 || !plugin_) return;
  if (drawnSelection_ >= 0) {
    {
      CzPluginLock hold(plugin_);
      plugin_->WriteProgram(drawnSelection_);
    }
    plugin_->FlushDisplayUpdate();
    if (editor_) editor_->DeliverNotifications();
  }
  LeaveWriteMode();
}

void CZ4417ProgListLayer::CancelWrite()
{
  if (mode_ != 1) return;
  LeaveWriteMode();
}

void CZ4417ProgListLayer::LeaveWriteMode()
{
  if (plugin_) plugin_->writeSelectionOpen.store(false);
  if (!editor_) return;
  if (editor_->GetProgListPrevMode() == 0)
    editor_->OpenProgramList(0);
  else
    editor_->CloseProgramList();
}
