#include "glideformer/editor/GFEditFields.h"

#include <new>

#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "glideformer/editor/GFLayerBase.h"

CVruCtrlCharEditText* GFMakeField(CGFLayerBase* page, const GFFieldSpec& spec, int32_t id1, int32_t id2, bool shown)
{
  if (!page) return nullptr;
  auto* field = new (std::nothrow) CVruCtrlCharEditText();
  if (!field) return nullptr;
  CVruCtrlCharEditTextParam param;
  param.x = spec.x;
  param.y = spec.y;
  param.charBitmap = page->Bitmap(spec.normalFont);
  param.glyphWidth = 0;
  param.glyphHeight = 0;
  param.lines = 1;
  param.columns = spec.columns;
  param.minimum = spec.minimum;
  param.maximum = spec.maximum;
  param.step = spec.step;
  param.selectedCharBitmap = page->Bitmap(spec.selectedFont);
  param.colour = spec.colour;
  if (!field->Create(&param, id1, id2) || !page->AddCtrl(field, false)) {
    delete field;
    return nullptr;
  }
  if (shown)
    field->Show(false);
  else
    field->Hide(false);
  field->SetListener(page);
  return field;
}

CVruCtrlSwitch* GFMakeSwitch(CGFLayerBase* page, int x, int y, int strip, int positions, int32_t id1, int32_t id2,
                             bool shown)
{
  if (!page) return nullptr;
  auto* sw = new (std::nothrow) CVruCtrlSwitch();
  if (!sw) return nullptr;
  CVruCtrlSwitchParam param;
  param.x = x;
  param.y = y;
  param.bitmap = page->Bitmap(strip);
  param.count = positions;
  if (!sw->Create(&param, id1, id2) || !page->AddCtrl(sw, false)) {
    delete sw;
    return nullptr;
  }
  if (shown)
    sw->Show(false);
  else
    sw->Hide(false);
  sw->SetListener(page);
  return sw;
}
