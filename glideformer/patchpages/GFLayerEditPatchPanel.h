#pragma once
// What every tab body of the patch page shares: its number fields, made from
// their parameter records, and its menu fields. Both groups are made after
// the patch page's own controls, in index order, ticked after them, and
// destroyed with the panel; a double click on a number field of a patch
// starts typing in it. What the fields show and what they write stays each
// panel's own.
#include "glideformer/patchpages/GFLayerEditPatch.h"

// The most fields a panel has of each kind.
constexpr int kGFPanelMaxNumbers = 13;
constexpr int kGFPanelMaxMenus = 5;

// The fields of one panel: the records they are made from, the ids they
// report with and the names its traces carry.
struct GFPanelFields {
  const char* className;      // "CGFLayerEditPatchFilter::", before an operation's name in traces
  const char* onCreateTrace;  // the format a failed OnCreate traces its message with
  int32_t numberId, menuId;
  const GFParamField* numbers;
  int numberCount;
  const GFFieldLayout* menus;
  int menuCount;
};

template <int kNumbers, int kMenus>
constexpr GFPanelFields GFPanelFieldsOf(const char* className, const char* onCreateTrace, int32_t numberId,
                                        int32_t menuId, const GFParamField (&numbers)[kNumbers],
                                        const GFFieldLayout (&menus)[kMenus])
{
  static_assert(kNumbers <= kGFPanelMaxNumbers && kMenus <= kGFPanelMaxMenus, "a panel's fields outgrow the base");
  return {className, onCreateTrace, numberId, menuId, numbers, kNumbers, menus, kMenus};
}

class CGFLayerEditPatchPanel : public CGFLayerEditPatch {
 public:
  static constexpr int kMaxNumbers = kGFPanelMaxNumbers;
  static constexpr int kMaxMenus = kGFPanelMaxMenus;

  ~CGFLayerEditPatchPanel() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  CVruCtrlCharEditText* GetNumberField(int i) const
  {
    return i >= 0 && i < m_fields.numberCount ? m_apNumbers[i] : nullptr;
  }
  CVruCtrlCharEditText* GetMenuField(int i) const { return i >= 0 && i < m_fields.menuCount ? m_apMenus[i] : nullptr; }

 protected:
  explicit CGFLayerEditPatchPanel(const GFPanelFields& fields);

  // The panel's own popup menus, made after its fields: null, or the text
  // OnCreate fails with.
  virtual const char* CreatePanelMenus() { return nullptr; }
  // Makes one popup menu of the panel; a failure is traced as
  // "<class>::CreateMenu<name>() - %s" and gives false.
  bool CreatePanelMenu(const char* name, CVruPopupMenu** menu, const char* const* items, int count);
  // Shows every number field's parameter and every menu field's value with
  // its text, read at once for the current oscillator, each field redrawn.
  void ShowFieldValues(const int* menuParams, void (*menuText)(int menu, int value, char* buffer));
  // A number field's drag report on a patch: the parameter written when it
  // differs from the stored one; the field's index then, else -1.
  // paramOffset moves the records' parameters to the panel's own block.
  int DragNumber(CVruCtrl* ctrl, int reported, int paramOffset = 0);
  // Text typed into a number field, written through the numeric entry: the
  // field's index, else -1.
  int TypeNumber(CVruCtrl* ctrl, const void* typed, int paramOffset = 0);
  // The index of a number field, or of a menu field, that ctrl is; -1 for others.
  int NumberIndex(CVruCtrl* ctrl) const { return FieldIndex(ctrl, m_fields.numberId, m_fields.numberCount); }
  int MenuIndex(CVruCtrl* ctrl) const { return FieldIndex(ctrl, m_fields.menuId, m_fields.menuCount); }

  const GFPanelFields& m_fields;
  CVruCtrlCharEditText* m_apNumbers[kMaxNumbers] = {};
  CVruCtrlCharEditText* m_apMenus[kMaxMenus] = {};

 private:
  bool CreateChrEdtTxtNumbers();
  bool CreateChrEdtTxtMenus();
  void DestroyChrEdtTxtNumbers();
  void DestroyChrEdtTxtMenus();
};
