#include "glideformer/editor/GFEditFields.h"

#include <new>

#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruPopupMenu.h"

CVruCtrlCharEditText* GFAddField(CGFLayerBase* page, const GFFieldSpec& spec, int32_t id1, int32_t id2,
                                 const char* allocText, const char* createText, bool shown)
{
  CVruCtrlCharEditTextParam param;
  param.x = spec.x;
  param.y = spec.y;
  param.charBitmap = page ? page->Bitmap(spec.normalFont) : nullptr;
  param.glyphWidth = 0;
  param.glyphHeight = 0;
  param.lines = 1;
  param.columns = spec.columns;
  param.minimum = spec.minimum;
  param.maximum = spec.maximum;
  param.step = spec.step;
  param.selectedCharBitmap = page ? page->Bitmap(spec.selectedFont) : nullptr;
  param.colour = spec.colour;
  return GFAddCtrl(page, new (std::nothrow) CVruCtrlCharEditText(), param, id1, id2, shown, allocText, createText);
}

CVruCtrlSwitch* GFAddSwitch(CGFLayerBase* page, int x, int y, int strip, int positions, int32_t id1, int32_t id2,
                            const char* allocText, const char* createText, bool shown)
{
  CVruCtrlSwitchParam param;
  param.x = x;
  param.y = y;
  param.bitmap = page ? page->Bitmap(strip) : nullptr;
  param.count = positions;
  return GFAddCtrl(page, new (std::nothrow) CVruCtrlSwitch(), param, id1, id2, shown, allocText, createText);
}

CVruCtrlButton* GFAddButton(CGFLayerBase* page, const CVruCtrlButtonParam& param, int32_t id1, int32_t id2,
                            const char* allocText, const char* createText, bool shown)
{
  return GFAddCtrl(page, new (std::nothrow) CVruCtrlButton(), param, id1, id2, shown, allocText, createText);
}

CVruCtrlCharEditText* GFMakeField(CGFLayerBase* page, const GFFieldSpec& spec, int32_t id1, int32_t id2, bool shown)
{
  try {
    return GFAddField(page, spec, id1, id2, "", "", shown);
  } catch (const char*) {
    return nullptr;
  }
}

CVruCtrlSwitch* GFMakeSwitch(CGFLayerBase* page, int x, int y, int strip, int positions, int32_t id1, int32_t id2,
                             bool shown)
{
  try {
    return GFAddSwitch(page, x, y, strip, positions, id1, id2, "", "", shown);
  } catch (const char*) {
    return nullptr;
  }
}

CVruPopupMenu* GFMakeMenu(const char* const* items, int count, const char* allocText, const char* createText)
{
  auto* menu = new (std::nothrow) CVruPopupMenu();
  if (!menu) throw allocText;
  if (!menu->Create(0)) {
    delete menu;
    throw createText;
  }
  for (int i = 0; i < count; ++i) menu->InsertItem(i, i + 1, items[i]);
  menu->EnableAllItems(true);
  return menu;
}
