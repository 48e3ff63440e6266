#pragma once
// Full-window list pages: the items of one bank as a two-column grid of short
// texts in a framed box, with bank buttons, and APPLY, OK and CANCEL. The list
// knows nothing of sound data: the page that asked for it (its owner) fills
// the texts, hears of presses and buttons, and writes the result. Presses
// outside the box reach the pages below.
#include <vector>

#include "glideformer/editor/GFLayerBase.h"

class CGFLayerList;
class CVruCtrlButton;
class CVruCtrlScrollBar;
class CVruCtrlLed;

// What the owner of a list hears. Every default does nothing.
class CGFLayerListListener {
 public:
  virtual ~CGFLayerListListener() = default;
  // A usable bank button was pressed; the owner decides whether to show that bank.
  virtual void OnLayerListBankButton(CGFLayerList* list, int bank);
  // The mouse went down on a grid place (the index may lie beyond the items).
  virtual void OnLayerListItemPressed(CGFLayerList* list, int bank, int index);
  // The mouse went up after such a press (the same bank and index).
  virtual void OnLayerListItemReleased(CGFLayerList* list, int bank, int index);
  virtual void OnLayerListReserved3(CGFLayerList* list);
  virtual void OnLayerListClose(CGFLayerList* list);
  virtual void OnLayerListReserved5(CGFLayerList* list);
  // APPLY (0), OK (1) or CANCEL (2); a double click on an item is OK for it.
  virtual void OnLayerListButton(CGFLayerList* list, int button, int bank, int selected);
  // The list now shows bank: set every item's text.
  virtual void OnLayerListFill(CGFLayerList* list, int bank);
  virtual void OnLayerListOpened(CGFLayerList* list);
  virtual void OnLayerListClosed(CGFLayerList* list);
  virtual void OnLayerListReserved10(CGFLayerList* list);
  virtual void OnLayerListReserved11(CGFLayerList* list);
};

struct GFListBox {
  int x = 0, y = 0, width = 0, height = 0;
};

class CGFLayerList : public CGFLayerBase {
 public:
  static constexpr int kTextSize = 32;
  static constexpr int kPlaceWidth = 128;
  static constexpr int kPlaceHeight = 12;

  CGFLayerList();
  ~CGFLayerList() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  int GetLayerWidth() override { return kGFEditorWidth; }
  int GetLayerHeight() override { return kGFEditorHeight; }
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  virtual void ReleasePress();
  virtual bool SetBank(int bank);
  virtual void SetItemText(int index, const char* text);
  virtual void OnListReserved(int value);
  virtual void SetWaveListMode(int mode);
  virtual bool PassClickOutside(int x, int y);
  virtual bool OnListReserved2(int a, int b);
  virtual bool OnItemAreaLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnItemAreaLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual void OnBankCountChanged();
  virtual bool CanSetBank(int bank);
  virtual void OnBankChanged(int bank);
  virtual void OnItemCountChanged();
  virtual bool CanSelect(int index);
  virtual void OnSelectionChanged();
  virtual bool CanSetTop(int index);
  virtual void OnTopChanged();
  virtual void DrawBox(CVruContext* context);
  virtual void DrawBorder(CVruContext* context);
  virtual void DrawTitle(CVruContext* context);
  virtual void DrawReserved();
  virtual void DrawItem(CVruContext* context, int index, bool update);
  virtual void DrawAllItems(CVruContext* context, bool update);
  virtual int GetButtonX(int button);
  virtual int GetButtonY(int button);
  virtual bool IsButtonVisible(int button);
  virtual int GetButtonBitmap(int button);

  bool Create(int x, int y, CVruWindow* window, CGFCore* core, CVruBmp** bitmaps, CGFLayerListListener* owner);
  void SetBankCount(int count);
  void SetItemCount(int count);
  bool SelectItem(int index);
  bool SetTopIndex(int index);
  void SetButtonValue(int button, int value);
  // Lays the bare panel picture under (x, y, width, height) of the box.
  void DrawBackplate(CVruContext* context, int x, int y, int width, int height);

  int GetKind() const { return kind_; }
  int GetBankCount() const { return bankCount_; }
  int GetBankShown() const { return bankShown_; }
  int GetItemCount() const { return itemCount_; }
  int GetSelected() const { return selected_; }
  int GetTop() const { return top_; }
  int GetRows() const { return rows_; }
  int GetColumns() const { return columns_; }
  const GFListBox& GetBox() const { return box_; }
  const GFListBox& GetItemArea() const { return itemArea_; }
  int GetWaveListModeField() const { return waveListMode_; }
  const char* GetItemText(int index) const;
  const char* GetTitle() const { return title_; }
  CVruCtrlButton* GetButton(int button) const { return button >= 0 && button < 3 ? buttons_[button] : nullptr; }
  CVruCtrlButton* GetBankButton(int bank) const { return bank >= 0 && bank < kGFBankCount ? bankButtons_[bank] : nullptr; }
  // Page coordinates of the top-left corner of the place of item index; false
  // when it is not shown.
  bool PlaceOf(int index, int* x, int* y) const;

 protected:
  int kind_ = kGFListNone;
  CGFLayerListListener* owner_ = nullptr;
  int bankCount_ = 0;
  int bankShown_ = 0;
  int pressBank_ = -1;
  int itemCount_ = 0;
  int selected_ = 0;
  int top_ = 0;
  int pressed_ = -1;
  std::vector<char> texts_;
  std::vector<uint8_t> itemDirty_;
  int textOffset_[2] = {1, 2};
  int columns_ = 2;
  int rows_ = 128;
  int normalFont_ = kGFBmpFontListNormal;
  int selectedFont_ = kGFBmpFontListSelected;
  uint32_t normalFill_ = 0xC0000030u;
  uint32_t selectedFill_ = 0xFF3345A3u;
  GFListBox box_{4, 73, 263, 286};
  uint32_t boxFill_ = 0xC0000030u;
  GFListBox border_{2, 49, 259, 222};
  uint32_t borderPen_ = 0xFF3345A3u;
  char title_[256] = {};
  int titlePos_[2] = {6, 7};
  int titleFont_ = kGFBmpFontListTitle;
  GFListBox itemArea_{4, 52, 256, 216};
  int waveListMode_ = 0;
  bool anyItemDirty_ = false;
  CVruCtrlButton* buttons_[3] = {};
  int buttonGap_ = 2;
  // The bank buttons of the kinds that have them (null otherwise).
  CVruCtrlButton* bankButtons_[kGFBankCount] = {};

  void SetTitle(const char* title);
  // The base part of OnCreate, then the eleven bank buttons RAM1 .. ROM11 at
  // their places in the box; trace names the class for a failure.
  bool CreateWithBankButtons(const char* trace);
  // The same, then one bank and no items until the owner sets them.
  bool CreateBankList(const char* trace);
  // A bank button's press goes to the owner when usable; true for every
  // bank button, false for other controls.
  bool ForwardBankButton(CVruCtrl* ctrl, bool usable);
  // Every bank button takes its value and is redrawn.
  void RefreshBankButtons(bool greyUnusable);
  // Buttons of banks beyond the bank count greyed (when greyUnusable), the
  // bank shown lit, the others normal.
  void UpdateBankButtons(bool redraw, bool greyUnusable);
  void RedrawBankButtons();
  // Buttons of the usable banks normal, the others greyed.
  void GreyUnusableBankButtons();

 private:
  using CGFLayerBase::Create;
};

// The lists with bank buttons: patches (and where to write one), wave
// sequences with the ROM waves, and where to write a wave sequence.
class CGFLayerListPatch : public CGFLayerList {
 public:
  CGFLayerListPatch();
  ~CGFLayerListPatch() override;
  bool OnCreate() override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  bool PassClickOutside(int x, int y) override;
  bool OnListReserved2(int a, int b) override;
  void OnBankCountChanged() override;
  void OnBankChanged(int bank) override;
  int GetButtonY(int button) override;
  bool IsButtonVisible(int button) override;
};

class CGFLayerListPatchWrite : public CGFLayerListPatch {
 public:
  CGFLayerListPatchWrite();
  bool IsButtonVisible(int button) override;
};

class CGFLayerListWaveSeq : public CGFLayerList {
 public:
  CGFLayerListWaveSeq();
  ~CGFLayerListWaveSeq() override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  bool PassClickOutside(int x, int y) override;
  void OnBankChanged(int bank) override;
  void OnItemCountChanged() override;
  void OnSelectionChanged() override;
  void OnTopChanged() override;
  int GetButtonY(int button) override;
  bool IsButtonVisible(int button) override;
  CVruCtrlScrollBar* GetScrollBar() const { return scrollBar_; }

 protected:
  CVruCtrlScrollBar* scrollBar_ = nullptr;
};

class CGFLayerListWave : public CGFLayerListWaveSeq {
 public:
  CGFLayerListWave();
  ~CGFLayerListWave() override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void SetWaveListMode(int mode) override;
  CVruCtrlLed* GetModeLed(int i) const { return i == 0 || i == 1 ? leds_[i] : nullptr; }

 private:
  void ShowMode(bool redraw);
  CVruCtrlLed* leds_[2] = {};
};

class CGFLayerListWaveSeqWrite : public CGFLayerList {
 public:
  CGFLayerListWaveSeqWrite();
  ~CGFLayerListWaveSeqWrite() override;
  bool OnCreate() override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  bool PassClickOutside(int x, int y) override;
  void OnBankCountChanged() override;
  void OnBankChanged(int bank) override;
  void OnTopChanged() override;
  int GetButtonY(int button) override;
  bool IsButtonVisible(int button) override;
};
