#pragma once
// The controller-map dialog: one table of the 16 host parameters (Encoder1-8,
// Slider1-8) with the MIDI controller that drives each and the hosted plug-in
// parameter each drives, edited in place with a list of controllers or a tree
// of parameters. It works on a copy: OK installs the copy in the engine,
// Cancel throws it away. It also loads and saves controller-map files and
// learns controllers.
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/WsControls.h"
#include "quorumrack/editor/EditorDialog.h"
#include "quorumrack/engine/QrMaps.h"

class MappingDialog final : public EditorDialog, public EngineListener {
 public:
  enum : int {
    kList = 1024,
    kLearn = 1025,
    kIndicator = 1026,
    kLoad = 1027,
    kSave = 1028,
    kClear = 1029,
    kEditorId = 2,
  };
  enum EditKind : int { kNoEditor = -1, kCcEditor = 1, kParamEditor = 2 };

  struct CcChoice {
    int number;
    std::string text;
  };
  struct ParamChoice {
    ParamAssign pair;
    std::string group;
    std::string name;
    std::string Text() const { return group + ":" + name; }
  };

  explicit MappingDialog(QuorumrackEffect* engine);
  ~MappingDialog() override;

  // The working copy and what the dialog offers.
  ControllerCCMap ccMap{};
  ParamAssignMap paramMap{};
  const std::vector<CcChoice>& CcChoices() const { return ccChoices_; }
  const std::vector<ParamChoice>& ParamChoices() const { return paramChoices_; }

  // The text a cell shows.
  std::string CellText(int row, int column) const;
  int CurrentColumn() const { return currentColumn_; }
  int EditRow() const { return editRow_; }
  int EditKindNow() const { return editKind_; }
  bool Learning() const { return learning_; }
  WsHwnd ListView() const { return WsGetDlgItem(hwnd_, kList); }
  WsHwnd Editor() const;

  // Opens the in-place editor of a cell, closes it (committing or not).
  void OpenEditor(int row, int column);
  void CloseEditor(bool commit);
  // Commits editor entry or tree item parameter (see CommitChoice).
  void CommitListEntry(int entry);
  void CommitTreeParam(intptr_t param);
  void StartLearn();
  void EndLearn(int cc);
  void Clear();
  void SelectRow(int row);
  int SelectedRow() const;
  void SetCurrentColumn(int column);

  void OnEngineChanged(uint32_t) override {}
  void OnParameterTouched(int, float) override {}
  void OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2) override;

 protected:
  bool OnInitDialog() override;
  void OnSize() override;
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

 private:
  // The list view's subclass: clicks on cells, column keys, Enter.
  class ListHook final : public QrWindowImpl {
   public:
    explicit ListHook(MappingDialog* d) : dialog_(d) {}

   protected:
    bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

   private:
    MappingDialog* dialog_;
    bool enterDown_ = false;
  };
  // The in-place editor's host and its control.
  class EditorHost final : public QrWindowImpl {
   public:
    explicit EditorHost(MappingDialog* d) : dialog_(d) {}
    WsHwnd Make(WsHwnd parent, const WsRect& place);

   protected:
    bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

   private:
    MappingDialog* dialog_;
  };
  class EditorHook final : public QrWindowImpl {
   public:
    explicit EditorHook(MappingDialog* d) : dialog_(d) {}

   protected:
    bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

   private:
    MappingDialog* dialog_;
  };

  void BuildChoices();
  bool OnNotify(const WsNmHdr* hdr, WsResult& result);
  WsResult CustomDraw(WsNmLvCustomDraw* cd);
  void OnCommand(int id, int code);
  void Repaint();
  void Load();
  void Save();

  QuorumrackEffect* engine_;
  std::vector<CcChoice> ccChoices_;
  std::vector<ParamChoice> paramChoices_;
  int currentColumn_ = -1;
  int editRow_ = -1;
  int editKind_ = kNoEditor;
  bool learning_ = false;
  bool listening_ = false;
  WsBrush* learnBrush_ = nullptr;
  WsBrush* idleBrush_ = nullptr;
  ListHook listHook_;
  EditorHost editorHost_;
  EditorHook editorHook_;
  // Places of the controls as made, for resizing.
  struct Anchor {
    int id;
    WsRect rect;
    bool grows;
  };
  std::vector<Anchor> anchors_;
  WsSize madeSize_{};
};
