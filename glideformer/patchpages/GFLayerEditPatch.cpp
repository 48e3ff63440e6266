#include "glideformer/patchpages/GFLayerEditPatch.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/patchpages/GFPatchTexts.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr uint32_t kFieldColour = 0xFFFF0077u;
constexpr int kRowY = 89;     // first row's fields
constexpr int kRowBarY = 87;  // first row's highlight bar
constexpr int kRowPitch = 12;

// Speaker switch positions.
enum Speaker : int { kMuted = 0, kSounding = 1, kMutedCurrent = 2, kSoundingCurrent = 3, kAbsent = 4 };

const GFFieldLayout kHeaderLayout[CGFLayerEditPatch::kHeaderCount] = {
    {22, 41, 1, 0, 79, 10, kGFBmpFontField, kGFBmpFontSelected},     // part
    {34, 41, 5, 0, 1, 1, kGFBmpFontField, kGFBmpFontSelected},       // patch bank
    {70, 41, 2, -19, 349, 10, kGFBmpFontField, kGFBmpFontSelected},  // patch number
    {88, 41, 15, 0, 1, 1, kGFBmpFontField, kGFBmpFontSelected},      // patch name
    {178, 53, 4, 0, 1, 1, kGFBmpFontField, kGFBmpFontSelected},      // structure
    {178, 65, 4, 0, 1, 1, kGFBmpFontField, kGFBmpFontSelected},      // hard sync
    {178, 41, 1, 0, 1, 1, kGFBmpFontLabel, kGFBmpFontSelected},      // modified mark
};

// The columns of the rows: x, columns, range, step, the normal bitmap and the
// bitmap of the highlighted current row.
struct RowColumn {
  int x, columns, minimum, maximum, step, bitmap, rowBitmap;
};
constexpr int kBmpRowLabel = 19;  // white glyphs
constexpr int kBmpRowField = 27;  // white glyphs on the dot grid
const RowColumn kRowColumns[CGFLayerEditPatch::kColumnCount] = {
    {16, 1, 0, 1, 1, kGFBmpFontLabel, kBmpRowLabel},      // letter
    {28, 5, 0, 1, 1, kGFBmpFontField, kBmpRowField},      // wave bank
    {64, 3, 0, 5159, 10, kGFBmpFontField, kBmpRowField},  // wave number
    {88, 1, 0, 1, 1, kGFBmpFontLabel, kBmpRowLabel},      // wave-sequence mark
    {94, 10, 0, 1, 1, kGFBmpFontField, kBmpRowField},     // wave name
    {154, 1, 0, 1, 1, kGFBmpFontLabel, kBmpRowLabel},     // wave-sequence modified mark
    {184, 2, 0, 999, 10, kGFBmpFontField, kBmpRowField},  // level
};

constexpr int kBmpGraphBackground = 8;
constexpr int kBmpMixEnvButton = 53;
constexpr int kBmpTabButton = 55;
constexpr int kBmpListButton = 67;
constexpr int kBmpSpeaker = 68;

constexpr const char* kLetters[4] = {"A", "B", "C", "D"};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the shared field helpers.

CGFLayerEditPatch::CGFLayerEditPatch() = default;

CGFLayerEditPatch::~CGFLayerEditPatch()
{
  // A page whose creation failed half way is deleted without OnDestroy.
  DestroyControls();
}

void CGFLayerEditPatch::DestroyControls()
{
  DestroyCtrl(m_pMenuPatchPart);
  DestroyFields(m_apChrEdtTxtLev, kRowCount);
  DestroyFields(m_apChrEdtTxtWaveSeqmodify, kRowCount);
  DestroyFields(m_apChrEdtTxtWavname, kRowCount);
  DestroyFields(m_apChrEdtTxtAsterisk, kRowCount);
  DestroyFields(m_apChrEdtTxtNo, kRowCount);
  DestroyFields(m_apChrEdtTxtBank, kRowCount);
  DestroyFields(m_apChrEdtTxtOsc, kRowCount);
  DestroyFields(m_apChrEdtTxtPatch, kHeaderCount);
  for (CVruCtrlSwitch*& s : m_apSwitchSpeaker) DestroyCtrl(s);
  for (CVruCtrlButton*& b : m_apMixEnvButton) DestroyCtrl(b);
  for (CVruCtrlButton*& b : m_apEditPatchButton) DestroyCtrl(b);
}

void CGFLayerEditPatch::MakeFields(CVruCtrlCharEditText** fields, const GFFieldLayout* layout, int count, int32_t id,
                                   const char* allocText, const char* createText)
{
  for (int i = 0; i < count; ++i) {
    const GFFieldLayout& l = layout[i];
    const GFFieldSpec spec = {l.x, l.y, l.columns, l.bitmap, l.selectedBitmap,
                              l.minimum, l.maximum, l.step, kFieldColour};
    fields[i] = GFAddField(this, spec, id, i, allocText, createText);
  }
}

bool CGFLayerEditPatch::CreateFieldGroup(CVruCtrlCharEditText** fields, const GFFieldLayout* layout, int count,
                                         int32_t id, const char* group, const char* trace, const char* owner)
{
  char allocText[64], createText[64];
  std::snprintf(allocText, sizeof allocText, "Failed to allocate ChrEdtTxt %s instance.", group);
  std::snprintf(createText, sizeof createText, "Failed to create ChrEdtTxt %s.", group);
  try {
    MakeFields(fields, layout, count, id, allocText, createText);
    return true;
  } catch (const char* e) {
    VruTrace(trace, owner, e);
    return false;
  }
}

void CGFLayerEditPatch::FormatParam(const GFParamField& spec, int v, char* buffer)
{
  FormatField(spec.text, spec.width, v, buffer);
}

void CGFLayerEditPatch::ShowParam(CVruCtrlCharEditText* field, const GFParamField& spec, int v, bool force)
{
  char text[kGFPatchTextSize];
  FormatParam(spec, v, text);
  ShowField(field, v * 10, text, force);
}

bool CGFLayerEditPatch::DragParam(CVruCtrlCharEditText* field, const GFParamField& spec, int reported)
{
  const int v = reported / 10;
  if (v == GetOscParam(spec.param)) return false;
  SetOscParam(spec.param, v);
  char text[kGFPatchTextSize];
  FormatParam(spec, v, text);
  ShowField(field, reported, text, false);
  return true;
}

void CGFLayerEditPatch::TypeParam(CVruCtrlCharEditText* field, const GFParamField& spec, const char* text)
{
  EnterEditNo4Osc(text, spec.typedMin, spec.typedMax, m_iCurOsc, spec.param, field, spec.width,
                  spec.text == kGFTextSigned);
}

void CGFLayerEditPatch::SetMacroUser(int macroParam, CVruCtrlCharEditText* macroField)
{
  SetOscParam(macroParam, -1);
  ShowField(macroField, -1, "USER", false);
}

int CGFLayerEditPatch::FieldIndex(CVruCtrl* ctrl, int32_t id, int count)
{
  if (!ctrl || ctrl->GetId1() != id) return -1;
  const int i = ctrl->GetId2();
  return i >= 0 && i < count ? i : -1;
}

bool CGFLayerEditPatch::HoldsCapture() const
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  return mouse && mouse->GetCaptureTarget() == static_cast<const CVruMouseGroup*>(this);
}

void CGFLayerEditPatch::DestroyFields(CVruCtrlCharEditText** fields, int count)
{
  for (int i = 0; i < count; ++i) DestroyCtrl(fields[i]);
}

void CGFLayerEditPatch::TickFields(CVruCtrlCharEditText** fields, int count, int elapsedMs)
{
  for (int i = 0; i < count; ++i)
    if (fields[i]) fields[i]->OnIdle(elapsedMs);
}

void CGFLayerEditPatch::EndFields(CVruCtrlCharEditText** fields, int count)
{
  for (int i = 0; i < count; ++i)
    if (fields[i]) fields[i]->EndEdit();
}

void CGFLayerEditPatch::ShowField(CVruCtrlCharEditText* field, int value, const char* text, bool force)
{
  if (!field) return;
  field->SetValue(value, !force);
  field->SetText(text, !force);
  if (force) field->Redraw(true, false);
}

void CGFLayerEditPatch::FormatField(int kind, int width, int v, char* buffer)
{
  switch (kind) {
    case kGFTextSigned:
      FormatNumberText(v, buffer, width);
      break;
    case kGFTextSlope:
      GetSlopeText(v, buffer, kGFPatchTextSize);
      break;
    case kGFTextRampTime:
      GetRampTimeText(v, buffer, kGFPatchTextSize);
      break;
    default:
      FormatNumberByWidth(buffer, width, v);
      break;
  }
}

void CGFLayerEditPatch::ReleaseKeyFocus()
{
  CVruKey* key = CVruKey::GetInstance();
  if (key && key->GetFocusedListener()) CVruKey::ReleaseFocus();
}

int CGFLayerEditPatch::TrackFieldMenu(CVruPopupMenu* menu, CVruCtrl* field)
{
  if (!menu || !field) return -1;
  const VruRect& r = field->GetRect();
  return TrackMenu(menu, r.left, r.top);
}

void CGFLayerEditPatch::CheckOnly(CVruPopupMenu* menu, int item)
{
  if (!menu) return;
  menu->CheckAllItems(false);
  if (item >= 0) menu->CheckItem(item, true);
}

CGFLayerEditPatch::PatchRef CGFLayerEditPatch::CurrentPatchRef()
{
  PatchRef ref;
  GetCurrentPatch(&ref.bank, &ref.number);
  return ref;
}

int CGFLayerEditPatch::GetOscParam(int param)
{
  const PatchRef ref = CurrentPatchRef();
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getOscParameter(ref.bank, ref.number, m_iCurOsc, param, 0);
}

bool CGFLayerEditPatch::SetOscParam(int param, int value)
{
  const PatchRef ref = CurrentPatchRef();
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return synth_->setOscParameter(ref.bank, ref.number, m_iCurOsc, param, value);
}

void CGFLayerEditPatch::ReadOscParams(const int* params, int count, int* values)
{
  const PatchRef ref = CurrentPatchRef();
  for (int i = 0; i < count; ++i) values[i] = kGFBadValue;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  for (int i = 0; i < count; ++i) values[i] = synth_->getOscParameter(ref.bank, ref.number, m_iCurOsc, params[i], 0);
}

int CGFLayerEditPatch::GetPatchParam(int param)
{
  const PatchRef ref = CurrentPatchRef();
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getPatchParameter(ref.bank, ref.number, param, 0);
}

bool CGFLayerEditPatch::SetPatchParam(int param, int value)
{
  const PatchRef ref = CurrentPatchRef();
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return synth_->setPatchParameter(ref.bank, ref.number, param, value);
}

CVruCtrlCharEditText* CGFLayerEditPatch::GetRowField(int column, int osc) const
{
  if (osc < 0 || osc >= kRowCount) return nullptr;
  switch (column) {
    case kColLetter:
      return m_apChrEdtTxtOsc[osc];
    case kColBank:
      return m_apChrEdtTxtBank[osc];
    case kColNumber:
      return m_apChrEdtTxtNo[osc];
    case kColWaveSeqMark:
      return m_apChrEdtTxtAsterisk[osc];
    case kColName:
      return m_apChrEdtTxtWavname[osc];
    case kColWaveSeqModified:
      return m_apChrEdtTxtWaveSeqmodify[osc];
    case kColLevel:
      return m_apChrEdtTxtLev[osc];
    default:
      return nullptr;
  }
}

bool CGFLayerEditPatch::RowOf(CVruCtrl* ctrl, int* column, int* osc) const
{
  if (!ctrl) return false;
  static const int32_t kIds[kColumnCount] = {kIdLetter,   kIdWaveBank,        kIdWaveNumber, kIdWaveSeqMark,
                                             kIdWaveName, kIdWaveSeqModified, kIdLevel};
  for (int c = 0; c < kColumnCount; ++c) {
    if (ctrl->GetId1() != kIds[c]) continue;
    const int i = ctrl->GetId2();
    if (i < 0 || i >= kRowCount) return false;
    *column = c;
    *osc = i;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Creation.

CVruCtrlButton* CGFLayerEditPatch::NewButton(int x, int y, int bitmap, int count, int32_t id, int index,
                                             const char* allocText, const char* createText)
{
  CVruCtrlButtonParam param;
  param.x = x;
  param.y = y;
  param.bitmap = Bitmap(bitmap);
  param.count = count;
  CVruCtrlButton* button = GFAddButton(this, param, id, 0, allocText, createText);
  button->SetIndex(index);
  return button;
}

bool CGFLayerEditPatch::CreateMixEnvButtons()
{
  try {
    static const int kX[2] = {244, 305};
    for (int i = 0; i < 2; ++i)
      m_apMixEnvButton[i] =
          NewButton(kX[i], 27, kBmpMixEnvButton + i, 2, kIdMixEnvButton, i,
                    "Failed to allocate memory for MixEnv buttons.", "Failed to create MixEnv buttons.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatch::CreateMixEnvButtons() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatch::CreateEditPatchButtons()
{
  try {
    const char* alloc = "Failed to allocate memory for EditPatch buttons.";
    const char* create = "Failed to create EditPatch buttons.";
    for (int i = 0; i < kGFTabCount; ++i)
      m_apEditPatchButton[i] = i == kGFTabList
                                   ? NewButton(144, 75, kBmpListButton, 3, kIdTabButton, i, alloc, create)
                                   : NewButton(4 + 60 * i, 147, kBmpTabButton + i, 2, kIdTabButton, i, alloc, create);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatch::CreateEditPatchButtons() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatch::CreateSwitch()
{
  try {
    for (int i = 0; i < kRowCount; ++i)
      m_apSwitchSpeaker[i] =
          GFAddSwitch(this, 4, kRowBarY + kRowPitch * i, kBmpSpeaker, 6, kIdSpeaker, i,
                      "Failed to allocate Switch Speaker instance.", "Failed to create Switch Speaker.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatch::CreateSwitch() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatch::CreateChrEdtTxtPatch()
{
  try {
    MakeFields(m_apChrEdtTxtPatch, kHeaderLayout, kHeaderCount, kIdHeader,
               "Failed to allocate memory for ChrEdtTxt Patch.", "Failed to create ChrEdtTxt Patch.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatch::CreateChrEdtTxtPatch() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatch::CreateRowFields(CVruCtrlCharEditText** fields, int column, int32_t id, const char* trace,
                                        const char* allocText, const char* createText)
{
  try {
    const RowColumn& c = kRowColumns[column];
    GFFieldLayout layout[kRowCount];
    for (int i = 0; i < kRowCount; ++i)
      layout[i] = {c.x, kRowY + kRowPitch * i, c.columns, c.minimum, c.maximum, c.step, c.bitmap, c.rowBitmap};
    MakeFields(fields, layout, kRowCount, id, allocText, createText);
    return true;
  } catch (const char* e) {
    VruTrace(trace, e);
    return false;
  }
}

bool CGFLayerEditPatch::CreateChrEdtTxtOsc()
{
  return CreateRowFields(m_apChrEdtTxtOsc, kColLetter, kIdLetter, "CGFLayerEditPatch::CreateChrEdtTxtOsc() - %s",
                         "Failed to allocate memory for ChrEdtTxt Osc.", "Failed to create ChrEdtTxt Osc.");
}
bool CGFLayerEditPatch::CreateChrEdtTxtBank()
{
  return CreateRowFields(m_apChrEdtTxtBank, kColBank, kIdWaveBank, "CGFLayerEditPatch::CreateChrEdtTxtBank() - %s",
                         "Failed to allocate memory for ChrEdtTxt Bank.", "Failed to create ChrEdtTxt Bank.");
}
bool CGFLayerEditPatch::CreateChrEdtTxtNo()
{
  return CreateRowFields(m_apChrEdtTxtNo, kColNumber, kIdWaveNumber, "CGFLayerEditPatch::CreateChrEdtTxtNo() - %s",
                         "Failed to allocate memory for ChrEdtTxt No.", "Failed to create ChrEdtTxt No.");
}
bool CGFLayerEditPatch::CreateChrEdtTxtAsterisk()
{
  return CreateRowFields(m_apChrEdtTxtAsterisk, kColWaveSeqMark, kIdWaveSeqMark,
                         "CGFLayerEditPatch::CreateChrEdtTxtAsterisk() - %s",
                         "Failed to allocate memory for ChrEdtTxt Asterisk.", "Failed to create ChrEdtTxt Asterisk.");
}
bool CGFLayerEditPatch::CreateChrEdtTxtWavname()
{
  return CreateRowFields(m_apChrEdtTxtWavname, kColName, kIdWaveName,
                         "CGFLayerEditPatch::CreateChrEdtTxtWavname() - %s",
                         "Failed to allocate memory for ChrEdtTxt Wavname.", "Failed to create ChrEdtTxt Wavname.");
}
bool CGFLayerEditPatch::CreateChrEdtTxtWaveSeqmodify()
{
  return CreateRowFields(m_apChrEdtTxtWaveSeqmodify, kColWaveSeqModified, kIdWaveSeqModified,
                         "CGFLayerEditPatch::CreateChrEdtTxtWaveSeqmodify() - %s",
                         "Failed to allocate memory for ChrEdtTxt WaveSeqModify.",
                         "Failed to create ChrEdtTxt WaveSeqModify.");
}
bool CGFLayerEditPatch::CreateChrEdtTxtLev()
{
  return CreateRowFields(m_apChrEdtTxtLev, kColLevel, kIdLevel, "CGFLayerEditPatch::CreateChrEdtTxtLev() - %s",
                         "Failed to allocate memory for ChrEdtTxt Lev.", "Failed to create ChrEdtTxt Lev.");
}

bool CGFLayerEditPatch::CreateMenuPatchPart()
{
  try {
    static const char* const kParts[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    m_pMenuPatchPart =
        GFMakeMenu(kParts, 8, "Failed to allocate Menu PatchPart instance.", "Failed to create Menu PatchPart.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatch::CreateMenuPatchPart() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatch::OnCreate()
{
  try {
    if (!CGFLayerEditBase::OnCreate()) throw "Failed to call CGFLayerEditBase::OnCreate().";
    if (!CreateMixEnvButtons()) throw "Failed to create MixEnv buttons.";
    if (!CreateEditPatchButtons()) throw "Failed to create EditPatch buttons.";
    if (!CreateSwitch()) throw "Failed to create switch.";
    if (!CreateChrEdtTxtPatch()) throw "Failed to create ChrEdtTxt Patch.";
    if (!CreateChrEdtTxtOsc()) throw "Failed to create ChrEdtTxt Osc.";
    if (!CreateChrEdtTxtBank()) throw "Failed to create ChrEdtTxt Bank.";
    if (!CreateChrEdtTxtNo()) throw "Failed to create ChrEdtTxt No.";
    if (!CreateChrEdtTxtAsterisk()) throw "Failed to create ChrEdtTxt Asterisk.";
    if (!CreateChrEdtTxtWavname()) throw "Failed to create ChrEdtTxt Wavname.";
    if (!CreateChrEdtTxtWaveSeqmodify()) throw "Failed to create ChrEdtTxt WaveSeqModify.";
    if (!CreateChrEdtTxtLev()) throw "Failed to create ChrEdtTxt Lev.";
    if (!CreateMenuPatchPart()) throw "Failed to create Menu PatchPart.";
    m_iCurOsc = GetCurrentOsc();
    m_iPrevOsc = GetPrevOsc();
    if (m_iCurOsc < 0 || m_iCurOsc >= kRowCount) m_iCurOsc = 0;
    if (m_iPrevOsc < 0 || m_iPrevOsc >= kRowCount) m_iPrevOsc = 3;
    return true;
  } catch (const char* e) {
    VruTrace("%s", e);
    return false;
  }
}

bool CGFLayerEditPatch::OnDestroy()
{
  DestroyControls();
  CGFLayerEditBase::OnDestroy();
  return true;
}

// ---------------------------------------------------------------------------
// Refresh.

void CGFLayerEditPatch::UpdateAbsentOscs()
{
  static const bool kAbsent[3][kRowCount] = {
      {false, true, true, true}, {false, true, false, true}, {false, false, false, false}};
  if (m_iStructure < 0 || m_iStructure > 2) return;
  for (int i = 0; i < kRowCount; ++i) m_abOscAbsent[i] = kAbsent[m_iStructure][i];
}

void CGFLayerEditPatch::UpdateModRowsInUse(int patchNumber)
{
  static const bool kInUse[3][4] = {{false, false, false, false}, {true, true, false, false}, {true, true, true, true}};
  if (patchNumber < 0 || patchNumber >= 35) {
    for (bool& b : m_abModRowInUse) b = false;
    return;
  }
  if (m_iStructure < 0 || m_iStructure > 2) return;
  for (int i = 0; i < 4; ++i) m_abModRowInUse[i] = kInUse[m_iStructure][i];
}

void CGFLayerEditPatch::DrawLabels()
{
  DrawLcdString(0, 0, "Part Bank  No PatchName", 23, kBmpRowLabel, 0);
  DrawLcdString(2, 18, "Structure:", 10, kGFBmpFontLabel, 0);
  DrawLcdString(3, 18, "Hard Sync:", 10, kGFBmpFontLabel, 0);
  DrawLcdString(4, 0, "Osc Bank  No  WaveName        Lev", 33, kBmpRowLabel, 0);
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(kHighlightColour);
  ctx->MoveTo(204, 29);
  ctx->LineTo(204, 137);
  // The frame of the tab body below the tab buttons.
  ctx->MoveTo(4, 157);
  ctx->LineTo(4, 241);
  ctx->LineTo(482, 241);
  ctx->LineTo(482, 157);
  ctx->LineTo(423, 157);
}

void CGFLayerEditPatch::HighlightCurrentOscRow()
{
  if (CVruOffscreenContext* ctx = GetOffscreenContext()) {
    ctx->SetFillColor(kHighlightColour);
    ctx->EraseRect(4, kRowBarY + kRowPitch * m_iPrevOsc, 200, 11);
    ctx->FillRect(4, kRowBarY + kRowPitch * m_iCurOsc, 200, 11);
  }
  SetPrevOsc(m_iPrevOsc);
  for (int c = 0; c < kColumnCount; ++c) {
    if (CVruCtrlCharEditText* prev = GetRowField(c, m_iPrevOsc)) {
      CVruBmp* normal = Bitmap(kRowColumns[c].bitmap);
      prev->SetCharBitmap(normal);
      prev->SetSelectedCharBitmap(normal);
      prev->SetBackColor(0u);
      prev->SetDirty();
    }
    if (CVruCtrlCharEditText* cur = GetRowField(c, m_iCurOsc)) {
      CVruBmp* row = Bitmap(kRowColumns[c].rowBitmap);
      cur->SetCharBitmap(row);
      cur->SetSelectedCharBitmap(row);
      cur->SetBackColor(kHighlightColour);
      cur->SetDirty();
    }
  }
}

void CGFLayerEditPatch::DoRefresh()
{
  CGFLayerEditBase::DoRefresh();
  const PatchRef ref = CurrentPatchRef();
  m_iStructure = GetPatchParam(kPatchStructure);
  UpdateModRowsInUse(ref.number);
  UpdateAbsentOscs();

  for (CVruCtrlButton* b : m_apMixEnvButton)
    if (b) {
      b->SetValue(0, false);
      b->Redraw(true, false);
    }
  for (int i = 0; i < kGFTabCount; ++i)
    if (CVruCtrlButton* b = m_apEditPatchButton[i]) {
      if (i != kGFTabList) b->SetValue(0, false);
      b->Redraw(true, false);
    }

  char text[kGFPatchTextSize];
  const int part = GetCurrentPart();
  std::snprintf(text, sizeof text, "%d", part + 1);
  ShowField(m_apChrEdtTxtPatch[kHeaderPart], part, text, false);

  if (ref.number == -1) {
    for (bool& b : m_abOscAbsent) b = true;
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderNumber]) f->SetText("--", false);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderBank]) f->SetText("----", false);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderName]) f->SetText("---------------", false);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderStructure]) f->SetText("--- ", false);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderHardSync]) f->SetText("--- ", false);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderModified]) f->SetText(" ", false);
    SetPatchEditable(false);
  } else {
    std::snprintf(text, sizeof text, "%2d", ref.number);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderNumber]) {
      f->SetValue(ref.number * 10, false);
      f->SetText(text, false);
    }
    GetBankName(ref.bank, text);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderBank]) {
      f->SetValue(ref.bank, false);
      f->SetText(text, false);
    }
    char name[32] = {};
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      synth_->getPatchName(ref.bank, ref.number, name, 0);
    }
    name[15] = '\0';
    TrimName(name, 15);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderName]) f->SetText(name, false);
    GetStructureName(m_iStructure, text, sizeof text);
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderStructure]) {
      f->SetValue(m_iStructure, false);
      f->SetText(text, false);
    }
    // The current row moves onto a row the structure has.
    int moved = m_iCurOsc;
    if (m_iStructure == 0 && m_iCurOsc != 0) moved = 0;
    if (m_iStructure == 1 && m_iCurOsc == 1) moved = 0;
    if (m_iStructure == 1 && m_iCurOsc == 3) moved = 2;
    if (moved != m_iCurOsc) {
      m_iPrevOsc = m_iCurOsc;
      m_iCurOsc = moved;
      SetCurrentOsc(moved);
      ResetWaveSeqEditState();
      UpdateWaveList(-1, -1);
    }
    const int sync = GetPatchParam(25);
    if (m_iStructure == 0) {
      std::snprintf(text, sizeof text, "--- ");
    } else {
      OnOffText(sync, text);
      std::strcat(text, " ");
    }
    if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderHardSync]) {
      f->SetValue(sync, false);
      f->SetText(text, false);
    }
    SetPatchEditable(true);
  }

  bool unchanged = true;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    unchanged = synth_->isPartPatchEditUnchanged(part);
  }
  if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderModified]) f->SetText(unchanged ? " " : "*", false);
  for (CVruCtrlCharEditText* f : m_apChrEdtTxtPatch)
    if (f) f->Redraw(true, false);

  if (!ref.Valid()) {
    m_bNoPatch = true;
    for (CVruCtrlSwitch* s : m_apSwitchSpeaker)
      if (s) {
        s->SetValue(kAbsent, false);
        s->Redraw(true, false);
      }
  } else {
    m_bNoPatch = false;
    HighlightCurrentOscRow();
    int mask = 0;
    int waves[kRowCount], banks[kRowCount], levels[kRowCount];
    bool named[kRowCount], seqUnchanged[kRowCount];
    char names[kRowCount][32] = {};
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      mask = synth_->getOscMuteMask();
      for (int i = 0; i < kRowCount; ++i) {
        waves[i] = synth_->getOscParameter(ref.bank, ref.number, i, 3, 0);
        banks[i] = synth_->getOscParameter(ref.bank, ref.number, i, 2, 0);
        levels[i] = synth_->getOscParameter(ref.bank, ref.number, i, 72, 0);
        named[i] = synth_->getWaveName(banks[i], waves[i], names[i], 0);
        seqUnchanged[i] = synth_->isWaveSeqEditUnchanged(banks[i], waves[i]);
      }
    } else {
      for (int i = 0; i < kRowCount; ++i) {
        waves[i] = banks[i] = levels[i] = 0;
        named[i] = false;
        seqUnchanged[i] = true;
      }
    }
    for (int i = 0; i < kRowCount; ++i) {
      const bool absent = m_abOscAbsent[i];
      const bool current = i == m_iCurOsc;
      if (CVruCtrlSwitch* s = m_apSwitchSpeaker[i]) {
        const int v = absent ? kAbsent : (((mask >> i) & 1) ? kMuted : kSounding) + (current ? 2 : 0);
        s->SetValue(v, false);
        s->Redraw(true, false);
      }
      ShowField(m_apChrEdtTxtOsc[i], 0, absent ? " " : kLetters[i], true);
      if (absent) {
        ShowField(m_apChrEdtTxtNo[i], waves[i] * 10, "   ", true);
        ShowField(m_apChrEdtTxtBank[i], banks[i], "     ", true);
        ShowField(m_apChrEdtTxtWavname[i], 0, "          ", true);
        ShowField(m_apChrEdtTxtWaveSeqmodify[i], 0, " ", true);
        ShowField(m_apChrEdtTxtLev[i], levels[i] * 10, "  ", true);
        continue;
      }
      std::snprintf(text, sizeof text, "%3d", waves[i]);
      ShowField(m_apChrEdtTxtNo[i], waves[i] * 10, text, true);
      GetBankName(banks[i], text);
      ShowField(m_apChrEdtTxtBank[i], banks[i], text, true);
      if (named[i]) {
        StripWaveSeqMark(names[i], waves[i]);
        ShowField(m_apChrEdtTxtWavname[i], 0, names[i], true);
        ShowField(m_apChrEdtTxtAsterisk[i], 0, waves[i] <= 31 ? "*" : " ", true);
      }
      ShowField(m_apChrEdtTxtWaveSeqmodify[i], 0, seqUnchanged[i] ? " " : "*", true);
      std::snprintf(text, sizeof text, "%2d", levels[i]);
      ShowField(m_apChrEdtTxtLev[i], levels[i] * 10, text, true);
    }
  }

  for (int b = 0; b < kGFEditMenuCount; ++b) UpdateEditMenuButton(b);
  DrawLabels();
  if (CVruOffscreenContext* ctx = GetOffscreenContext())
    if (CVruBmp* bg = Bitmap(kBmpGraphBackground)) ctx->DrawBitmap(366, 22, bg->GetWidth(), bg->GetHeight(), bg, 0, 0);
}

void CGFLayerEditPatch::UpdateEditMenuButton(int button)
{
  switch (button) {
    case kGFEditMenuPatch:
      SetEditMenuButtonValue(kGFEditMenuPatch, kGFEditMenuCurrent, true);
      break;
    case kGFEditMenuWaveSeq:
      if (!IsOscWaveSeq(m_iCurOsc)) {
        SetWaveSeqEditable(false);
        SetEditMenuButtonValue(kGFEditMenuWaveSeq, kGFEditMenuUnavailable, true);
      } else if (!IsWaveSeqEditable()) {
        SetEditMenuButtonValue(kGFEditMenuWaveSeq, kGFEditMenuAvailable, true);
        SetWaveSeqEditable(true);
      }
      break;
    case kGFEditMenuBack: {
      const bool unavailable = !IsEditMode(false) || (GetPrevMode() == kGFModeEditWaveSeq && !IsOscWaveSeq(m_iCurOsc));
      SetEditMenuButtonValue(kGFEditMenuBack, unavailable ? kGFEditMenuUnavailable : kGFEditMenuAvailable, true);
      break;
    }
    default:
      break;
  }
}

void CGFLayerEditPatch::UpdateOscWaveFields(int osc)
{
  CVruCtrlCharEditText* bankField = m_apChrEdtTxtBank[osc];
  CVruCtrlCharEditText* numberField = m_apChrEdtTxtNo[osc];
  if (!bankField || !numberField) return;
  const int b = bankField->GetValue(), n = numberField->GetValue() / 10;
  char name[32] = {};
  bool named = false, unchanged = true;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    named = synth_->getWaveName(b, n, name, 0);
    unchanged = synth_->isWaveSeqEditUnchanged(b, n);
  }
  if (named)
    StripWaveSeqMark(name, n);
  else
    std::strcpy(name, "err");
  ShowField(m_apChrEdtTxtWavname[osc], 0, name, false);
  ShowField(m_apChrEdtTxtAsterisk[osc], 0, n <= 31 ? "*" : " ", false);
  UpdateEditMenuButton(kGFEditMenuWaveSeq);
  UpdateEditMenuButton(kGFEditMenuBack);
  ResetWaveSeqEditState();
  UpdateWaveList(-1, -1);
  ShowField(m_apChrEdtTxtWaveSeqmodify[osc], 0, unchanged ? " " : "*", false);
}

void CGFLayerEditPatch::RefreshAfterPatchChange()
{
  ResetWaveSeqEditState();
  UpdateWaveList(-1, -1);
  RequestRefresh(false);
}

// ---------------------------------------------------------------------------
// Ticks, notifications, navigation.

void CGFLayerEditPatch::OnIdle(int elapsedMs)
{
  CGFLayerEditBase::OnIdle(elapsedMs);
  if (m_bRefreshPending) {
    m_bRefreshPending = false;
    RequestRefresh(true);
  }
  for (CVruCtrlButton* b : m_apMixEnvButton)
    if (b) b->OnIdle(elapsedMs);
  for (CVruCtrlButton* b : m_apEditPatchButton)
    if (b) b->OnIdle(elapsedMs);
  for (CVruCtrlSwitch* s : m_apSwitchSpeaker)
    if (s) s->OnIdle(elapsedMs);
  TickFields(m_apChrEdtTxtPatch, kHeaderCount, elapsedMs);
  TickFields(m_apChrEdtTxtOsc, kRowCount, elapsedMs);
  TickFields(m_apChrEdtTxtBank, kRowCount, elapsedMs);
  TickFields(m_apChrEdtTxtNo, kRowCount, elapsedMs);
  TickFields(m_apChrEdtTxtAsterisk, kRowCount, elapsedMs);
  TickFields(m_apChrEdtTxtWavname, kRowCount, elapsedMs);
  TickFields(m_apChrEdtTxtWaveSeqmodify, kRowCount, elapsedMs);
  TickFields(m_apChrEdtTxtLev, kRowCount, elapsedMs);
}

void CGFLayerEditPatch::OnPatchParamModified(int part, int, int, bool modified)
{
  if (part != GetCurrentPart()) return;
  if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderModified]) f->SetText(modified ? "*" : " ", true);
}

void CGFLayerEditPatch::HandleProgramChanged(int program)
{
  ReleaseKeyFocus();
  CGFLayerEditBase::HandleProgramChanged(program);
  ReleaseKeyFocus();
  UpdateWaveList(-1, -1);
}

void CGFLayerEditPatch::EndEditAll()
{
  EndFields(m_apChrEdtTxtPatch, kHeaderCount);
  EndFields(m_apChrEdtTxtOsc, kRowCount);
  EndFields(m_apChrEdtTxtBank, kRowCount);
  EndFields(m_apChrEdtTxtNo, kRowCount);
  EndFields(m_apChrEdtTxtWavname, kRowCount);
  EndFields(m_apChrEdtTxtLev, kRowCount);
}

void CGFLayerEditPatch::EndAllTextEdits()
{
  EndEditAll();
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (auto* field = dynamic_cast<CVruCtrlCharEditText*>(GetCtrl(i))) field->EndEdit();
}

void CGFLayerEditPatch::EndTypingBeforeLeaving() { EndEditAll(); }
void CGFLayerEditPatch::OnEditMenuPerform(int) { LeaveFor(kGFModeEditPerf); }
void CGFLayerEditPatch::OnEditMenuEffects(int) { LeaveFor(kGFModeEditFx); }
void CGFLayerEditPatch::OnEditMenuWaveSeq(int) { LeaveFor(kGFModeEditWaveSeq); }

void CGFLayerEditPatch::OnMixEnvButton(int) {}
void CGFLayerEditPatch::OnMixEnvModButton(int) {}
void CGFLayerEditPatch::OnTabPitch(int value) { OnTabButton(kGFTabPitch, value); }
void CGFLayerEditPatch::OnTabFilter(int value) { OnTabButton(kGFTabFilter, value); }
void CGFLayerEditPatch::OnTabAmp(int value) { OnTabButton(kGFTabAmp, value); }
void CGFLayerEditPatch::OnTabPan(int value) { OnTabButton(kGFTabPan, value); }
void CGFLayerEditPatch::OnTabEnv1(int value) { OnTabButton(kGFTabEnv1, value); }
void CGFLayerEditPatch::OnTabLfo1(int value) { OnTabButton(kGFTabLfo1, value); }
void CGFLayerEditPatch::OnTabLfo2(int value) { OnTabButton(kGFTabLfo2, value); }
void CGFLayerEditPatch::OnTabButton(int, int) {}

void CGFLayerEditPatch::SetEditPatchButtonValue(int tab, int value, bool redraw)
{
  if (CVruCtrlButton* b = GetTabButton(tab)) b->SetValue(value, redraw);
}

void CGFLayerEditPatch::SetMixEnvButtonValue(int button, int value, bool redraw)
{
  if (CVruCtrlButton* b = GetMixEnvButton(button)) b->SetValue(value, redraw);
}

// ---------------------------------------------------------------------------
// Oscillator rows.

void CGFLayerEditPatch::OnSelectOsc(int osc, bool noRefresh)
{
  if (osc < 0 || osc >= kRowCount) return;
  m_iPrevOsc = m_iCurOsc;
  if (!noRefresh) m_bRefreshPending = true;
  m_iCurOsc = osc;
  SetCurrentOsc(osc);
  ResetWaveSeqEditState();
  UpdateWaveList(-1, -1);
}

void CGFLayerEditPatch::GetOscWave(int osc, int* bank, int* number)
{
  const PatchRef ref = CurrentPatchRef();
  *bank = *number = kGFBadValue;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  *bank = synth_->getOscParameter(ref.bank, ref.number, osc, 2, 0);
  *number = synth_->getOscParameter(ref.bank, ref.number, osc, 3, 0);
}

void CGFLayerEditPatch::SetOscWave(int osc, int bank, int number)
{
  const PatchRef ref = CurrentPatchRef();
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  synth_->setOscParameter(ref.bank, ref.number, osc, 2, bank);
  synth_->setOscParameter(ref.bank, ref.number, osc, 3, number);
}

bool CGFLayerEditPatch::IsOscWaveSeq(int osc)
{
  int bank = 0, number = 0;
  GetOscWave(osc, &bank, &number);
  return number >= 0 && number <= 31;
}

void CGFLayerEditPatch::SetOscBankRom11(int osc)
{
  const PatchRef ref = CurrentPatchRef();
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setOscParameter(ref.bank, ref.number, osc, 2, 10);
  }
  char text[16];
  GetBankName(10, text);
  ShowField(m_apChrEdtTxtBank[osc], 10, text, false);
}

void CGFLayerEditPatch::SetOscWaveSeq31(int osc)
{
  const PatchRef ref = CurrentPatchRef();
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setOscParameter(ref.bank, ref.number, osc, 3, 31);
  }
  ShowField(m_apChrEdtTxtNo[osc], 310, " 31", false);
}

void CGFLayerEditPatch::OnSwitchSpeaker(int osc, unsigned flags)
{
  CVruCtrlSwitch* pressed = m_apSwitchSpeaker[osc];
  if (!pressed || !core_ || !synth_) return;
  if (flags & kVruMouseCtrl) {
    {
      CGFCore::Guard guard(*core_);
      synth_->setOscMuteMask(synth_->getOscMuteMask() ^ (1 << osc));
    }
    const int v = pressed->GetValue();
    pressed->SetValue((v & 1) ? v - 1 : v + 1, true);
    return;
  }
  const int v = pressed->GetValue();
  const bool muted = v == kMuted || v == kMutedCurrent;
  bool anyMuted = false;
  for (CVruCtrlSwitch* s : m_apSwitchSpeaker)
    if (s && (s->GetValue() == kMuted || s->GetValue() == kMutedCurrent)) anyMuted = true;
  const bool solo = muted || !anyMuted;
  {
    CGFCore::Guard guard(*core_);
    synth_->setOscMuteMask(solo ? (0xF & ~(1 << osc)) : 0);
  }
  for (int i = 0; i < kRowCount; ++i) {
    CVruCtrlSwitch* s = m_apSwitchSpeaker[i];
    if (!s) continue;
    const bool current = i == m_iCurOsc;
    int value;
    if (solo && i == osc)
      value = current ? kSoundingCurrent : kSounding;
    else if (m_abOscAbsent[i])
      value = kAbsent;
    else if (solo)
      value = current ? kMutedCurrent : kMuted;
    else
      value = current ? kSoundingCurrent : kSounding;
    s->SetValue(value, true);
  }
}

// ---------------------------------------------------------------------------
// Presses, double clicks, values and typed text.

bool CGFLayerEditPatch::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  if (x < 4 || x > 204) return false;
  for (int i = 0; i < kRowCount; ++i) {
    const int top = kRowBarY + kRowPitch * i;
    if (y < top || y > top + 11) continue;
    if (m_abOscAbsent[i] || i == m_iCurOsc) return false;
    OnSelectOsc(i, false);
    return true;
  }
  return false;
}

bool CGFLayerEditPatch::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  if (x < 4 || x > 204) return false;
  for (int i = 0; i < kRowCount; ++i) {
    const int top = kRowBarY + kRowPitch * i;
    if (y < top || y > top + 11) continue;
    if (m_abOscAbsent[i] || !IsOscWaveSeq(i)) return false;
    EndEditAll();
    RequestMode(kGFModeEditWaveSeq);
    return true;
  }
  return false;
}

void CGFLayerEditPatch::OnPartMenu(CVruCtrl* field)
{
  const int part = GetCurrentPart();
  CheckOnly(m_pMenuPatchPart, part);
  if (core_ && synth_ && m_pMenuPatchPart) {
    CGFCore::Guard guard(*core_);
    const int bank = core_->GetBank(), perf = core_->GetProgram();
    for (int p = 0; p < 8; ++p) m_pMenuPatchPart->EnableItem(p, synth_->getPartParameter(bank, perf, p, 1, 0) != -1);
  }
  const int chosen = TrackFieldMenu(m_pMenuPatchPart, field);
  if (chosen < 0 || chosen > 7 || chosen == part) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", chosen + 1);
  ShowField(m_apChrEdtTxtPatch[kHeaderPart], chosen, text, false);
  ResetWaveSeqEditState();
  SetCurrentPart(chosen, m_bNoPatch);
  UpdateWaveList(-1, -1);
  RequestRefresh(false);
}

void CGFLayerEditPatch::OnPatchBankMenu(CVruCtrl* field)
{
  const PatchRef ref = CurrentPatchRef();
  CVruPopupMenu* menu = GetMenuBankCmn();
  CheckOnly(menu, ref.bank);
  const int chosen = TrackFieldMenu(menu, field);
  if (chosen < 0 || chosen >= kGFBankCount || chosen == ref.bank) return;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setPartParameter(core_->GetBank(), core_->GetProgram(), GetCurrentPart(), 0, chosen);
  }
  char text[16];
  GetBankName(chosen, text);
  ShowField(m_apChrEdtTxtPatch[kHeaderBank], chosen, text, false);
  RefreshAfterPatchChange();
}

void CGFLayerEditPatch::OnWaveBankMenu(CVruCtrl* field, int osc)
{
  CVruCtrlCharEditText* bankField = m_apChrEdtTxtBank[osc];
  if (!bankField) return;
  const int current = bankField->GetValue();
  CVruPopupMenu* menu = GetMenuBankCmn();
  CheckOnly(menu, current);
  const int chosen = TrackFieldMenu(menu, field);
  if (chosen < 0 || chosen >= kGFBankCount || chosen == current) return;
  const PatchRef ref = CurrentPatchRef();
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setOscParameter(ref.bank, ref.number, osc, 2, chosen);
  }
  char text[16];
  GetBankName(chosen, text);
  ShowField(bankField, chosen, text, false);
  // A RAM bank holds only its wave sequences 0..31.
  if (chosen <= 2 && m_apChrEdtTxtNo[osc] && m_apChrEdtTxtNo[osc]->GetValue() / 10 >= 32) SetOscWaveSeq31(osc);
  UpdateOscWaveFields(osc);
}

void CGFLayerEditPatch::StepStructure()
{
  const PatchRef ref = CurrentPatchRef();
  const int next = m_iStructure >= 0 && m_iStructure < 2 ? m_iStructure + 1 : 0;
  if (!SetPatchParam(kPatchStructure, next)) VruTrace("setPatchParameter for kPatchStructure == FLASE ");
  char text[kGFPatchTextSize];
  GetStructureName(next, text, sizeof text);
  ShowField(m_apChrEdtTxtPatch[kHeaderStructure], next, text, false);
  m_iStructure = next;
  UpdateModRowsInUse(ref.number);
  CVruCtrlCharEditText* sync = m_apChrEdtTxtPatch[kHeaderHardSync];
  if (next == 0) {
    SetMixEnvPoint(-1);
    if (sync) sync->SetText("---", true);
    if (m_iCurOsc != 0) OnSelectOsc(0, false);
  } else {
    if (sync) {
      OnOffText(sync->GetValue(), text);
      sync->SetText(text, true);
    }
    if (next == 1 && m_iCurOsc == 1) OnSelectOsc(0, false);
    if (next == 1 && m_iCurOsc == 3) OnSelectOsc(2, false);
  }
  RequestRefresh(false);
}

void CGFLayerEditPatch::ToggleHardSync()
{
  CVruCtrlCharEditText* sync = m_apChrEdtTxtPatch[kHeaderHardSync];
  if (!sync) return;
  const int next = (sync->GetValue() & 1) ^ 1;
  SetPatchParam(25, next);
  char text[16];
  OnOffText(next, text);
  std::strcat(text, " ");
  ShowField(sync, next, text, false);
}

bool CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned flags)
{
  if (!ctrl) return false;
  int column = 0, osc = 0;
  if (RowOf(ctrl, &column, &osc)) {
    if (column != kColBank) {
      if (osc != m_iCurOsc && !m_abOscAbsent[osc]) OnSelectOsc(osc, false);
      return false;
    }
    if (osc != m_iCurOsc) {
      if (!m_abOscAbsent[osc]) OnSelectOsc(osc, false);
    } else if (!m_abOscAbsent[osc]) {
      OnWaveBankMenu(ctrl, osc);
    }
    return true;
  }
  const int32_t id = ctrl->GetId1();
  if (id == kIdSpeaker) {
    const int i = ctrl->GetId2();
    if (i >= 0 && i < kRowCount && !m_abOscAbsent[i]) OnSwitchSpeaker(i, flags);
    return false;
  }
  if (id != kIdHeader) return false;
  switch (ctrl->GetId2()) {
    case kHeaderPart:
      OnPartMenu(ctrl);
      return true;
    case kHeaderBank:
      if (m_bNoPatch) return false;
      OnPatchBankMenu(ctrl);
      return true;
    case kHeaderStructure:
      if (m_bNoPatch) return false;
      StepStructure();
      return true;
    case kHeaderHardSync:
      if (m_bNoPatch || m_iStructure == 0) return false;
      ToggleHardSync();
      return true;
    default:
      return false;
  }
}

bool CGFLayerEditPatch::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (!ctrl) return false;
  int column = 0, osc = 0;
  if (RowOf(ctrl, &column, &osc)) {
    if (m_abOscAbsent[osc]) return false;
    switch (column) {
      case kColLetter:
      case kColWaveSeqMark:
      case kColName:
      case kColWaveSeqModified:
        if (IsOscWaveSeq(osc)) {
          EndEditAll();
          RequestMode(kGFModeEditWaveSeq);
        }
        return false;
      case kColLevel:
      case kColNumber:
        BeginEditNo(static_cast<CVruCtrlCharEditText*>(ctrl), false);
        return true;
      default:
        return false;
    }
  }
  if (ctrl->GetId1() != kIdHeader) return false;
  switch (ctrl->GetId2()) {
    case kHeaderNumber:
      if (m_apChrEdtTxtPatch[kHeaderNumber]) m_apChrEdtTxtPatch[kHeaderNumber]->BeginEdit(nullptr);
      return true;
    case kHeaderName:
      if (m_bNoPatch) return false;
      if (m_apChrEdtTxtPatch[kHeaderName]) m_apChrEdtTxtPatch[kHeaderName]->BeginEdit(nullptr);
      return true;
    case kHeaderStructure:
    case kHeaderHardSync:
      return CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags);
    default:
      return false;
  }
}

void CGFLayerEditPatch::WritePatchNumber(int value)
{
  // Numbers 0..34: above 34 the field stops at 340, below 0 at 0.
  if (value / 10 > 34) value = 340;
  if (value < 0) value = 0;
  const int number = value / 10;
  const PatchRef ref = CurrentPatchRef();
  if (number == ref.number) return;
  bool ok = false;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    ok = synth_->setPartParameter(core_->GetBank(), core_->GetProgram(), GetCurrentPart(), kPartPatchNum, number);
  }
  if (!ok) VruTrace("setPartParameter for kPartPatchNum is FALSE");
  char text[16];
  std::snprintf(text, sizeof text, "%2d", number);
  ShowField(m_apChrEdtTxtPatch[kHeaderNumber], value, text, false);
  RefreshAfterPatchChange();
}

void CGFLayerEditPatch::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditBase::OnVruCtrlIntValueChanged(ctrl, value);
  if (!ctrl || !HasPatch()) return;
  const int32_t id = ctrl->GetId1();
  if (id == kIdMixEnvButton) {
    if (ctrl->GetIndex() == 0)
      OnMixEnvButton(value);
    else
      OnMixEnvModButton(value);
    return;
  }
  if (id == kIdTabButton) {
    switch (ctrl->GetIndex()) {
      case kGFTabPitch:
        OnTabPitch(value);
        break;
      case kGFTabFilter:
        OnTabFilter(value);
        break;
      case kGFTabAmp:
        OnTabAmp(value);
        break;
      case kGFTabPan:
        OnTabPan(value);
        break;
      case kGFTabEnv1:
        OnTabEnv1(value);
        break;
      case kGFTabLfo1:
        OnTabLfo1(value);
        break;
      case kGFTabLfo2:
        OnTabLfo2(value);
        break;
      case kGFTabList:
        OnTabList(value);
        break;
      default:
        break;
    }
    return;
  }
  int column = 0, osc = 0;
  if (RowOf(ctrl, &column, &osc)) {
    if (m_abOscAbsent[osc]) return;
    char text[16];
    if (column == kColLevel) {
      const int level = value / 10;
      if (level == GetOscParam(72)) return;
      SetOscParam(72, level);
      std::snprintf(text, sizeof text, "%2d", level);
      ShowField(static_cast<CVruCtrlCharEditText*>(ctrl), value, text, false);
    } else if (column == kColNumber) {
      const int n = value / 10;
      if (n == GetOscParam(3)) return;
      if (!SetOscParam(3, n)) VruTrace("CGFLayerEditPatch::OnVruCtrlIntValueChanged  setOscParameter == FALSE");
      std::snprintf(text, sizeof text, "%3d", n);
      ShowField(static_cast<CVruCtrlCharEditText*>(ctrl), value, text, false);
      // The waves 32..515 are reached through a ROM bank.
      if (m_apChrEdtTxtBank[osc] && m_apChrEdtTxtBank[osc]->GetValue() <= 2 && n > 31) SetOscBankRom11(osc);
      UpdateOscWaveFields(osc);
    }
    return;
  }
  if (id == kIdHeader && ctrl->GetId2() == kHeaderNumber) WritePatchNumber(value);
}

void CGFLayerEditPatch::WritePatchName(const char* typed)
{
  // The first 15 characters without trailing blanks are shown; the synthesizer
  // takes them padded back to 15 with blanks.
  char name[32] = {};
  std::strncpy(name, typed, 15);
  PadName(name, 15);
  TrimName(name, 15);
  char padded[32];
  std::memcpy(padded, name, sizeof padded);
  PadName(padded, 15);
  const PatchRef ref = CurrentPatchRef();
  bool ok = false;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    ok = synth_->setPatchName(ref.bank, ref.number, padded);
  }
  if (!ok) VruTrace("CGFLayerEditPatch::OnVruCtrlPtrValueChanged   setPatchName was FALSE");
  if (CVruCtrlCharEditText* f = m_apChrEdtTxtPatch[kHeaderName]) f->SetText(name, true);
}

void CGFLayerEditPatch::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditBase::OnVruCtrlPtrValueChanged(ctrl, value);
  const char* text = static_cast<const char*>(value);
  if (!ctrl || !text) return;
  auto* field = dynamic_cast<CVruCtrlCharEditText*>(ctrl);
  if (!field) return;
  int column = 0, osc = 0;
  if (RowOf(ctrl, &column, &osc)) {
    if (column == kColLevel) {
      EnterEditNo4Osc(text, 0, 99, m_iCurOsc, 72, field, 2, false);
    } else if (column == kColNumber) {
      EnterEditNo4Osc(text, 0, 515, m_iCurOsc, 3, field, 3, false);
      if (m_apChrEdtTxtBank[osc] && m_apChrEdtTxtBank[osc]->GetValue() <= 2 && field->GetValue() / 10 > 31)
        SetOscBankRom11(osc);
      UpdateOscWaveFields(osc);
    }
    return;
  }
  if (ctrl->GetId1() != kIdHeader) return;
  if (ctrl->GetId2() == kHeaderNumber) {
    EnterEditNo4Part(text, 0, 34, GetCurrentPart(), kPartPatchNum, field, 2, false);
    RefreshAfterPatchChange();
  } else if (ctrl->GetId2() == kHeaderName) {
    WritePatchName(text);
  }
}
