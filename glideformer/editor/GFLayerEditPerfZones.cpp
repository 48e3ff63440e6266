// The right half of the performance edit page: the details of the current
// part, its zone fields, and the zone graph of all eight parts.
#include <cstdio>
#include <cstring>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFEditPerfTexts.h"
#include "glideformer/editor/GFLayerEditPerf.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int32_t kIdDetail = GFFourCC("tepd");
constexpr int32_t kIdZone = GFFourCC("tepz");

struct FieldRow {
  int x, y, columns, minimum, maximum, step;
};
const FieldRow kDetails[kGFDetailCount] = {
    {280, 41, 5, 0, 999, 10},     {280, 53, 5, 0, 99999, 10}, {280, 65, 5, -249, 249, 10},
    {280, 77, 5, -499, 499, 10},  {256, 89, 9, 0, 1059, 10},  {412, 41, 12, 0, 19, 1},
    {412, 53, 12, 0, 29, 1},      {412, 65, 12, 0, 29, 1},    {412, 77, 12, 0, 1, 1},
    {412, 89, 12, 0, 129, 1},
};
const FieldRow kZones[kGFZoneCount] = {
    {262, 137, 8, 0, 1279, 10},
    {262, 125, 8, 0, 1279, 10},
    {412, 137, 12, 10, 1279, 10},
    {412, 125, 12, 10, 1279, 10},
};

// The part parameter each detail edits (voice mode and key priority share one).
constexpr int kDetailParam[kGFDetailCount] = {2, 16, 9, 10, 3, 15, 4, 4, 11, 12};
constexpr int kFxBusMax = 105;

// Zone fields: parameter, partner field, low bound, note text, limits.
struct ZoneRow {
  int param;
  int partner;
  bool low;
  bool note;
  int minimum, maximum;
};
const ZoneRow kZoneRows[kGFZoneCount] = {
    {5, kGFZoneKeyHi, true, true, 0, 127},
    {6, kGFZoneKeyLow, false, true, 0, 127},
    {7, kGFZoneVelHi, true, false, 1, 127},
    {8, kGFZoneVelLow, false, false, 1, 127},
};

int Limit(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

constexpr uint32_t kBarColour = 0xFF291C67u;
constexpr uint32_t kCurrentBarColour = 0xFF3140D4u;

}  // namespace

// One field per row of the table, on the display's grid fonts; null when one
// cannot be made.
static bool MakeFieldRows(CGFLayerEditPerf* page, CVruCtrlCharEditText** fields, const FieldRow* rows, int count,
                          int32_t id, const char* name)
{
  for (int i = 0; i < count; ++i) {
    const FieldRow& r = rows[i];
    GFFieldSpec spec{r.x, r.y, r.columns, kGFBmpFontField, kGFBmpFontSelected, r.minimum, r.maximum, r.step, 0};
    fields[i] = GFMakeField(page, spec, id, i);
    if (!fields[i]) {
      VruTrace("CGFLayerEditPerf::CreateChrEdtTxt%s() - Failed to create ChrEdtTxt %s.", name, name);
      return false;
    }
  }
  return true;
}

bool CGFLayerEditPerf::CreateChrEdtTxtDetails()
{
  return MakeFieldRows(this, details_, kDetails, kGFDetailCount, kIdDetail, "Details");
}

bool CGFLayerEditPerf::CreateChrEdtTxtZones()
{
  if (!MakeFieldRows(this, zones_, kZones, kGFZoneCount, kIdZone, "Zones")) return false;
  // Typed numbers and note names may be longer than the field shows.
  for (auto* f : zones_) f->SetMaxLength(16);
  return true;
}

// ---------------------------------------------------------------------------
// Texts.

void CGFLayerEditPerf::ZoneText(int value, bool isNote, char* buffer)
{
  if (isNote)
    GFNoteNameField(value, buffer);
  else
    FormatNumberByWidth(buffer, 12, value);
}

void CGFLayerEditPerf::ShowFxBus(int value, bool redraw)
{
  CVruCtrlCharEditText* field = details_[kGFDetailFxBus];
  if (!field) return;
  char text[16] = {};
  std::strncpy(text, field->GetDisplayText(), sizeof text - 1);
  GFFormatFxBus(value, text);
  field->SetValue(value * 10, redraw);
  field->SetText(text, redraw);
}

// The text and value of detail index for the parameter value v (for the
// voice mode and key priority: the extracted field).
void CGFLayerEditPerf::ShowDetail(int index, int v)
{
  CVruCtrlCharEditText* field = details_[index];
  if (!field) return;
  char text[32] = {};
  switch (index) {
    case kGFDetailLevel: std::snprintf(text, sizeof text, "%5d", v); break;
    case kGFDetailDelay: FormatNumberByWidth(text, 5, v); break;
    case kGFDetailTranspose:
    case kGFDetailDetune: FormatNumberText(v, text, 5); break;
    case kGFDetailFxBus: ShowFxBus(v, false); return;
    case kGFDetailSustain: std::snprintf(text, sizeof text, "%s", GFSustainText(v)); break;
    case kGFDetailVoiceMode: std::snprintf(text, sizeof text, "%s", GFVoiceModeText(v)); break;
    case kGFDetailKeyPriority: std::snprintf(text, sizeof text, "%s", GFKeyPriorityText(v)); break;
    case kGFDetailScale: std::snprintf(text, sizeof text, "%s", GFScaleText(v)); break;
    case kGFDetailRootKey: std::snprintf(text, sizeof text, "%s", GFRootKeyText(v)); break;
    default: return;
  }
  field->SetValue(index <= kGFDetailFxBus ? v * 10 : v, false);
  field->SetText(text, false);
}

void CGFLayerEditPerf::DrawStaticTexts()
{
  DrawLcdString(0, 0, "Part Bank  No PatchName           DETAILS", 41, kGFBmpFontWhite, 0);
  if (CVruOffscreenContext* ctx = GetOffscreenContext()) {
    ctx->SetPenColor(0xFF3345A3u);
    ctx->SetPenWidth(1.0f);
    ctx->MoveTo(198, 29);
    ctx->LineTo(198, 149);
  }
  static const GFLcdLabel kLabels[] = {
      {1, 34, "Part Level:", kGFBmpFontLabel},   {1, 54, "Sustain:", kGFBmpFontLabel},
      {2, 34, "Delay:", kGFBmpFontLabel},        {2, 54, "Voice Mode:", kGFBmpFontLabel},
      {3, 34, "Transpose:", kGFBmpFontLabel},    {3, 54, "Key Priority:", kGFBmpFontLabel},
      {4, 34, "Detune:", kGFBmpFontLabel},       {4, 54, "Scale:", kGFBmpFontLabel},
      {5, 34, "FX Bus:", kGFBmpFontLabel},       {5, 54, "Root Key:", kGFBmpFontLabel},
      {7, 34, "ZONES", kGFBmpFontWhite},         {8, 34, "Key Hi:", kGFBmpFontLabel},
      {8, 54, "Velocity Hi:", kGFBmpFontLabel},  {9, 34, "Key Low:", kGFBmpFontLabel},
      {9, 54, "Velocity Low:", kGFBmpFontLabel},
  };
  DrawLcdLabels(kLabels);
  if (CVruOffscreenContext* ctx = GetOffscreenContext()) {
    if (CVruBmp* title = Bitmap(kGFBmpFontWhite)) {
      ctx->DrawCharString(4, 154, "Key Zones", 9, title, 0, 0);
      ctx->DrawCharString(400, 154, "Velocity Zones", 14, title, 0, 0);
    }
  }
}

void CGFLayerEditPerf::RefreshDetails()
{
  int v[kGFDetailCount];
  for (int i = 0; i < kGFDetailCount; ++i) v[i] = PartParam(currentPart_, kDetailParam[i]);
  v[kGFDetailVoiceMode] = (v[kGFDetailVoiceMode] >> 2) & 3;
  v[kGFDetailKeyPriority] &= 3;
  for (int i = 0; i < kGFDetailCount; ++i) ShowDetail(i, v[i]);
  for (auto* f : details_)
    if (f) f->Redraw(true, false);
  for (int i = 0; i < kGFZoneCount; ++i) {
    const int value = PartParam(currentPart_, kZoneRows[i].param);
    char text[32];
    ZoneText(value, kZoneRows[i].note, text);
    zones_[i]->SetValue(value * 10, false);
    zones_[i]->SetText(text, false);
    zones_[i]->Redraw(true, false);
  }
  DrawStaticTexts();
  if (CVruOffscreenContext* ctx = GetOffscreenContext())
    if (CVruBmp* graph = Bitmap(kGFBmpZoneGraph)) ctx->DrawBitmap(5, 165, 473, 80, graph, 0, 0);
  DrawZoneBars(kZoneAll);
}

// ---------------------------------------------------------------------------
// Details.

void CGFLayerEditPerf::OnDetailDragged(int index, int value)
{
  if (index < kGFDetailLevel || index > kGFDetailFxBus) return;
  CVruCtrlCharEditText* field = details_[index];
  const int step = kDetails[index].step;
  int v = value / step;
  if (index == kGFDetailFxBus) {
    v = Limit(v, 0, kFxBusMax);
    if (v == PartParam(currentPart_, 3)) return;
    ShowFxBus(v, true);
    SetPartParam(currentPart_, 3, v);
    return;
  }
  const int param = kDetailParam[index];
  if (v == PartParam(currentPart_, param)) return;
  if (!SetPartParam(currentPart_, param, v)) return;
  ShowDetail(index, v);
  if (field) field->Redraw(true, false);
}

void CGFLayerEditPerf::OnDetailTyped(int index, const char* text)
{
  CVruCtrlCharEditText* field = index >= 0 && index < kGFDetailCount ? details_[index] : nullptr;
  switch (index) {
    case kGFDetailLevel: EnterEditNo4Part(text, 0, 99, currentPart_, 2, field, 5, false); break;
    case kGFDetailDelay: EnterEditNo4Part(text, 0, 9999, currentPart_, 16, field, 5, false); break;
    case kGFDetailTranspose: EnterEditNo4Part(text, -24, 24, currentPart_, 9, field, 5, true); break;
    case kGFDetailDetune: EnterEditNo4Part(text, -49, 49, currentPart_, 10, field, 5, true); break;
    case kGFDetailFxBus: {
      const int v = Limit(ParseTypedInt(text), 0, kFxBusMax);
      ShowFxBus(v, true);
      SetPartParam(currentPart_, 3, v);
      break;
    }
    default: break;
  }
}

void CGFLayerEditPerf::OnDetailClicked(int index)
{
  CVruCtrlCharEditText* field = index >= 0 && index < kGFDetailCount ? details_[index] : nullptr;
  if (!field) return;
  const int value = field->GetValue();
  switch (index) {
    case kGFDetailSustain: {
      const int next = (value & 1) ^ 1;
      SetPartParam(currentPart_, 15, next);
      field->SetValue(next, true);
      field->SetText(GFSustainText(next), true);
      break;
    }
    case kGFDetailVoiceMode:
    case kGFDetailKeyPriority: {
      const bool mode = index == kGFDetailVoiceMode;
      const int next = mode ? GFNextVoiceMode(value) : GFNextKeyPriority(value);
      // The byte also holds the other setting and part of the bank code.
      const int packed = PartParam(currentPart_, 4);
      SetPartParam(currentPart_, 4, mode ? (packed & 0xFFF3) + next * 4 : (packed & 0xFFFC) + next);
      field->SetValue(next, true);
      field->SetText(mode ? GFVoiceModeText(next) : GFKeyPriorityText(next), true);
      break;
    }
    case kGFDetailScale:
    case kGFDetailRootKey: {
      CVruPopupMenu* menu = index == kGFDetailScale ? menuScale_ : menuPlay_;
      if (!menu) return;
      menu->CheckAllItems(false);
      menu->CheckItem(value, true);
      const VruRect& r = field->GetRect();
      const int chosen = TrackMenu(menu, r.left, r.top);
      const int count = index == kGFDetailScale ? kGFScaleCount : kGFRootKeyCount;
      if (chosen < 0 || chosen >= count || chosen == value) return;
      SetPartParam(currentPart_, index == kGFDetailScale ? 11 : 12, chosen);
      field->SetValue(chosen, true);
      field->SetText(index == kGFDetailScale ? GFScaleText(chosen) : GFRootKeyText(chosen), true);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Zones.

void CGFLayerEditPerf::SetZoneValue(int value, int param, CVruCtrlCharEditText* field, bool isNote, bool noWrite,
                                    bool onlyIfChanged)
{
  if (onlyIfChanged && PartParam(currentPart_, param) == value) return;
  char text[32];
  ZoneText(value, isNote, text);
  if (!noWrite) SetPartParam(currentPart_, param, value);
  if (!field) return;
  field->SetValue(value * 10, true);
  field->SetText(text, true);
}

void CGFLayerEditPerf::PushPartnerZone(int value, int partnerParam, CVruCtrlCharEditText* partnerField, bool isNote,
                                       int part, bool keepValue, bool onlyIfChanged)
{
  const int p = PartParam(part, partnerParam);
  if (onlyIfChanged && p == value) return;
  // The zone never inverts: the other bound follows one pushed past it.
  if ((lowBound_ && value <= p) || (!lowBound_ && value >= p)) return;
  SetPartParam(part, partnerParam, value);
  if (!partnerField) return;
  char text[32];
  ZoneText(value, isNote, text);
  if (!keepValue) partnerField->SetValue(value * 10, true);
  partnerField->SetText(text, true);
}

void CGFLayerEditPerf::OnZoneDragged(int index, int value)
{
  if (index < 0 || index >= kGFZoneCount) return;
  const ZoneRow& z = kZoneRows[index];
  lowBound_ = z.low;
  zoneRedraw_ = z.note ? currentPart_ : currentPart_ + 8;
  const int v = value / 10;
  SetZoneValue(v, z.param, zones_[index], z.note, false, true);
  PushPartnerZone(v, kZoneRows[z.partner].param, zones_[z.partner], z.note, currentPart_, false, true);
}

void CGFLayerEditPerf::OnZoneTyped(int index, const char* text)
{
  if (index < 0 || index >= kGFZoneCount) return;
  const ZoneRow& z = kZoneRows[index];
  lowBound_ = z.low;
  zoneRedraw_ = z.note ? currentPart_ : currentPart_ + 8;
  int v = ParseTypedInt(text);
  if (z.note && v == 0) v = GFIsZeroText(text, 8) ? 0 : GFParseNoteName(text);
  v = Limit(v, z.minimum, z.maximum);
  SetZoneValue(v, z.param, zones_[index], z.note, false, false);
  PushPartnerZone(v, kZoneRows[z.partner].param, zones_[z.partner], z.note, currentPart_, false, false);
}

void CGFLayerEditPerf::OnMidiIn(CVruVstCore*, int status, int data1, int data2, int)
{
  // Only note-ons with a velocity; the data bytes count with their 7 bits.
  if ((status & 0xF0) != 0x90 || (data2 & 0x7F) == 0) return;
  heardNote_.store(0x80000000u | (static_cast<uint32_t>(data1 & 0x7F) << 8) | static_cast<uint32_t>(data2 & 0x7F),
                   std::memory_order_release);
}

void CGFLayerEditPerf::TakeHeardNote()
{
  const uint32_t note = heardNote_.exchange(0, std::memory_order_acquire);
  if (!(note & 0x80000000u)) return;
  const int key = static_cast<int>((note >> 8) & 0x7F), velocity = static_cast<int>(note & 0x7F);
  // The field being typed into shows it; committing the entry applies it.
  if (keyListening_) {
    zoneRedraw_ = currentPart_;
    const int index = lowBound_ ? kGFZoneKeyLow : kGFZoneKeyHi;
    SetZoneValue(key, kZoneRows[index].param, zones_[index], true, true, false);
  } else if (velocityListening_) {
    zoneRedraw_ = currentPart_ + 8;
    const int index = lowBound_ ? kGFZoneVelLow : kGFZoneVelHi;
    SetZoneValue(velocity, kZoneRows[index].param, zones_[index], false, true, false);
  }
}

void CGFLayerEditPerf::ApplyZoneDrag(float position, int part)
{
  const bool key = zoneRedraw_ >= 0 && zoneRedraw_ < 8;
  int value, index;
  if (key) {
    value = GFZoneKeyAt(position);
    index = lowBound_ ? kGFZoneKeyLow : kGFZoneKeyHi;
  } else {
    value = GFZoneVelocityAt(position);
    index = lowBound_ ? kGFZoneVelLow : kGFZoneVelHi;
  }
  const ZoneRow& z = kZoneRows[index];
  char text[32];
  ZoneText(value, z.note, text);
  zones_[index]->SetValue(value * 10, true);
  zones_[index]->SetText(text, true);
  SetPartParam(part, z.param, value);
  PushPartnerZone(value, kZoneRows[z.partner].param, zones_[z.partner], z.note, part, false, false);
}

void CGFLayerEditPerf::DrawZoneBars(int which)
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx || which < kZoneAll || which >= 16) return;
  const bool keys = which == kZoneAll || which < 8;
  const bool velocities = which == kZoneAll || which >= 8;
  CVruBmp* graph = Bitmap(kGFBmpZoneGraph);
  // Erase a lane and put the graph's picture back behind the bars.
  auto erase = [&](int x, int y, int w, int h) {
    ctx->ClearRect(x, y, w, h);
    if (graph) ctx->DrawBitmap(x, y, w, h, graph, x - 5, y - 165);
  };
  if (which == kZoneAll) {
    erase(22, 167, 376, 45);
    erase(422, 167, 45, 64);
  } else if (which < 8) {
    erase(22, 167 + 6 * which, 376, 3);
  } else {
    erase(422 + 6 * (which - 8), 167, 3, 64);
  }
  for (int i = 0; i < kParts; ++i) {
    if (which != kZoneAll && i != which % 8) continue;
    ctx->SetFillColor(i == currentPart_ ? kCurrentBarColour : kBarColour);
    if (keys) {
      const int low = PartParam(i, 5), high = PartParam(i, 6);
      const float width = static_cast<float>(high - low + 1) * kGFZoneKeyStep;
      if (width > 0.0f) ctx->FillRect(GFZoneKeyX(low), static_cast<float>(167 + 6 * i), width, 3.0f);
    }
    if (velocities) {
      const int low = PartParam(i, 7), high = PartParam(i, 8);
      const float height = static_cast<float>(high - low + 1) * kGFZoneVelStep;
      if (height > 0.0f) ctx->FillRect(static_cast<float>(422 + 6 * i), GFZoneVelocityY(high), 3.0f, height);
    }
  }
}
