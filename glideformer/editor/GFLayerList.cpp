#include "glideformer/editor/GFLayerList.h"

#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlScrollBar.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruWindow.h"
#include "glideformer/editor/GFEditorBase.h"

namespace {

constexpr int32_t kIdButton = 0x62757474;      // 'butt'
constexpr int32_t kIdBankButton = 0x626B6274;  // 'bkbt'
constexpr int32_t kIdScroll = 0x7363726F;      // 'scro'
constexpr int32_t kIdModeLed = 0x6D6C6564;     // 'mled'

// Positions of the bank buttons inside the box.
const int kBankButtonX[kGFBankCount] = {4, 46, 89, 132, 175, 218, 4, 46, 89, 132, 175};
const int kBankButtonY[kGFBankCount] = {22, 22, 22, 22, 22, 22, 35, 35, 35, 35, 35};

bool Inside(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

}  // namespace

// ---------------------------------------------------------------------------
// The owner interface: every report is optional.

void CGFLayerListListener::OnLayerListBankButton(CGFLayerList*, int) {}
void CGFLayerListListener::OnLayerListItemPressed(CGFLayerList*, int, int) {}
void CGFLayerListListener::OnLayerListItemReleased(CGFLayerList*, int, int) {}
void CGFLayerListListener::OnLayerListReserved3(CGFLayerList*) {}
void CGFLayerListListener::OnLayerListClose(CGFLayerList*) {}
void CGFLayerListListener::OnLayerListReserved5(CGFLayerList*) {}
void CGFLayerListListener::OnLayerListButton(CGFLayerList*, int, int, int) {}
void CGFLayerListListener::OnLayerListFill(CGFLayerList*, int) {}
void CGFLayerListListener::OnLayerListOpened(CGFLayerList*) {}
void CGFLayerListListener::OnLayerListClosed(CGFLayerList*) {}
void CGFLayerListListener::OnLayerListReserved10(CGFLayerList*) {}
void CGFLayerListListener::OnLayerListReserved11(CGFLayerList*) {}

// ---------------------------------------------------------------------------
// The list base.

CGFLayerList::CGFLayerList() = default;
CGFLayerList::~CGFLayerList() = default;

void CGFLayerList::SetTitle(const char* title)
{
  std::strncpy(title_, title, sizeof title_ - 1);
  title_[sizeof title_ - 1] = '\0';
}

bool CGFLayerList::Create(int x, int y, CVruWindow* window, CGFCore* core, CVruBmp** bitmaps,
                          CGFLayerListListener* owner)
{
  owner_ = owner;
  if (!CGFLayerBase::Create(x, y, window, core, bitmaps)) {
    VruTrace("CGFLayerList::Create() - %s", "Failed to call CGFLayerBase::Create().");
    return false;
  }
  return true;
}

bool CGFLayerList::OnCreate()
{
  try {
    for (int b = 0; b < 3; ++b) {
      CVruCtrlButtonParam param;
      param.x = GetButtonX(b);
      param.y = GetButtonY(b);
      param.bitmap = Bitmap(GetButtonBitmap(b));
      param.count = 3;
      buttons_[b] = MakeButton(param, kIdButton, b, IsButtonVisible(b));
      if (!buttons_[b]) throw "Failed to create button.";
    }
    pressBank_ = pressed_ = -1;
    if (owner_) owner_->OnLayerListOpened(this);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerList::OnCreate() - %s", e);
    return false;
  }
}

bool CGFLayerList::OnDestroy()
{
  if (owner_) owner_->OnLayerListClosed(this);
  RemoveAllCtrls();
  for (CVruCtrlButton*& button : bankButtons_) DestroyCtrl(button);
  for (CVruCtrlButton*& button : buttons_) DestroyCtrl(button);
  return true;
}

void CGFLayerList::SetBankCount(int count)
{
  bankCount_ = count;
  OnBankCountChanged();
}

void CGFLayerList::SetItemCount(int count)
{
  if (count < 0) count = 0;
  itemCount_ = count;
  try {
    texts_.assign(static_cast<size_t>(count) * kTextSize, '\0');
    itemDirty_.assign(static_cast<size_t>(count), 1);
  } catch (const std::bad_alloc&) {
    texts_.clear();
    itemDirty_.clear();
    itemCount_ = 0;
  }
  anyItemDirty_ = true;
  OnItemCountChanged();
}

bool CGFLayerList::SetBank(int bank)
{
  if (!CanSetBank(bank)) return false;
  bankShown_ = bank;
  OnBankChanged(bank);
  return true;
}

void CGFLayerList::SetItemText(int index, const char* text)
{
  if (index < 0 || index >= itemCount_ || !text) return;
  char* item = texts_.data() + static_cast<size_t>(index) * kTextSize;
  std::strncpy(item, text, kTextSize - 1);
  item[kTextSize - 1] = '\0';
  itemDirty_[static_cast<size_t>(index)] = 1;
  anyItemDirty_ = true;
}

const char* CGFLayerList::GetItemText(int index) const
{
  if (index < 0 || index >= itemCount_) return "";
  return texts_.data() + static_cast<size_t>(index) * kTextSize;
}

bool CGFLayerList::SelectItem(int index)
{
  if (!CanSelect(index)) return false;
  if (selected_ >= 0 && selected_ < itemCount_) itemDirty_[static_cast<size_t>(selected_)] = 1;
  if (index >= 0 && index < itemCount_) itemDirty_[static_cast<size_t>(index)] = 1;
  anyItemDirty_ = true;
  selected_ = index;
  OnSelectionChanged();
  return true;
}

bool CGFLayerList::SetTopIndex(int index)
{
  if (!CanSetTop(index)) return false;
  top_ = index;
  OnTopChanged();
  return true;
}

void CGFLayerList::SetButtonValue(int button, int value)
{
  if (button < 0 || button >= 3 || !buttons_[button]) return;
  buttons_[button]->SetValue(value, true);
}

void CGFLayerList::ReleasePress()
{
  if (pressed_ >= 0 && owner_) owner_->OnLayerListItemReleased(this, pressBank_, pressed_);
  pressBank_ = pressed_ = -1;
}

void CGFLayerList::OnListReserved(int) {}
void CGFLayerList::SetWaveListMode(int mode) { waveListMode_ = mode; }
bool CGFLayerList::PassClickOutside(int, int) { return false; }
bool CGFLayerList::OnListReserved2(int, int) { return false; }
void CGFLayerList::OnBankCountChanged() {}
bool CGFLayerList::CanSetBank(int bank) { return bank >= 0 && bank < bankCount_; }
void CGFLayerList::OnBankChanged(int bank)
{
  if (owner_) owner_->OnLayerListFill(this, bank);
}
void CGFLayerList::OnItemCountChanged() {}
// -1 clears the selection; other negative indices name no item.
bool CGFLayerList::CanSelect(int index) { return index >= -1 && index < itemCount_; }
void CGFLayerList::OnSelectionChanged() {}
bool CGFLayerList::CanSetTop(int index) { return index >= 0 && index < itemCount_; }
void CGFLayerList::OnTopChanged() {}
void CGFLayerList::DrawReserved() {}

// The box lies over the panel and the display pages. Its fill lets what is
// under it show dimly, so under the box the list lays the bare panel picture
// first: the box shows as the panel dimmed, and no line or text of the page
// below runs through the rows.
void CGFLayerList::DrawBackplate(CVruContext* context, int x, int y, int width, int height)
{
  context->ClearRect(x, y, width, height);
  if (CVruBmp* panel = Bitmap(kGFBmpPanel)) context->DrawBitmap(x, y, width, height, panel, x, y);
}

void CGFLayerList::DrawBox(CVruContext* context)
{
  DrawBackplate(context, box_.x, box_.y, box_.width, box_.height);
  context->SetFillColor(boxFill_);
  context->FillRect(box_.x, box_.y, box_.width, box_.height);
}

void CGFLayerList::DrawBorder(CVruContext* context)
{
  context->SetPenWidth(1.0f);
  context->SetPenColor(borderPen_);
  context->DrawRect(box_.x + border_.x, box_.y + border_.y, border_.width, border_.height);
}

void CGFLayerList::DrawTitle(CVruContext* context)
{
  context->DrawCharString(box_.x + titlePos_[0], box_.y + titlePos_[1], title_, static_cast<int>(std::strlen(title_)),
                          Bitmap(titleFont_), 0, 0);
}

bool CGFLayerList::PlaceOf(int index, int* x, int* y) const
{
  const int p = index - top_;
  if (p < 0 || p >= rows_ * columns_) return false;
  *x = box_.x + itemArea_.x + kPlaceWidth * (p / rows_);
  *y = box_.y + itemArea_.y + kPlaceHeight * (p % rows_);
  return true;
}

void CGFLayerList::DrawItem(CVruContext* context, int index, bool update)
{
  int x = 0, y = 0;
  if (!context || !PlaceOf(index, &x, &y)) return;
  const bool selected = index == selected_;
  DrawBackplate(context, x, y, kPlaceWidth, kPlaceHeight);
  context->SetFillColor(selected ? selectedFill_ : normalFill_);
  context->FillRect(x, y, kPlaceWidth, kPlaceHeight);
  if (index >= 0 && index < itemCount_) {
    const char* text = GetItemText(index);
    context->DrawCharString(x + textOffset_[0], y + textOffset_[1], text, static_cast<int>(std::strlen(text)),
                            Bitmap(selected ? selectedFont_ : normalFont_), 0, 0);
  }
  if (update) InvalidateArea(x, y, kPlaceWidth, kPlaceHeight);
}

void CGFLayerList::DrawAllItems(CVruContext* context, bool update)
{
  for (int p = 0; p < rows_ * columns_; ++p) DrawItem(context, top_ + p, false);
  if (update) InvalidateArea(box_.x + itemArea_.x, box_.y + itemArea_.y, itemArea_.width, itemArea_.height);
}

int CGFLayerList::GetButtonX(int button)
{
  const int width = 41;
  const int right = box_.x + box_.width - buttonGap_;
  return right - width - (2 - button) * (width + buttonGap_);
}

int CGFLayerList::GetButtonY(int) { return 278; }
bool CGFLayerList::IsButtonVisible(int) { return false; }

int CGFLayerList::GetButtonBitmap(int button)
{
  const int bitmaps[3] = {kGFBmpApply, kGFBmpListOk, kGFBmpListCancel};
  return button >= 0 && button < 3 ? bitmaps[button] : kGFBmpApply;
}

void CGFLayerList::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  ctx->ClearRect(0, 0, GetLayerWidth(), GetLayerHeight());
  DrawBox(ctx);
  DrawBorder(ctx);
  DrawTitle(ctx);
  DrawAllItems(ctx, true);
  for (int i = 0; i < itemCount_; ++i) itemDirty_[static_cast<size_t>(i)] = 0;
  anyItemDirty_ = false;
  for (CVruCtrlButton* button : buttons_)
    if (button) button->Redraw(true, false);
}

void CGFLayerList::OnIdle(int elapsedMs)
{
  if (anyItemDirty_) {
    anyItemDirty_ = false;
    CVruOffscreenContext* ctx = GetOffscreenContext();
    for (int i = 0; i < itemCount_; ++i) {
      if (!itemDirty_[static_cast<size_t>(i)]) continue;
      itemDirty_[static_cast<size_t>(i)] = 0;
      DrawItem(ctx, i, true);
    }
  }
  for (CVruCtrlButton* button : buttons_)
    if (button) button->OnIdle(elapsedMs);
  for (CVruCtrlButton* button : bankButtons_)
    if (button) button->OnIdle(elapsedMs);
}

bool CGFLayerList::OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags)
{
  const int lx = x - box_.x, ly = y - box_.y;
  const int ix = lx - itemArea_.x, iy = ly - itemArea_.y;
  if (Inside(ix, iy, itemArea_.width, itemArea_.height)) return OnItemAreaLButtonDown(mouse, ix, iy, flags);
  if (Inside(lx, ly, box_.width, box_.height)) return true;
  return !PassClickOutside(x, y);
}

bool CGFLayerList::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  const int lx = x - box_.x, ly = y - box_.y;
  const int ix = lx - itemArea_.x, iy = ly - itemArea_.y;
  if (Inside(ix, iy, itemArea_.width, itemArea_.height)) return OnItemAreaLButtonDblClk(mouse, ix, iy, flags);
  if (Inside(lx, ly, box_.width, box_.height)) return true;
  return !PassClickOutside(x, y);
}

bool CGFLayerList::OnItemAreaLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  CVruMouse::SetCapture(this, GetWindow());
  const int index = (x / kPlaceWidth) * rows_ + y / kPlaceHeight + top_;
  pressBank_ = bankShown_;
  pressed_ = index;
  if (owner_) owner_->OnLayerListItemPressed(this, bankShown_, index);
  return true;
}

bool CGFLayerList::OnItemAreaLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  const int index = (x / kPlaceWidth) * rows_ + y / kPlaceHeight + top_;
  // A double click on an empty place names no item: no OK for it.
  if (owner_ && index >= 0 && index < itemCount_) owner_->OnLayerListButton(this, 1, bankShown_, index);
  return true;
}

bool CGFLayerList::OnVruMouseLButtonUp(CVruMouse* mouse, int, int, unsigned)
{
  CVruMouse* manager = mouse ? mouse : CVruMouse::GetInstance();
  const bool captured = manager && manager->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this);
  const bool ours = captured || pressed_ >= 0;
  if (captured) CVruMouse::ReleaseCapture();
  ReleasePress();
  return ours;
}

void CGFLayerList::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl) return;
  if (ctrl->GetId1() == kIdButton) {
    const int button = ctrl->GetId2();
    if (value != 0 || !owner_) return;
    // APPLY and OK without a selected item have nothing to apply.
    if ((button == 0 || button == 1) && selected_ < 0) return;
    owner_->OnLayerListButton(this, button, bankShown_, selected_);
  } else if (ctrl->GetId1() == kIdScroll) {
    SetTopIndex(rows_ * value);
  } else if (ctrl->GetId1() == kIdModeLed) {
    SetWaveListMode(ctrl->GetId2());
  }
}

// ---------------------------------------------------------------------------
// Bank buttons, shared by the lists that have them.

bool CGFLayerList::CreateWithBankButtons(const char* trace)
{
  try {
    if (!CGFLayerList::OnCreate()) throw "Failed to call CGFLayerList::OnCreate().";
    for (int b = 0; b < kGFBankCount; ++b) {
      CVruCtrlButtonParam param;
      param.x = box_.x + kBankButtonX[b];
      param.y = box_.y + kBankButtonY[b];
      param.bitmap = Bitmap(kGFBmpBankRam1 + b);
      param.count = 3;
      bankButtons_[b] = MakeButton(param, kIdBankButton, b, true);
      if (!bankButtons_[b]) throw "Failed to create bank button.";
    }
    return true;
  } catch (const char* e) {
    VruTrace(trace, e);
    return false;
  }
}

bool CGFLayerList::CreateBankList(const char* trace)
{
  if (!CreateWithBankButtons(trace)) return false;
  SetBankCount(1);
  SetItemCount(0);
  return true;
}

bool CGFLayerList::ForwardBankButton(CVruCtrl* ctrl, bool usable)
{
  if (!ctrl || ctrl->GetId1() != kIdBankButton) return false;
  if (usable && owner_) owner_->OnLayerListBankButton(this, ctrl->GetId2());
  return true;
}

void CGFLayerList::RefreshBankButtons(bool greyUnusable)
{
  UpdateBankButtons(false, greyUnusable);
  RedrawBankButtons();
}

void CGFLayerList::UpdateBankButtons(bool redraw, bool greyUnusable)
{
  for (int b = 0; b < kGFBankCount; ++b) {
    if (!bankButtons_[b]) continue;
    const int value = greyUnusable && b >= bankCount_ ? 2 : (b == bankShown_ ? 1 : 0);
    bankButtons_[b]->SetValue(value, redraw);
  }
}

void CGFLayerList::GreyUnusableBankButtons()
{
  for (int b = 0; b < kGFBankCount; ++b)
    if (bankButtons_[b]) bankButtons_[b]->SetValue(b < bankCount_ ? 0 : 2, true);
}

void CGFLayerList::RedrawBankButtons()
{
  for (CVruCtrlButton* button : bankButtons_)
    if (button) button->Redraw(true, false);
}

// ---------------------------------------------------------------------------
// Patch lists.

CGFLayerListPatch::CGFLayerListPatch()
{
  kind_ = kGFListPatch;
  bankCount_ = 11;
  itemCount_ = 36;
  rows_ = 18;
  textOffset_[0] = textOffset_[1] = 2;
  box_ = {4, 73, 264, 286};
  border_ = {2, 49, 260, 222};
  itemArea_ = {4, 52, 256, 216};
  SetTitle("PATCH LIST");
}

CGFLayerListPatch::~CGFLayerListPatch() = default;

bool CGFLayerListPatch::OnCreate() { return CreateBankList("CGFLayerListPatch::OnCreate() - %s"); }

void CGFLayerListPatch::OnBankCountChanged() { GreyUnusableBankButtons(); }

void CGFLayerListPatch::OnBankChanged(int bank)
{
  CGFLayerList::OnBankChanged(bank);
  UpdateBankButtons(true, true);
}

void CGFLayerListPatch::DoRefresh()
{
  CGFLayerList::DoRefresh();
  RefreshBankButtons(true);
}

void CGFLayerListPatch::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ForwardBankButton(ctrl, value != 2)) CGFLayerList::OnVruCtrlIntValueChanged(ctrl, value);
}

bool CGFLayerListPatch::PassClickOutside(int, int) { return true; }
bool CGFLayerListPatch::OnListReserved2(int, int) { return false; }
int CGFLayerListPatch::GetButtonY(int) { return box_.y + 273; }
bool CGFLayerListPatch::IsButtonVisible(int) { return true; }

CGFLayerListPatchWrite::CGFLayerListPatchWrite()
{
  kind_ = kGFListPatchWrite;
  box_ = {512, 73, 264, 275};
  SetTitle("WRITE PATCH");
}

// The upper display's OK and CANCEL serve this list.
bool CGFLayerListPatchWrite::IsButtonVisible(int) { return false; }

// ---------------------------------------------------------------------------
// Wave-sequence list (wave sequences and ROM waves of a bank).

CGFLayerListWaveSeq::CGFLayerListWaveSeq()
{
  kind_ = kGFListWaveSeq;
  bankCount_ = 11;
  itemCount_ = 516;
  rows_ = 17;
  textOffset_[0] = textOffset_[1] = 2;
  box_ = {4, 73, 264, 286};
  border_ = {2, 49, 260, 210};
  itemArea_ = {4, 52, 256, 204};
  SetTitle("WAVESEQ/WAVE LIST");
}

CGFLayerListWaveSeq::~CGFLayerListWaveSeq() = default;

bool CGFLayerListWaveSeq::OnCreate()
{
  try {
    if (!CreateWithBankButtons("CGFLayerListWaveSeq::OnCreate() - %s")) throw "Failed to call CGFLayerList::OnCreate().";
    scrollBar_ = new (std::nothrow) CVruCtrlScrollBar();
    if (!scrollBar_) throw "Out of memory for a bank button.";
    CVruCtrlScrollBarParam param;
    param.x = box_.x + 2;
    param.y = box_.y + border_.y + border_.height - 1;
    param.width = 260;
    param.height = 12;
    param.buttons = Bitmap(kGFBmpScrollHorizontal);
    param.vertical = 0;
    param.minimum = 0;
    param.maximum = 516;
    param.page = 2;
    param.lineStep = 1;
    param.pageStep = 2;
    param.trackColor = 0xFF3345A3u;
    param.backColor = boxFill_;
    if (!scrollBar_->Create(&param, kIdScroll, 0) || !AddCtrl(scrollBar_, false)) throw "Failed to create bank button.";
    scrollBar_->Show(false);
    scrollBar_->SetListener(this);
    SetBankCount(1);
    SetItemCount(0);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerListWaveSeq::OnCreate() - %s", e);
    return false;
  }
}

bool CGFLayerListWaveSeq::OnDestroy()
{
  RemoveAllCtrls();
  DestroyCtrl(scrollBar_);
  return CGFLayerList::OnDestroy();
}

void CGFLayerListWaveSeq::OnBankChanged(int bank)
{
  CGFLayerList::OnBankChanged(bank);
  UpdateBankButtons(true, false);  // the bank count greys nothing here
}

void CGFLayerListWaveSeq::OnItemCountChanged()
{
  if (!scrollBar_) return;
  const int columnsOfItems = (itemCount_ + rows_ - 1) / rows_;
  int maximum = columnsOfItems - columns_;
  if (maximum < 0) maximum = 0;
  scrollBar_->SetMax(maximum);
  scrollBar_->SetDirty();
}

void CGFLayerListWaveSeq::OnSelectionChanged()
{
  if (selected_ < top_ || selected_ >= top_ + rows_ * columns_) SetTopIndex((selected_ / rows_) * rows_);
}

void CGFLayerListWaveSeq::OnTopChanged() { RequestRefresh(false); }

void CGFLayerListWaveSeq::DoRefresh()
{
  CGFLayerList::DoRefresh();
  UpdateBankButtons(false, false);
  if (scrollBar_) scrollBar_->SetValue(top_ / rows_, false);
  RedrawBankButtons();
  if (scrollBar_) scrollBar_->Redraw(true, false);
}

void CGFLayerListWaveSeq::OnIdle(int elapsedMs)
{
  CGFLayerList::OnIdle(elapsedMs);
  if (scrollBar_) scrollBar_->OnIdle(elapsedMs);
}

void CGFLayerListWaveSeq::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ForwardBankButton(ctrl, true)) CGFLayerList::OnVruCtrlIntValueChanged(ctrl, value);
}

bool CGFLayerListWaveSeq::PassClickOutside(int, int) { return true; }
int CGFLayerListWaveSeq::GetButtonY(int) { return box_.y + 273; }
bool CGFLayerListWaveSeq::IsButtonVisible(int) { return true; }

// ---------------------------------------------------------------------------
// Wave list: one bank of ROM waves, INSERT and REPLACE lamps.

CGFLayerListWave::CGFLayerListWave()
{
  kind_ = kGFListWave;
  bankCount_ = 1;
  itemCount_ = 484;
  rows_ = 19;
  border_ = {2, 25, 260, 234};
  itemArea_ = {4, 28, 256, 228};
  SetTitle("WAVE LIST");
}

CGFLayerListWave::~CGFLayerListWave() = default;

bool CGFLayerListWave::OnCreate()
{
  try {
    if (!CGFLayerListWaveSeq::OnCreate()) throw "Failed to call parent class.";
    const int bitmaps[2] = {kGFBmpLedInsert, kGFBmpLedReplace};
    const int xs[2] = {3, 54};
    for (int i = 0; i < 2; ++i) {
      if (leds_[i]) throw "Mode Led is already created.";
      leds_[i] = new (std::nothrow) CVruCtrlLed();
      if (!leds_[i]) throw "Out of memory for Mode LED.";
      CVruCtrlLedParam param;
      param.x = box_.x + xs[i];
      param.y = box_.y + 275;
      param.bitmap = Bitmap(bitmaps[i]);
      param.frames = 2;
      if (!leds_[i]->Create(&param, kIdModeLed, i) || !AddCtrl(leds_[i], false)) throw "Failed to create Mode LED.";
      leds_[i]->SetBackColor(boxFill_, false);
      leds_[i]->Show(false);
      leds_[i]->SetListener(this);
    }
    for (CVruCtrlButton* button : bankButtons_)
      if (button) button->Hide(false);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerListWave::OnCreate() - %s", e);
    return false;
  }
}

bool CGFLayerListWave::OnDestroy()
{
  RemoveAllCtrls();
  DestroyCtrl(leds_[0]);
  DestroyCtrl(leds_[1]);
  return CGFLayerListWaveSeq::OnDestroy();
}

void CGFLayerListWave::ShowMode(bool redraw)
{
  for (int i = 0; i < 2; ++i)
    if (leds_[i]) leds_[i]->SetValue(i == waveListMode_ ? 1 : 0, redraw);
}

void CGFLayerListWave::SetWaveListMode(int mode)
{
  waveListMode_ = mode != 0 ? kGFWaveListReplace : kGFWaveListInsert;
  if (editor_) editor_->SetWaveListMode(mode);
  ShowMode(true);
}

void CGFLayerListWave::DoRefresh()
{
  CGFLayerListWaveSeq::DoRefresh();
  ShowMode(false);
  for (CVruCtrlLed* led : leds_)
    if (led) led->Redraw(true, false);
}

void CGFLayerListWave::OnIdle(int elapsedMs)
{
  CGFLayerListWaveSeq::OnIdle(elapsedMs);
  for (CVruCtrlLed* led : leds_)
    if (led) led->OnIdle(elapsedMs);
}

void CGFLayerListWave::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (ctrl && ctrl->GetId1() == kIdModeLed) {
    SetWaveListMode(ctrl->GetId2());
    return;
  }
  CGFLayerListWaveSeq::OnVruCtrlIntValueChanged(ctrl, value);
}

// ---------------------------------------------------------------------------
// Where to write a wave sequence: the three RAM banks.

CGFLayerListWaveSeqWrite::CGFLayerListWaveSeqWrite()
{
  kind_ = kGFListWaveSeqWrite;
  bankCount_ = 3;
  itemCount_ = 32;
  rows_ = 16;
  textOffset_[0] = textOffset_[1] = 2;
  box_ = {512, 73, 264, 250};
  border_ = {2, 49, 260, 198};
  itemArea_ = {4, 52, 256, 192};
  SetTitle("WRITE WAVESEQ");
}

CGFLayerListWaveSeqWrite::~CGFLayerListWaveSeqWrite() = default;

bool CGFLayerListWaveSeqWrite::OnCreate() { return CreateBankList("CGFLayerListWaveSeqWrite::OnCreate() - %s"); }

void CGFLayerListWaveSeqWrite::OnBankCountChanged() { GreyUnusableBankButtons(); }

void CGFLayerListWaveSeqWrite::OnBankChanged(int bank)
{
  CGFLayerList::OnBankChanged(bank);
  UpdateBankButtons(true, true);
}

void CGFLayerListWaveSeqWrite::OnTopChanged() { RequestRefresh(false); }

void CGFLayerListWaveSeqWrite::DoRefresh()
{
  CGFLayerList::DoRefresh();
  RefreshBankButtons(true);
}

void CGFLayerListWaveSeqWrite::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  // Only the RAM banks take a wave sequence, whatever their faces show.
  if (!ForwardBankButton(ctrl, ctrl && ctrl->GetId2() < kGFUserBankCount)) CGFLayerList::OnVruCtrlIntValueChanged(ctrl, value);
}

bool CGFLayerListWaveSeqWrite::PassClickOutside(int, int) { return true; }
int CGFLayerListWaveSeqWrite::GetButtonY(int) { return box_.y + 273; }
bool CGFLayerListWaveSeqWrite::IsButtonVisible(int) { return false; }
