#pragma once
// The performance edit page (mode 3): the eight parts of the current
// performance, one row each (speaker switch for mute and solo, part number,
// the bank, number and name of the patch the part plays, a mark when that
// patch is edited), the details of the current part (level, delay,
// transpose, detune, effect bus, sustain, voice mode, key priority, scale,
// root key), its key and velocity zone, and a graph of the zones of all
// eight parts whose bars can be dragged. A part's patch is chosen by
// dragging or typing its number, by the bank menu or in the patch list,
// which sounds each patch pressed.
//
// Incoming MIDI (the core's thread, inside the core lock) is only recorded;
// the next tick shows a note in the zone field being typed into.
#include <atomic>
#include <cstdint>

#include "glideformer/editor/GFLayerEditBase.h"
#include "glideformer/editor/GFLayerList.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruCtrlSwitch;
class CVruPopupMenu;

// The page's control groups.
enum GFPerfCtrlGroup : int {
  kGFPerfGroupNone = -1,
  kGFPerfGroupList = 0,
  kGFPerfGroupSpeaker,
  kGFPerfGroupPartNo,
  kGFPerfGroupBank,
  kGFPerfGroupPatchNo,
  kGFPerfGroupPatchName,
  kGFPerfGroupDetail,
  kGFPerfGroupZone,
};

// Detail fields ('tepd') and zone fields ('tepz') by index.
enum GFPerfDetail : int {
  kGFDetailLevel = 0,
  kGFDetailDelay,
  kGFDetailTranspose,
  kGFDetailDetune,
  kGFDetailFxBus,
  kGFDetailSustain,
  kGFDetailVoiceMode,
  kGFDetailKeyPriority,
  kGFDetailScale,
  kGFDetailRootKey,
  kGFDetailCount,
};
enum GFPerfZone : int { kGFZoneKeyLow = 0, kGFZoneKeyHi, kGFZoneVelLow, kGFZoneVelHi, kGFZoneCount };

class CGFLayerEditPerf : public CGFLayerEditBase, public CGFLayerListListener {
 public:
  static constexpr int kParts = 8;
  // Zone redraw requests and drag targets: -2 none, -1 the whole graph,
  // 0..7 the key bar, 8..15 the velocity bar of a part.
  static constexpr int kZoneNone = -2;
  static constexpr int kZoneAll = -1;

  CGFLayerEditPerf();
  ~CGFLayerEditPerf() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnPatchParamModified(int part, int bank, int number, bool modified) override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void EndTypingBeforeLeaving() override;
  void OnEditMenuPatch(int value) override;
  void OnEditMenuEffects(int value) override;
  void OnEditMenuWaveSeq(int value) override;

  // Controls.
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlEditEnd(CVruCtrl* ctrl) override;

  // Incoming MIDI: a note-on is kept for the next tick.
  void OnMidiIn(CVruVstCore* core, int status, int data1, int data2, int deltaFrames) override;

  // The patch list.
  void OnLayerListBankButton(CGFLayerList* list, int bank) override;
  void OnLayerListItemPressed(CGFLayerList* list, int bank, int index) override;
  void OnLayerListItemReleased(CGFLayerList* list, int bank, int index) override;
  void OnLayerListClose(CGFLayerList* list) override;
  void OnLayerListButton(CGFLayerList* list, int button, int bank, int selected) override;
  void OnLayerListFill(CGFLayerList* list, int bank) override;
  void OnLayerListOpened(CGFLayerList* list) override;
  void OnLayerListClosed(CGFLayerList* list) override;

  void SelectPart(int part);
  // Shows the current part's patch in the patch list when that is open
  // (patch 255: the current part's own).
  void SyncPatchList(int patch);
  void EndAllTextEdits();
  void UpdateEditMenuButton(int button);
  // bank and selection below 0: the current part's.
  void OpenPatchList(int bank, int selection);
  void OnSpeakerSwitch(int part, unsigned flags);

  // Test access.
  int GetCurrentPartShown() const { return currentPart_; }
  CVruCtrlButton* GetListButton() const { return listButton_; }
  CVruCtrlSwitch* GetSpeaker(int part) const { return part >= 0 && part < kParts ? speakers_[part] : nullptr; }
  CVruCtrlCharEditText* GetRowField(int group, int part) const;
  CVruCtrlCharEditText* GetDetail(int index) const
  {
    return index >= 0 && index < kGFDetailCount ? details_[index] : nullptr;
  }
  CVruCtrlCharEditText* GetZone(int index) const { return index >= 0 && index < kGFZoneCount ? zones_[index] : nullptr; }
  CVruPopupMenu* GetScaleMenu() const { return menuScale_; }
  CVruPopupMenu* GetPlayMenu() const { return menuPlay_; }
  int GetZoneRedrawRequest() const { return zoneRedraw_; }
  bool IsKeyListening() const { return keyListening_; }
  bool IsVelocityListening() const { return velocityListening_; }

 protected:
  void HandleProgramChanged(int program) override;

 private:
  bool CreateButton();
  bool CreateSwitch();
  bool CreateRowFields(CVruCtrlCharEditText** fields, const char* name, int32_t id, int x, int columns, int normalFont,
                       int selectedFont, int minimum, int maximum, int step);
  bool CreateChrEdtTxtDetails();
  bool CreateChrEdtTxtZones();
  bool CreateMenu(CVruPopupMenu** menu, const char* name, const char* const* items, int count);
  void DestroyControls();

  // Sound data of the current performance (under the core lock).
  int PartParam(int part, int param);
  bool SetPartParam(int part, int param, int value);
  void PatchName(int bank, int patch, char* buffer);
  int MuteMask();

  // The left half.
  void HighlightCurrentRow();
  void ShowRowPatch(int part, int v);  // the row after a patch change: v -1 = no patch
  void OnPatchNoDragged(int part, int value);
  void OnPatchNoTyped(const char* text);
  void TrackBankMenu(int part);
  int GroupOf(const CVruCtrl* ctrl) const;
  bool PartHasPatch(int part) { return PartParam(part, 1) != -1; }
  void GoToPatchPage();

  // The right half.
  void RefreshDetails();
  void DrawStaticTexts();
  void ShowDetail(int index, int v);
  void ShowFxBus(int value, bool redraw);
  void OnDetailDragged(int index, int value);
  void OnDetailTyped(int index, const char* text);
  void OnDetailClicked(int index);
  void OnZoneDragged(int index, int value);
  void OnZoneTyped(int index, const char* text);
  void SetZoneValue(int value, int param, CVruCtrlCharEditText* field, bool isNote, bool noWrite, bool onlyIfChanged);
  void PushPartnerZone(int value, int partnerParam, CVruCtrlCharEditText* partnerField, bool isNote, int part,
                       bool keepValue, bool onlyIfChanged);
  void DrawZoneBars(int which);
  void ApplyZoneDrag(float position, int part);
  void TakeHeardNote();
  static void ZoneText(int value, bool isNote, char* buffer);

  CVruCtrlButton* listButton_ = nullptr;
  CVruCtrlSwitch* speakers_[kParts] = {};
  CVruCtrlCharEditText* partNo_[kParts] = {};
  CVruCtrlCharEditText* bank_[kParts] = {};
  CVruCtrlCharEditText* patchNo_[kParts] = {};
  CVruCtrlCharEditText* patchName_[kParts] = {};
  CVruCtrlCharEditText* modified_[kParts] = {};
  CVruCtrlCharEditText* details_[kGFDetailCount] = {};
  CVruCtrlCharEditText* zones_[kGFZoneCount] = {};
  CVruPopupMenu* menuSustain_ = nullptr;
  CVruPopupMenu* menuVMode_ = nullptr;
  CVruPopupMenu* menuKPrio_ = nullptr;
  CVruPopupMenu* menuScale_ = nullptr;
  CVruPopupMenu* menuPlay_ = nullptr;

  int currentPart_ = 0;
  int previousPart_ = 7;
  bool partRefreshPending_ = false;

  int zoneRedraw_ = kZoneNone;
  bool lowBound_ = true;
  bool keyListening_ = false;
  bool velocityListening_ = false;
  int dragTarget_ = kZoneNone;
  int lastX_ = 0;
  int lastY_ = 0;
  float keyDrag_[kParts] = {};
  float velocityDrag_[kParts] = {};

  // A patch of the list sounds (pressed, not yet released).
  bool listAuditioning_ = false;
  void EndListAudition();

  // The latest note-on heard: valid bit, key and velocity.
  std::atomic<uint32_t> heardNote_{0};
};
