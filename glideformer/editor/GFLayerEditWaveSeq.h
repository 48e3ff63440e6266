#pragma once
// The wave-sequence edit page (mode 20): the wave sequence the current
// oscillator of the current part's patch plays. A header with its bank,
// number and name; a table of four step rows that scrolls through the
// sequence (speaker switch, step number, wave, duration, crossfade, level,
// semitone, fine) with an END row after the last step; the sequence's start
// step, loop and modulation; and below them a graph of every step whose
// handles drag level, duration and crossfade. Steps are marked with plain,
// Ctrl and Shift presses; a right press opens the step menu (INSERT and
// DELETE); the wave list inserts a chosen wave as a new step or puts it into
// the marked steps, and a pressed step or list item sounds its wave.
#include <cstdint>

#include "glideformer/editor/GFLayerEditBase.h"
#include "glideformer/editor/GFLayerList.h"
#include "glideformer/editor/GFWaveSeqGraph.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruCtrlScrollBar;
class CVruCtrlSwitch;
class CVruPopupMenu;

// The page's small buttons.
enum GFWaveSeqEditButton : int {
  kGFWaveSeqZoomIn = 0,
  kGFWaveSeqZoomOut = 1,
  kGFWaveSeqList = 2,
  kGFWaveSeqAudition = 3,
};

// Columns of the step table.
enum GFWaveSeqColumn : int {
  kGFColStep = 0,
  kGFColBank,
  kGFColWave,
  kGFColName,
  kGFColDuration,
  kGFColCrossfade,
  kGFColLevel,
  kGFColSemi,
  kGFColFine,
  kGFColCount,
};

// The fields at the right (index 3 is never shown).
enum GFWaveSeqLoopField : int {
  kGFLoopModSource = 0,
  kGFLoopDir = 1,
  kGFLoopModAmount = 2,
  kGFLoopStartStep = 4,
  kGFLoopStart = 5,
  kGFLoopEnd = 6,
  kGFLoopRepeats = 7,
  kGFLoopFieldCount = 8,
};

class CGFLayerEditWaveSeq : public CGFLayerEditBase, public CGFLayerListListener {
 public:
  static constexpr int kRows = 4;
  static constexpr int kMarks = 256;

  CGFLayerEditWaveSeq();
  ~CGFLayerEditWaveSeq() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnWaveSeqParamModified(int bank, int number, bool modified) override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnWaveListModeChanged(int mode) override;
  void EndTypingBeforeLeaving() override;
  void OnEditMenuPerform(int value) override;
  void OnEditMenuPatch(int value) override;
  void OnEditMenuEffects(int value) override;

  // Controls.
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonUp(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // The wave list.
  void OnLayerListItemPressed(CGFLayerList* list, int bank, int index) override;
  void OnLayerListItemReleased(CGFLayerList* list, int bank, int index) override;
  void OnLayerListClose(CGFLayerList* list) override;
  void OnLayerListButton(CGFLayerList* list, int button, int bank, int selected) override;
  void OnLayerListFill(CGFLayerList* list, int bank) override;
  void OnLayerListOpened(CGFLayerList* list) override;
  void OnLayerListClosed(CGFLayerList* list) override;

  // The edited wave sequence (the captured one while an audition sounds);
  // the count is -1 when (bank, number) names no sequence, else 0..255.
  void GetEditedWaveSeq(int* bank, int* number);
  int GetEditedStepCount();
  int GetPatchBankOfPart();
  int GetPatchNoOfPart();

  // Marks: true only when a Ctrl press unmarked the row.
  bool SelectRow(int row, unsigned flags, bool keepGraph);
  void ToggleSelectedStep(int row);
  void ClearEndRowSelection();
  void EnsureCurrentStepVisible();
  int ScrollTableToStep(int step);
  void SetStepCrossfade(int crossfade, int step, bool onlyIfChanged);
  void ResetForWaveSeq(int bank, int number, int previousCount);

  // Steps, the wave list and the audition.
  GFSeqStep NewStepValues(int position);
  void InsertStep(int position, int wave, int previousCount, bool useGivenWave, bool refresh);
  void DeleteMarkedSteps();
  void AssignWaveToMarkedSteps(int wave, bool refresh);
  void UpdateInsertDeleteMenu(int row);
  void OpenWaveList(int selection);
  void CloseWaveList();
  void StartStepAudition(int step);
  bool StopAudition();
  void CaptureAuditionTarget();

  void OnEditButton(int button, int value, bool pressed);
  void OnScrollBarMoved(int bar, int value);

  // The graph.
  void DrawGraph();
  void ZoomGraph(int button);
  void StoreGraphScrollRatio();
  int GraphScrollForStep(int step);
  void DragGraphHandle(float x, float y);

  // Test access.
  bool IsValid() const { return valid_; }
  bool IsInsertMode();
  bool IsReplaceMode();
  int GetTopStep() const { return top_; }
  bool GetStepMark(int step) const { return step >= 0 && step < kMarks && stepMarks_[step]; }
  bool GetRowMark(int row) const { return row >= 0 && row < kRows && rowMarks_[row]; }
  bool IsAuditioning() const { return auditioning_; }
  int GetDragStep() const { return dragStep_; }
  int GetDragKind() const { return dragKind_; }
  const CGFWaveSeqGraph& GetGraph() const { return graph_; }
  CVruCtrlSwitch* GetSpeaker(int row) const { return row >= 0 && row < kRows ? speakers_[row] : nullptr; }
  CVruCtrlCharEditText* GetHeaderField(int i) const { return i >= 0 && i < 5 ? header_[i] : nullptr; }
  CVruCtrlCharEditText* GetRowField(int column, int row) const;
  CVruCtrlCharEditText* GetLoopField(int i) const { return i >= 0 && i < kGFLoopFieldCount ? loop_[i] : nullptr; }
  CVruCtrlScrollBar* GetScrollBar(int i) const { return i == 0 || i == 1 ? scrollBars_[i] : nullptr; }
  CVruCtrlButton* GetEditButton(int i) const { return i >= 0 && i < 4 ? buttons_[i] : nullptr; }
  CVruPopupMenu* GetStepMenu() const { return stepMenu_; }

 protected:
  void HandleProgramChanged(int program) override;

 private:
  bool CreateSwitch();
  bool CreateColumn(int column);
  bool CreateChrEdtTxtWave();
  bool CreateChrEdtTxtInfo();
  bool CreateScrollBar();
  bool CreateEditWavSeqButtons();
  bool CreateMenuInsertDelete();
  void DestroyControls();
  void TickControls(int elapsedMs);

  // Sound data (under the core lock).
  int StepParam(int step, int param);
  bool SetStepParam(int step, int param, int value);
  int SeqParam(int param);
  bool SetSeqParam(int param, int value);
  void WaveName(int bank, int wave, char* buffer);
  int SelectedStep();
  int ReadSteps(GFSeqStep* steps);

  // Table.
  void DrawStaticTexts();
  void DrawRowMarks();
  void ShowRow(int row, int count);
  void ShowLoopFields();
  void ShowHeader(int bank, int number);
  void UpdateEditMenuButtons(int bank, int number);
  void ShowCrossfadeColumn(bool redraw);
  void TakeRowMarksFromSteps();
  void SetTop(int top);
  bool IsSelectableEndRow(int row);
  int MarkedCount();
  void ClearMarks(int count);
  void Mark(int step, bool on);
  void MarkRow(int row, bool on);
  int CountForLoops() { const int c = GetEditedStepCount(); return c < 0 ? 0 : c; }
  int RowOf(const CVruCtrl* ctrl, int* column);
  bool OnStepFieldPressed(int column, int row, int y, unsigned flags);
  void OnStepFieldDragged(int column, int row, int value);
  void OnStepFieldTyped(int column, int row, const char* text);
  void OnHeaderDragged(int index, int value);
  void OnHeaderTyped(int index, const char* text);
  void TrackHeaderBankMenu();
  void OnLoopFieldDragged(int index, int value);
  void OnLoopFieldTyped(int index, const char* text);
  void TrackModSourceMenu();
  void ToggleLoopDir();
  void ShowRepeats(int v, bool redraw);
  void EndAllTextEdits();
  bool GraphPress(int px, int py, unsigned flags, bool* hitHandle);
  bool StepMenu(int x, int y, unsigned flags);
  void AuditionWave(int wave, int velocity);
  CVruCtrlCharEditText* RowFieldAt(int column, int row) const { return GetRowField(column, row); }

  CVruCtrlSwitch* speakers_[kRows] = {};
  CVruCtrlCharEditText* header_[5] = {};
  CVruCtrlCharEditText* columns_[kGFColCount][kRows] = {};
  CVruCtrlCharEditText* loop_[kGFLoopFieldCount] = {};
  CVruCtrlScrollBar* scrollBars_[2] = {};
  CVruCtrlButton* buttons_[4] = {};
  CVruPopupMenu* stepMenu_ = nullptr;

  int capPatchBank_ = 0;
  int capPatchNo_ = 0;
  int capSeqBank_ = 0;
  int capSeqNo_ = 0;
  int capCount_ = 0;
  bool refreshedOnce_ = false;
  bool pagePending_ = true;
  bool valid_ = false;
  bool keepListButtons_ = false;
  int top_ = 0;
  int anchor_ = 0;
  bool stepMarks_[kMarks] = {};
  bool rowMarks_[kRows] = {};
  bool markBelow_ = false;
  bool endSelected_ = false;
  bool auditioning_ = false;
  bool listAuditioning_ = false;  // a list item sounds

  CGFWaveSeqGraph graph_;
  bool graphDirty_ = false;
  bool redrawAfterRefresh_ = false;
  int dragStep_ = -1;
  int dragKind_ = kGFDragNone;
  int lastX_ = 0;
  int lastY_ = 0;
  float dragX_ = 0.0f;
  float dragY_ = 0.0f;
};
