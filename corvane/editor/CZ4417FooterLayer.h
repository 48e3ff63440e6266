#pragma once
// The strip along the bottom of the editor window, in every view: the
// current program's number and name (both editable), the view buttons, the
// program list and write buttons, previous and next program, and a menu of
// every program on the name field.
#include "corvane/editor/CZ4417LayerBase.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruPopupMenu;

class CZ4417FooterLayer : public CZ4417LayerBase {
 public:
  static constexpr int kTop = 400;
  static constexpr int kButtonCount = 7;

  CZ4417FooterLayer();
  ~CZ4417FooterLayer() override;

  using CZ4417LayerBase::Create;
  bool Create(CZ4417VstEditor* editor, CZ4417Vst* plugin, CVruBmp** bitmaps);
  int GetLayerWidth() override { return 792; }
  int GetLayerHeight() override { return 52; }
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnModifiedChanged(bool modified) override;
  void OnProgramNameChanged(const char* name, bool redraw) override;
  void SetView(int view) override;
  virtual void SetProgram(int program, bool redraw) override;
  void SetButton(int button, int value, bool redraw);
  void UpdateProgramListMenu();

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  CVruCtrlCharEditText* GetNumberField() const { return numberField_; }
  CVruCtrlCharEditText* GetNameField() const { return nameField_; }
  CVruCtrlButton* GetButton(int i) const { return i >= 0 && i < kButtonCount ? buttons_[i] : nullptr; }
  CVruPopupMenu* GetProgramListMenu() const { return programListMenu_; }

 private:
  bool CreateControls();
  bool CreateCmnEditTexts();
  bool CreateCmnButtons();
  bool CreateProgramListMenu();
  void DestroyControls();
  void HideToolTipWhenInside();
  void SelectAndFlush(int program);

  CVruCtrlCharEditText* numberField_ = nullptr;
  CVruCtrlCharEditText* nameField_ = nullptr;
  CVruCtrlButton* buttons_[kButtonCount] = {};
  CVruPopupMenu* programListMenu_ = nullptr;
};

// The leading decimal integer of a text (blanks and one sign skipped, reading
// stops at the first other character; no digits give 0), held to the range
// of an int.
int CzLeadingInteger(const char* text);

class CZ4417ProgListLayer : public CZ4417LayerBase {
 public:
  static constexpr int kButtonCount = 7;

  CZ4417ProgListLayer();
  ~CZ4417ProgListLayer() override;

  int GetLayerWidth() override { return 792; }
  int GetLayerHeight() override { return 452; }
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnModifiedChanged(bool modified) override;
  void SetProgram(int program, bool redraw) override;
  virtual int GetListFontIndex() { return 9; }
  virtual int GetSelectedFontIndex() { return 10; }
  void GetListRect(int* x, int* y, int* w, int* h) const;
  void SetMode(int mode, bool force);
  int GetMode() const { return mode_; }
  int GetSelection() const { return selection_; }
  int GetDrawnSelection() const { return drawnSelection_; }
  // The program under a point of the window, -1 for none.
  int ProgramAt(int x, int y) const;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  CVruCtrlButton* GetButton(int i) const { return i >= 0 && i < kButtonCount ? buttons_[i] : nullptr; }

 private:
  bool CreateButtons();
  void DrawBackground();
  void DrawEntry(int program, bool highlighted, bool update);
  void ConfirmWrite();
  void CancelWrite();
  void LeaveWriteMode();
  int EntryWidth() const { return glyphWidth_ * 20 + 16; }
  int EntryHeight() const { return glyphHeight_ + 8; }

  int drawnSelection_ = -1;
  int selection_ = -1;
  int glyphWidth_ = 1;
  int glyphHeight_ = 1;
  CVruCtrlButton* buttons_[kButtonCount] = {};
  int mode_ = 0;
};
