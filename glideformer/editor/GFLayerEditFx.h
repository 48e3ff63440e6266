#pragma once
// The effect edit page: the routing of the two effects, the mix levels Mix3
// and Mix4 with their modulation, the types of effect 1 and effect 2 chosen
// from a two-level menu, a routing diagram, and under each type the panel of
// that effect's group with its label block. Both panels are built anew on
// every refresh, so a changed type shows its own panel at once.
//
// While effect 1 is a stereo vocoder-delay (it uses both effect units),
// effect 2 is held at No Effect and its menu is greyed.
#include "glideformer/editor/GFLayerEditBase.h"

class CGFFxContainer;
class CVruCtrlCharEditText;
class CVruPopupMenu;

class CGFLayerEditFx : public CGFLayerEditBase {
 public:
  static constexpr int32_t kIdNumber = 0x7465664E;  // 'tefN'
  static constexpr int32_t kIdMenu = 0x7465664D;    // 'tefM'
  enum MenuField : int {
    kFieldRouting = 0,
    kFieldMix3 = 1,
    kFieldMix4 = 2,
    kFieldMixMod3 = 3,
    kFieldMixMod4 = 4,
    kFieldEffect1 = 5,
    kFieldEffect2 = 6,
  };
  static constexpr int kDiagramX = 4;
  static constexpr int kDiagramY = 113;

  CGFLayerEditFx();
  ~CGFLayerEditFx() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void EndTypingBeforeLeaving() override;
  void OnEditMenuPerform(int value) override;
  void OnEditMenuPatch(int value) override;
  void OnEditMenuWaveSeq(int value) override;

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // Ends typing in both panels and every field of the page.
  void EndAllEdits();
  // A panel's menu, run like the page's own (page coordinates).
  int TrackPanelMenu(CVruPopupMenu* menu, int x, int y) { return TrackMenu(menu, x, y); }

  // Texts of the fields ("err" outside the lists).
  static void GetRoutingText(int routing, char* buffer);
  static void GetMixText(int level, bool series, char* buffer);
  static void GetMixModSourceText(int source, char* buffer);
  static void GetFxName(int type, char* buffer);
  // The effect group of a type (-1 outside 0..55), and the type a command of
  // the effect menu chooses (-1 for none).
  static int GetFxGroup(int type);
  static int GetFxTypeFromCommand(int command);

  CGFFxContainer* GetPanel(int slot) const { return slot == 0 || slot == 1 ? panels_[slot] : nullptr; }
  CVruPopupMenu* GetFxMenu(int index) const { return index >= 0 && index < 27 ? fxMenus_[index] : nullptr; }
  CVruPopupMenu* GetMixModMenu() const { return mixModMenu_; }
  bool IsEffect2Locked() const { return effect2Locked_; }

 protected:
  bool CreateChrEdtTxtNumbers();
  bool CreateChrEdtTxtMenus();
  bool CreateMenuMixMod();
  bool CreateMenuFxMenusId();
  bool CreateFxContainers();
  void DestroyFxContainers();
  // Replaces the slot's panel by a new one of the group's class.
  bool CreateFxContainer(int group, int slot);
  void UpdateEditMenuButton(int button);
  void DrawLabels();
  void DrawLabelBlock(int group, int slot);
  void DrawLabelLeaders(int group, int slot, int line, const char* text);
  void DrawDiagram();
  // Check marks and greyed items of the effect menu for a field.
  void CheckFxMenus(int field, int type);
  void FillFxMenu(int index);
  // The text of a menu field for value (mix texts follow the routing field).
  void GetFieldText(int field, int value, char* buffer);
  void SetMenuField(int field, int value, int fieldValue, bool redraw);

 private:
  int PerfFxGet(int param);
  bool PerfFxSet(int param, int value);
  int CurrentPatchNumber();
  void ToggleRouting();
  void ChooseMixMod(int field);
  void ChooseEffect(int field);

  CVruCtrlCharEditText* numbers_[2] = {};
  CVruCtrlCharEditText* menus_[7] = {};
  CVruPopupMenu* mixModMenu_ = nullptr;
  CVruPopupMenu* fxMenus_[27] = {};
  CGFFxContainer* panels_[2] = {};
  bool diagramDirty_ = false;
  bool effect2Locked_ = false;
  int savedEffect2Type_ = 0;
  int shownTypes_[2] = {0, 0};
};
