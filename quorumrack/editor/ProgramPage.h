#pragma once
// The program library of the Performance page: the 128 programs of the
// engine's bank in a paged list, the current program's number, name and
// category, the Write, File and Info modes, copy, paste and erase, dragging
// programs out and dropping programs, banks and files in, the two synth
// parts with their synthesizers and MIDI channels, and the demo song.
#include <memory>
#include <string>

#include "platform/winsys/WsTransfer.h"
#include "quorumrack/editor/GuiTransfer.h"
#include "quorumrack/editor/MeterWindow.h"
#include "quorumrack/editor/PageBase.h"


class ProgramPage final : public EnginePage, public WsMessageFilter {
 public:
  enum : int {
    kNumber = 10264,
    kName = 10265,
    kCategory = 10266,
    kList = 10267,
    kPage0 = 10268,  // .. 10271
    kWrite = 10272,
    kFile = 10273,
    kInfo = 10274,
    kPreview = 10275,
    kOk = 10276,
    kCancel = 10277,
    kLoadBank = 10278,
    kSaveBank = 10279,
    kLoadProgram = 10280,
    kSaveProgram = 10281,
    kFileCancel = 10282,
    kInfoClose = 10283,
    kInfoFirst = 10284,
    kAuthor = 10317,
    kDate = 10319,
    kComment = 10321,
    kInfoLast = 10321,
    kSynth1Box = 10322,
    kCombination = 10323,
    kSynth2Box = 10324,
    kInstrument1 = 10325,
    kInstrument2 = 10326,
    kChannel1 = 10327,
    kChannelCommon = 10328,
    kChannel2 = 10329,
    kSynth1Name = 10330,
    kSynth2Name = 10331,
    kSynth1Picture = 10332,
    kSynth2Picture = 10333,
    kSynth1Lamp = 10334,
    kSynth2Lamp = 10335,
    kMeterHost = 10336,
  };
  enum : int { kCmdErase = 57632, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637 };
  enum Mode : int { kNormal = 0, kWriteMode = 1, kFileMode = 2, kInfoMode = 3 };

  explicit ProgramPage(QuorumrackEffect* engine);
  ~ProgramPage() override;

  bool Attach(WsHwnd child) { return AttachTo(child, QrTemplate::kLibrary); }
  int LibraryMode() const { return mode_; }
  void SetLibraryMode(int mode, bool force = false);
  void Refresh();

  void OnMidiEvent(uint8_t, uint8_t, uint8_t, uint8_t) override {}
  bool PreTranslateMessage(WsMsg* msg) override;

  // Hit test of a screen point: target program (-1 none), whether it lies on
  // the list or on the number or name field, and a list-page button (-1).
  struct Hit {
    int target = -1;
    bool onList = false;
    bool onName = false;
    int page = -1;
  };
  Hit HitTest(WsPoint screen) const;
  // The effect a drop of the attached data would have at a screen point.
  uint32_t DropEffect(uint32_t keys, WsPoint screen, uint32_t allowed) const;

  // Commands on a target (the drop mark or the current program).
  void Copy();
  void Paste();
  void Erase();

  // The bank file last loaded or saved in this process.
  static std::string& LastBankPath();
  // The text of the last failed file, clipboard or drop command (empty after
  // one that succeeded); the command itself reports by a warning beep.
  const std::string& LastError() const { return lastError_; }

  const PresetTransfer& Transfer() const { return transfer_; }
  MeterWindow& Meter() { return meter_; }

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t flags) override;

 private:
  class DropTarget final : public WsDropTarget {
   public:
    explicit DropTarget(ProgramPage* page) : page_(page) {}
    PlatResult QueryInterface(const PlatIid& iid, void** out) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    PlatResult DragEnter(PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect) override;
    PlatResult DragOver(uint32_t keys, WsPoint pt, uint32_t* effect) override;
    PlatResult DragLeave() override;
    PlatResult Drop(PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect) override;

   private:
    ProgramPage* page_;
  };

  void OnTemplateApplied();
  void OnDestroy();
  bool OnNotify(const WsNmHdr* hdr, WsResult& result);
  void OnCommand(int id);
  void UpdatePageButtons();
  void ContextMenu(WsPoint screen);
  void CategoryMenu();
  void SongMenu();
  void SynthMenu(int part);
  void ChannelMenu(int slot, int control);
  void LoadFile(bool bank);
  void SaveFile(bool bank);
  void DragOut(int program);
  // The target of Copy, Paste and Erase.
  int CommandTarget() const;
  void FillInfo();
  // Drop marks.
  void MarkDrop(WsPoint screen, uint32_t effect);
  void ClearDropMarks();
  void RunDrop(WsPoint screen, uint32_t keys, uint32_t* effect);
  // Every load of a program or bank image goes through here: a damaged
  // image fails like any other failed load, its text in *error.
  PlatResult LoadImage(int index, bool alsoSlot, PlatStream* stream, std::string* error);
  // The end of a command: a failure's text (that of its code when none is
  // given) is kept and reported by the warning beep.
  void Finish(const char* command, PlatResult result, const std::string& text = std::string());

  int mode_ = kNormal;
  int keptPage_ = 0;
  WsAccelTable* accel_ = nullptr;
  bool filtering_ = false;
  bool dropRegistered_ = false;
  PresetTransfer transfer_;
  MeterWindow meter_;
  DropTarget dropTarget_;
  int markedTarget_ = -1;
  bool markedMove_ = false;
  bool markedList_ = false;
  std::string lastError_;
};
