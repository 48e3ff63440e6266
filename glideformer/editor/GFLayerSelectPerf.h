#pragma once
// The performance select pages of the lower display: the names of the 50
// performances of one bank in four columns, and the eleven bank buttons.
// The select page plays (a click selects, a double click opens the edit
// page); the write page picks where the current performance is stored.
#include "glideformer/editor/GFLayerLowerLcd.h"

class CVruCtrlButton;

// What both pages share: the bank buttons, the name grid of the bank shown
// and its one marked performance (the current one, or the write target),
// which the update thread moves, redraws or re-lays from the flags the
// handlers set.
class CGFLayerSelectPerfBase : public CGFLayerLowerLcd {
 public:
  ~CGFLayerSelectPerfBase() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void SetThingsAsProgramHasChanged(int value) override;

  virtual void DrawNamePlace(int number, bool update);
  virtual void ShowBank(int bank, int value = 0) = 0;

  CVruCtrlButton* GetBankButton(int bank) const
  {
    return bank >= 0 && bank < kGFBankCount ? bankButtons_[bank] : nullptr;
  }

 protected:
  // className names the page in traces.
  explicit CGFLayerSelectPerfBase(const char* className);

  void HandleProgramChanged(int program) override;
  void HandleProgramNameChanged() override;
  void HandleBankChanged(int bank) override;

  // The bank the marked number belongs to, where a re-laid grid marks it.
  virtual int MarkBank() = 0;
  // Whether a grid re-laid for a moved mark shows the mark.
  virtual bool MarksRelaidGrid(int shown) = 0;
  // The bank buttons after the bank shown changed.
  virtual void ShowBankButtons(int shown) = 0;
  // The grid of the bank shown drawn again: names, the mark when asked,
  // the bank buttons when asked, the separators.
  void RelayGrid(bool mark, bool buttons);
  // The mark moved: the old place cleared, or the grid re-laid when the
  // bank shown is not the core's or has changed.
  void DrawNames();

  CVruCtrlButton* bankButtons_[kGFBankCount] = {};
  int newMark_ = 0;
  int mark_ = 0;
  int prevMark_ = 0;
  bool relay_ = false;  // the bank shown changed: all names at the next tick
  bool markChanged_ = false;
  bool bankChanged_ = false;
  bool nameChanged_ = false;

 private:
  const char* const className_;
};

class CGFLayerSelectPerf : public CGFLayerSelectPerfBase {
 public:
  CGFLayerSelectPerf();

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  void ShowBank(int bank, int value = 0) override;

  int GetCurrentNumber() const { return mark_; }

 protected:
  void HandleProgramChanged(int program) override;
  int MarkBank() override { return CoreBank(); }
  bool MarksRelaidGrid(int shown) override { return shown == CoreBank(); }
  void ShowBankButtons(int shown) override;
};

class CGFLayerSelectPerfWrite : public CGFLayerSelectPerfBase {
 public:
  CGFLayerSelectPerfWrite();

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  void DoRefresh() override;
  void OnPerfNoChanged(int number) override;
  void OnPerfBankChanged(int bank) override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  void ShowBank(int bank, int value = 0) override;

  int GetTargetNumber() const { return mark_; }
  int GetTargetBank() const { return targetBank_; }

 protected:
  int MarkBank() override { return targetBank_; }
  bool MarksRelaidGrid(int) override { return true; }
  void ShowBankButtons(int shown) override;

 private:
  int prevBankShown_ = 0;
  int targetBank_ = 0;
  bool firstRefresh_ = true;
};

// The performance number under a page point of the name grid, -1 for none.
int GFSelectPerfHitTest(int x, int y);
