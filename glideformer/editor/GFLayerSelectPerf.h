#pragma once
// The performance select pages of the lower display: the names of the 50
// performances of one bank in four columns, and the eleven bank buttons.
// The select page plays (a click selects, a double click opens the edit
// page); the write page picks where the current performance is stored.
#include "glideformer/editor/GFLayerLowerLcd.h"

class CVruCtrlButton;

class CGFLayerSelectPerf : public CGFLayerLowerLcd {
 public:
  CGFLayerSelectPerf();
  ~CGFLayerSelectPerf() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void SetThingsAsProgramHasChanged(int value) override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  virtual void DrawNamePlace(int number, bool update);
  virtual void ShowBank(int bank, int value = 0);

  int GetCurrentNumber() const { return currentNumber_; }
  CVruCtrlButton* GetBankButton(int bank) const { return bank >= 0 && bank < kGFBankCount ? bankButtons_[bank] : nullptr; }

 protected:
  void HandleProgramChanged(int program) override;
  void HandleProgramNameChanged() override;
  void HandleBankChanged(int bank) override;

 private:
  void DrawNames();

  CVruCtrlButton* bankButtons_[kGFBankCount] = {};
  int newNumber_ = 0;
  int currentNumber_ = 0;
  int prevNumber_ = 0;
  bool fullRedraw_ = false;
  bool programChanged_ = false;
  bool bankChanged_ = false;
  bool nameChanged_ = false;
};

class CGFLayerSelectPerfWrite : public CGFLayerLowerLcd {
 public:
  CGFLayerSelectPerfWrite();
  ~CGFLayerSelectPerfWrite() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void SetThingsAsProgramHasChanged(int value) override;
  void OnPerfNoChanged(int number) override;
  void OnPerfBankChanged(int bank) override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;

  virtual void DrawNamePlace(int number, bool update);
  virtual void ShowBank(int bank, int value = 0);

  int GetTargetNumber() const { return targetNumber_; }
  int GetTargetBank() const { return targetBank_; }
  CVruCtrlButton* GetBankButton(int bank) const { return bank >= 0 && bank < kGFBankCount ? bankButtons_[bank] : nullptr; }

 protected:
  void HandleProgramChanged(int program) override;
  void HandleProgramNameChanged() override;
  void HandleBankChanged(int bank) override;

 private:
  void DrawNames();

  CVruCtrlButton* bankButtons_[kGFBankCount] = {};
  int newTarget_ = 0;
  int targetNumber_ = 0;
  int prevTarget_ = 0;
  int prevBankShown_ = 0;
  int targetBank_ = 0;
  bool bankShownChanged_ = false;
  bool targetChanged_ = false;
  bool bankChanged_ = false;
  bool nameChanged_ = false;
  bool firstRefresh_ = true;
};

// The performance number under a page point of the name grid, -1 for none.
int GFSelectPerfHitTest(int x, int y);
