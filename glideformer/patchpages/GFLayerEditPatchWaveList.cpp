// The patch page's wave list: the editor's wave-sequence list page opened on
// the current oscillator's wave bank, with that oscillator's wave selected.
// A press on an item plays it as a preview, APPLY or OK write it as the
// oscillator's wave, and while the list is open it follows the current
// oscillator.
#include <cstdio>

#include "framework/gui/VruCtrlButton.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/patchpages/GFLayerEditPatch.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int kBankButtons = 11;
constexpr int kPreviewKey = 60;
constexpr int kPreviewVelocity = 127;

// A RAM bank lists its 32 wave sequences, a ROM bank those and the 484 waves.
int ItemCount(int bank) { return bank < kGFUserBankCount ? 32 : kGFWaveNumberCount; }
// The item a wave number selects in a list of count items, or none.
int ItemOf(int number, int count) { return number >= 0 && number < count ? number : -1; }

}  // namespace

CGFLayerList* CGFLayerEditPatch::OwnWaveList()
{
  if (!editor_) return nullptr;
  CGFLayerList* list = editor_->GetListPage();
  if (!list || list->GetKind() != kGFListWaveSeq) return nullptr;
  if (editor_->GetListRequest().owner != static_cast<CGFLayerListListener*>(this)) return nullptr;
  return list;
}

void CGFLayerEditPatch::CloseWaveList()
{
  if (editor_) editor_->RequestCloseListLayer();
}

void CGFLayerEditPatch::OnTabList(int value)
{
  if (value & 1) {
    CloseWaveList();
    return;
  }
  if (!editor_) return;
  int bank = 0, number = 0;
  GetOscWave(m_iCurOsc, &bank, &number);
  GFListRequest request;
  request.owner = this;
  request.kind = kGFListWaveSeq;
  request.bankCount = kBankButtons;
  request.bank = bank;
  request.itemCount = ItemCount(bank);
  request.selected = ItemOf(number, request.itemCount);
  request.buttons[0] = 2;  // APPLY and OK wait for a choice
  request.buttons[1] = 2;
  request.buttons[2] = 0;
  editor_->RequestListLayer(request);
}

void CGFLayerEditPatch::OnLayerListOpened(CGFLayerList*) { SetEditPatchButtonValue(kGFTabList, 1, true); }
void CGFLayerEditPatch::OnLayerListClosed(CGFLayerList*) { SetEditPatchButtonValue(kGFTabList, 0, true); }

void CGFLayerEditPatch::FillWaveList(CGFLayerList* list, int bank)
{
  if (!core_ || !synth_) return;
  const int count = ItemCount(bank);
  char name[32];
  char text[48];
  CGFCore::Guard guard(*core_);
  for (int i = 0; i < count; ++i) {
    // A name that cannot be read leaves the number and the colon.
    if (synth_->getWaveName(bank, i, name, 0))
      std::snprintf(text, sizeof text, "%03d:%s", i, name);
    else
      std::snprintf(text, sizeof text, "%03d:", i);
    list->SetItemText(i, text);
  }
}

void CGFLayerEditPatch::OnLayerListFill(CGFLayerList* list, int bank)
{
  if (list) FillWaveList(list, bank);
}

void CGFLayerEditPatch::OnLayerListBankButton(CGFLayerList* list, int bank)
{
  if (!list) return;
  int oscBank = 0, number = 0;
  GetOscWave(m_iCurOsc, &oscBank, &number);
  const int count = ItemCount(bank);
  list->SetItemCount(count);
  list->SetBank(bank);
  list->SelectItem(bank == oscBank ? ItemOf(number, count) : -1);
  if (bank < kGFUserBankCount) list->SetTopIndex(0);
  if (bank != oscBank) list->RequestRefresh(false);
}

void CGFLayerEditPatch::OnLayerListItemPressed(CGFLayerList* list, int bank, int index)
{
  // A press on an empty place of the grid names no item.
  if (!list || index < 0 || index >= list->GetItemCount()) return;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->auditionWave(bank, index, kPreviewKey, kPreviewVelocity);
  }
  list->SelectItem(index);
  if (editor_ && editor_->GetListPage() && editor_->GetListPage()->GetKind() == kGFListWaveSeq) {
    list->SetButtonValue(0, 0);
    list->SetButtonValue(1, 0);
  }
}

void CGFLayerEditPatch::OnLayerListItemReleased(CGFLayerList*, int, int)
{
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  synth_->auditionWave(0, 0, kPreviewKey, 0);
}

void CGFLayerEditPatch::OnLayerListButton(CGFLayerList*, int button, int bank, int index)
{
  if (button == 0 || button == 1) {
    SetOscWave(m_iCurOsc, bank, index);
    RequestRefresh(false);
    if (button == 1) CloseWaveList();
  } else if (button == 2) {
    CloseWaveList();
  }
}

void CGFLayerEditPatch::OnLayerListClose(CGFLayerList*) { CloseWaveList(); }

void CGFLayerEditPatch::UpdateWaveList(int, int buttonValue)
{
  CGFLayerList* list = OwnWaveList();
  if (!list) return;
  int bank = 0, number = 0;
  GetOscWave(m_iCurOsc, &bank, &number);
  if (bank > 10) bank = 10;
  if (bank < 0) bank = 0;
  const int count = ItemCount(bank);
  const bool bankChanged = list->GetBankShown() != bank;
  list->SetItemCount(count);
  list->SetBank(bank);
  list->SelectItem(ItemOf(number, count));
  if (bank < kGFUserBankCount) list->SetTopIndex(0);
  if (buttonValue >= 0) {
    list->SetButtonValue(0, buttonValue);
    list->SetButtonValue(1, buttonValue);
  }
  if (bankChanged) list->RequestRefresh(false);
}
