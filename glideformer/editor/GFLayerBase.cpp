#include "glideformer/editor/GFLayerBase.h"

#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruPopupMenu.h"
#include "framework/gui/VruWindow.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/shell/GFCore.h"

CGFLayerBase::CGFLayerBase()
{
  now_ = VruGetTime();
  lastTick_ = now_ - 1;
  elapsed_ = 1;
}

CGFLayerBase::~CGFLayerBase() = default;

void CGFLayerBase::OnPerfParamModified(int, int, bool) {}
void CGFLayerBase::OnPatchParamModified(int, int, int, bool) {}
void CGFLayerBase::OnWaveSeqParamModified(int, int, bool) {}
void CGFLayerBase::OnIdle(int) {}
void CGFLayerBase::DoRefresh() {}

void CGFLayerBase::OnJoystickChanged(GFJoystickValue value)
{
  if (editor_) editor_->OnJoystickChanged(value);
}

void CGFLayerBase::SetThingsAsProgramHasChanged(int) { VruTrace("layer base  SetThingsAsProgramHasChanged"); }

void CGFLayerBase::SetBankIndex2ShowOnly(int bank)
{
  if (editor_) editor_->SetBankIndex2ShowOnly(bank);
}

int CGFLayerBase::GetBankIndex2ShowOnly() { return editor_ ? editor_->GetBankIndex2ShowOnly() : -1; }

void CGFLayerBase::SetEditorFlagA(uint8_t flag)
{
  if (editor_) editor_->SetEditorFlagA(flag);
}

void CGFLayerBase::SetEditorFlagB(uint8_t flag)
{
  if (editor_) editor_->SetEditorFlagB(flag);
}

// ---------------------------------------------------------------------------
// Core notifications: any thread. Only atomics are written here.

void CGFLayerBase::OnVruVstCoreParameterSet(CVruVstCore*, int part, int index, float value, int)
{
  if (part != 0) return;
  noteParamIndex_.store(index, std::memory_order_relaxed);
  noteParamValue_.store(value, std::memory_order_relaxed);
  notes_.fetch_or(kNoteParameter, std::memory_order_release);
}

void CGFLayerBase::OnVruVstCoreProgramChanged(CVruVstCore*, int program)
{
  noteProgram_.store(program, std::memory_order_relaxed);
  notes_.fetch_or(kNoteProgram, std::memory_order_release);
}

void CGFLayerBase::OnVruVstCoreRefresh(CVruVstCore*, const void*, int)
{
  notes_.fetch_or(kNoteRefresh, std::memory_order_release);
}

void CGFLayerBase::OnVruVstCoreProgramNameChanged(CVruVstCore*, const char*)
{
  notes_.fetch_or(kNoteName, std::memory_order_release);
}

void CGFLayerBase::OnVruVstCoreBankChanged(CVruVstCore*, int bank)
{
  noteBank_.store(bank, std::memory_order_relaxed);
  notes_.fetch_or(kNoteBank, std::memory_order_release);
}

void CGFLayerBase::OnVruVstCoreChunkLoaded(CVruVstCore*, const void*, int)
{
  notes_.fetch_or(kNoteChunk, std::memory_order_release);
}

void CGFLayerBase::DeliverCoreNotifications()
{
  const uint32_t notes = notes_.exchange(0, std::memory_order_acquire);
  if (!notes) return;
  // In the order the core raises them: a loaded chunk first, a bank before
  // the program selected in it.
  if (notes & kNoteChunk) HandleChunkLoaded();
  if (notes & kNoteBank) HandleBankChanged(noteBank_.load(std::memory_order_relaxed));
  if (notes & kNoteProgram) HandleProgramChanged(noteProgram_.load(std::memory_order_relaxed));
  if (notes & kNoteName) HandleProgramNameChanged();
  if (notes & kNoteParameter)
    HandleParameterSet(0, noteParamIndex_.load(std::memory_order_relaxed),
                       noteParamValue_.load(std::memory_order_relaxed));
  if (notes & kNoteRefresh) HandleRefresh();
}

namespace {
// Ends typing in a text field, if one is being typed into.
void ReleaseCtrlFocus()
{
  CVruKey* key = CVruKey::GetInstance();
  if (key && dynamic_cast<CVruCtrl*>(key->GetFocusedListener())) CVruKey::ReleaseFocus();
}
}  // namespace

void CGFLayerBase::HandleParameterSet(int, int, float) {}

void CGFLayerBase::HandleProgramChanged(int)
{
  ReleaseCtrlFocus();
  SyncBankShown();
  ResetWaveSeqEditState();
}

void CGFLayerBase::HandleRefresh()
{
  if (editor_) editor_->RequestRefreshAll(false);
}

void CGFLayerBase::HandleProgramNameChanged() { SyncBankShown(); }

void CGFLayerBase::HandleBankChanged(int)
{
  ReleaseCtrlFocus();
  ResetWaveSeqEditState();
}

void CGFLayerBase::HandleChunkLoaded()
{
  RequestMode(kGFModeSelectPerf);
  SetEditMenuMode(kGFModeEditPerf);
  SetCurrentPart(0, false);
  SetPrevPart(7);
  SetCurrentOsc(0);
  SetPrevOsc(3);
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setPartMuteMask(0);
    synth_->setOscMuteMask(0);
  }
}

void CGFLayerBase::SyncBankShown()
{
  if (!core_) return;
  const int bank = CoreBank();
  if (GetBankIndex2ShowOnly() != bank) SetBankIndex2ShowOnly(bank);
}

int CGFLayerBase::CoreBank()
{
  if (!core_) return 0;
  CGFCore::Guard guard(*core_);
  return core_->GetBank();
}

int CGFLayerBase::CoreProgram()
{
  if (!core_) return 0;
  CGFCore::Guard guard(*core_);
  return core_->GetProgram();
}

// ---------------------------------------------------------------------------

bool CGFLayerBase::Create(int x, int y, CVruWindow* window, CGFCore* core, CVruBmp** bitmaps)
{
  try {
    core_ = core;
    synth_ = core ? core->GetSynth() : nullptr;
    bitmaps_ = bitmaps;
    if (!core) throw "Core = 0";
    if (!bitmaps) throw "pBmp = 0";
    if (!CVruWindowLayer::Create(x, y, GetLayerWidth(), GetLayerHeight(), window)) {
      // A page whose OnCreate failed half way gives back what it made and
      // leaves the window: nothing may keep pointing at it.
      CVruWindowLayer::Destroy();
      if (window && window->HasLayer(this)) window->RemoveLayer(this, false);
      throw "Failed to create layer.";
    }
    refreshPending_ = true;
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerBase::Create() - %s", e);
    return false;
  }
}

void CGFLayerBase::RequestMode(int mode)
{
  if (requestSink_) requestSink_->RequestMode(this, mode);
}

void CGFLayerBase::OnTimer()
{
  now_ = VruGetTime();
  elapsed_ = now_ - lastTick_;
  DeliverCoreNotifications();
  if (refreshPending_) {
    refreshPending_ = false;
    DoRefresh();
    UpdateAll(false);
  }
  OnIdle(static_cast<int>(elapsed_));
  lastTick_ = now_;
}

void CGFLayerBase::RequestRefresh(bool immediate)
{
  if (!immediate) {
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  DoRefresh();
  UpdateAll(true);
}

void CGFLayerBase::InvalidateArea(int x, int y, int width, int height) { UpdateArea(x, y, width, height, false); }

bool CGFLayerBase::IsEditMode(bool current)
{
  const int mode = current ? GetMode() : GetPrevMode();
  return mode >= kGFModeEditPerf && mode <= kGFModeEditWaveSeq;
}

bool CGFLayerBase::IsPatchMode(bool current)
{
  const int mode = current ? GetMode() : GetPrevMode();
  return mode >= kGFModeLastPatch && mode <= kGFModeMixEnvModLfo2;
}

void CGFLayerBase::ResetWaveSeqEditState()
{
  if (!editor_) return;
  editor_->waveSeqValue_[0] = editor_->waveSeqValue_[1] = 0;
  editor_->waveSeqView_[0] = 1.86f;
  editor_->waveSeqView_[1] = 930.0f;
  editor_->waveSeqView_[2] = 0.0f;
  editor_->waveSeqView_[3] = 930.0f;
  std::memset(editor_->waveSeqStepMark_, 0, sizeof editor_->waveSeqStepMark_);
  std::memset(editor_->waveSeqRowMark_, 0, sizeof editor_->waveSeqRowMark_);
  editor_->waveSeqTopStep_ = 0;
  editor_->waveSeqCurStep_ = 0;
  editor_->waveSeqZoomLevel_ = 0;
}

void CGFLayerBase::ResetSelections()
{
  if (!editor_) return;
  editor_->lastPatchMode_ = kGFModeMixEnvPitch;
  SetCurrentPart(0, false);
  SetCurrentOsc(0);
  editor_->waveSeqCurStep_ = 0;
  editor_->waveSeqTopStep_ = 0;
  ResetWaveSeqEditState();
  SetMixEnvPoint(-1);
  SetEditMenuMode(kGFModeEditPerf);
}

void CGFLayerBase::TrimName(char* buffer, int length)
{
  if (!buffer) return;
  if (!editor_) {
    std::strcpy(buffer, "err");
    return;
  }
  CGFEditorBase::TrimTrailingBlanks(buffer, length);
}

void CGFLayerBase::PadName(char* buffer, int length)
{
  if (!buffer) return;
  if (!editor_) {
    std::strcpy(buffer, "err");
    return;
  }
  CGFEditorBase::PadWithBlanks(buffer, length);
}

bool CGFLayerBase::IsWaveSeqOsc() { return editor_ && editor_->IsWaveSeqOsc(); }

void CGFLayerBase::NotifyPerfNoChanged(int number)
{
  if (editor_) editor_->BroadcastPerfNoChanged(number);
}

void CGFLayerBase::NotifyPerfBankChanged(int bank)
{
  if (editor_) editor_->BroadcastPerfBankChanged(bank);
}

void CGFLayerBase::NotifyEditMenuButton(int button, int value)
{
  if (editor_) editor_->BroadcastEditMenuButton(button, value);
}

CVruBmp* CGFLayerBase::Bitmap(int position) const
{
  if (!bitmaps_ || position < 0 || position >= kGFBitmapCount) return nullptr;
  return bitmaps_[position];
}

// ---------------------------------------------------------------------------
// Accessors of editor state. Arrays are indexed only inside their bounds.

int CGFLayerBase::GetMode() { return editor_ ? editor_->mode_ : 0; }
int CGFLayerBase::GetPrevMode() { return editor_ ? editor_->prevMode_ : 0; }
void CGFLayerBase::SetEditMenuMode(int mode)
{
  if (editor_) editor_->editMenuMode_ = mode;
}
int CGFLayerBase::GetEditMenuMode() { return editor_ ? editor_->editMenuMode_ : 0; }
void CGFLayerBase::SetCurrentPart(int part, bool tellUpper)
{
  if (editor_) editor_->SetCurrentPart(part, tellUpper);
}
int CGFLayerBase::GetCurrentPart() { return editor_ ? editor_->currentPart_ : 0; }
void CGFLayerBase::SetPrevPart(int part)
{
  if (editor_) editor_->partHighlighted_ = part;
}
void CGFLayerBase::SetCurrentOsc(int osc)
{
  if (editor_) editor_->SetCurrentOsc(osc);
}
int CGFLayerBase::GetCurrentOsc() { return editor_ ? editor_->currentOsc_ : 0; }
void CGFLayerBase::SetPrevOsc(int osc)
{
  if (editor_) editor_->oscHighlighted_ = osc;
}
int CGFLayerBase::GetPrevOsc() { return editor_ ? editor_->oscHighlighted_ : 0; }
void CGFLayerBase::SetMixEnvPoint(int point)
{
  if (editor_) editor_->SetMixEnvPoint(point);
}
int CGFLayerBase::GetMixEnvPoint() { return editor_ ? editor_->mixEnvPoint_ : -1; }
void CGFLayerBase::SetPatchEditable(bool on)
{
  if (editor_) editor_->patchEditable_ = on;
}
bool CGFLayerBase::IsPatchEditable() { return editor_ && editor_->patchEditable_; }
void CGFLayerBase::SetWaveSeqEditable(bool on)
{
  if (editor_) editor_->waveSeqEditable_ = on;
}
bool CGFLayerBase::IsWaveSeqEditable() { return editor_ && editor_->waveSeqEditable_; }
void CGFLayerBase::SetJoystickPolarity(int polarity)
{
  if (editor_) editor_->joystickPolarity_ = polarity;
}
int CGFLayerBase::GetJoystickPolarity() { return editor_ ? editor_->joystickPolarity_ : 0; }
void CGFLayerBase::SetSavedJoystick(GFJoystickValue value)
{
  if (editor_) editor_->savedJoystick_ = value;
}
GFJoystickValue CGFLayerBase::GetSavedJoystick() { return editor_ ? editor_->savedJoystick_ : kGFNoSavedJoystick; }
void CGFLayerBase::SetWaveSeqCurStep(int step)
{
  if (editor_) editor_->waveSeqCurStep_ = step;
}
int CGFLayerBase::GetWaveSeqCurStep() { return editor_ ? editor_->waveSeqCurStep_ : 0; }
void CGFLayerBase::SetWaveSeqTopStep(int step)
{
  if (editor_) editor_->waveSeqTopStep_ = step;
}
int CGFLayerBase::GetWaveSeqTopStep() { return editor_ ? editor_->waveSeqTopStep_ : 0; }
void CGFLayerBase::SetWaveSeqValue(int value, int index)
{
  if (editor_ && index >= 0 && index < 2) editor_->waveSeqValue_[index] = value;
}
int CGFLayerBase::GetWaveSeqValue(int index)
{
  return editor_ && index >= 0 && index < 2 ? editor_->waveSeqValue_[index] : -1;
}
void CGFLayerBase::SetWaveSeqStepMark(int step, bool on)
{
  if (editor_ && step >= 0 && step < 256) editor_->waveSeqStepMark_[step] = on;
}
bool CGFLayerBase::GetWaveSeqStepMark(int step)
{
  return editor_ && step >= 0 && step < 256 && editor_->waveSeqStepMark_[step];
}
void CGFLayerBase::SetWaveSeqRowMark(int row, bool on)
{
  if (editor_ && row >= 0 && row < 4) editor_->waveSeqRowMark_[row] = on;
}
bool CGFLayerBase::GetWaveSeqRowMark(int row) { return editor_ && row >= 0 && row < 4 && editor_->waveSeqRowMark_[row]; }
void CGFLayerBase::SetWaveSeqButton4State(bool on)
{
  if (editor_) editor_->waveSeqButton4_ = on;
}
bool CGFLayerBase::GetWaveSeqButton4State() { return editor_ && editor_->waveSeqButton4_; }
void CGFLayerBase::SetWaveSeqView1(float v)
{
  if (editor_) editor_->waveSeqView_[0] = v;
}
void CGFLayerBase::SetWaveSeqView2(float v)
{
  if (editor_) editor_->waveSeqView_[1] = v;
}
void CGFLayerBase::SetWaveSeqView3(float v)
{
  if (editor_) editor_->waveSeqView_[2] = v;
}
void CGFLayerBase::SetWaveSeqView4(float v)
{
  if (editor_) editor_->waveSeqView_[3] = v;
}
float CGFLayerBase::GetWaveSeqView1() { return editor_ ? editor_->waveSeqView_[0] : -1.0f; }
float CGFLayerBase::GetWaveSeqView2() { return editor_ ? editor_->waveSeqView_[1] : -1.0f; }
float CGFLayerBase::GetWaveSeqView3() { return editor_ ? editor_->waveSeqView_[2] : -1.0f; }
float CGFLayerBase::GetWaveSeqView4() { return editor_ ? editor_->waveSeqView_[3] : -1.0f; }
void CGFLayerBase::SetUpperLcdFlag(bool on)
{
  if (editor_) editor_->upperLcdFlag_ = on;
}
bool CGFLayerBase::GetUpperLcdFlag() { return editor_ && editor_->upperLcdFlag_; }
void CGFLayerBase::SetPreviewSwitch(int on)
{
  if (editor_) editor_->previewSwitch_ = on;
}
int CGFLayerBase::GetPreviewSwitch() { return editor_ ? editor_->previewSwitch_ : -1; }
void CGFLayerBase::SetPreviewSong(int song)
{
  if (editor_) editor_->previewSong_ = song;
}
int CGFLayerBase::GetPreviewSong() { return editor_ ? editor_->previewSong_ : -1; }
void CGFLayerBase::SetGlobalUserScale(int scale)
{
  if (editor_) editor_->globalUserScale_ = scale;
}
int CGFLayerBase::GetGlobalUserScale() { return editor_ ? editor_->globalUserScale_ : -1; }
void CGFLayerBase::SetShownFxType(int type, int effect)
{
  if (editor_ && effect >= 0 && effect < 2) editor_->shownFxType_[effect] = type;
}
int CGFLayerBase::GetShownFxType(int effect)
{
  return editor_ && effect >= 0 && effect < 2 ? editor_->shownFxType_[effect] : -1;
}

// ---------------------------------------------------------------------------

CVruCtrl* CGFLayerBase::FindCtrl(int32_t id1, int32_t id2) const
{
  for (int i = 0; i < GetCtrlCount(); ++i) {
    CVruCtrl* c = GetCtrl(i);
    if (c && c->GetId1() == id1 && c->GetId2() == id2) return c;
  }
  return nullptr;
}

void CGFLayerBase::ShowMessage(const char* text, const char* caption)
{
  if (editor_) editor_->ShowMessageBox(text, caption);
  else VruMessageBox(text, caption);
}

int CGFLayerBase::TrackMenu(CVruPopupMenu* menu, int x, int y)
{
  if (!menu) return -1;
  if (editor_) editor_->BeginModal();
  const int choice = menu->Track(GetLeft() + x, GetTop() + y, GetWindow());
  if (editor_) editor_->EndModal();
  return choice;
}

int CGFLayerBase::TrackMenuCommand(CVruPopupMenu* menu, int x, int y)
{
  if (!menu) return 0;
  if (editor_) editor_->BeginModal();
  const int command = menu->TrackCommand(GetLeft() + x, GetTop() + y, GetWindow());
  if (editor_) editor_->EndModal();
  return command;
}

CVruCtrlButton* CGFLayerBase::MakeButton(const CVruCtrlButtonParam& param, int32_t id1, int32_t id2, bool shown)
{
  try {
    return GFAddButton(this, param, id1, id2, "", "", shown);
  } catch (const char*) {
    return nullptr;
  }
}
