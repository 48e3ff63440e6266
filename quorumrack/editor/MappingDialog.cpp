#include "quorumrack/editor/MappingDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/winsys/WsControls.h"
#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/PopupMenu.h"
#include "quorumrack/editor/PreviewFileDialog.h"
#include "quorumrack/editor/ValueFormats.h"
#include "quorumrack/engine/QrControllerMapFile.h"
#include "quorumrack/host/QrHostedPlugin.h"

namespace {

constexpr int kRows = QuorumrackEffect::kNumParams;
constexpr int kColumns = 3;
constexpr const char* kEditorHostClass = "quor_inplace";
constexpr uint32_t kPmEditorLostFocus = kWmUser + 300;
constexpr const char* kNone = "----";

// A tree item's parameter: 0 for "----", the choice index + 1 for a leaf,
// -1 for a group node.
constexpr intptr_t kGroupParam = -1;

}  // namespace

MappingDialog::MappingDialog(QuorumrackEffect* engine)
    : engine_(engine), listHook_(this), editorHost_(this), editorHook_(this)
{
  ccMap.Clear();
  paramMap.Clear();
  LoadTemplate(256);
}

MappingDialog::~MappingDialog()
{
  if (listening_ && engine_) engine_->RemoveListener(this);
  WsDeleteBrush(learnBrush_);
  WsDeleteBrush(idleBrush_);
}

// ---------------------------------------------------------------------------
// What is offered.

void MappingDialog::BuildChoices()
{
  ccChoices_.clear();
  if (const OwnedMenu menu = LoadPopupMenu(161))
    if (WsHmenu ccs = WsGetSubMenu(menu.get(), 0))
      for (int i = 0; i < WsGetMenuItemCount(ccs); ++i)
        ccChoices_.push_back(CcChoice{i, WsGetMenuString(ccs, static_cast<uint32_t>(i), kMfByPosition)});
  paramChoices_.clear();
  auto add = [&](int position, int first, int last, const std::string& group) {
    AEffect* e = engine_->GetChainEffect(position);
    const std::string name = group.empty() ? HostedPlugin::GetEffectName(e) : group;
    for (const PluginParameter& p : AutomatableParameters(e, first, last))
      paramChoices_.push_back(
          ParamChoice{ParamAssign{static_cast<uint8_t>(position), static_cast<uint8_t>(p.index)}, name, p.name});
  };
  auto field = [](uint32_t id, int i) { return LoadStringField(id, i); };
  const SynthPair kinds = engine_->GetSynthKinds();
  const int kind[2] = {kinds.synth1, kinds.synth2};
  for (int part = 0; part < 2; ++part) {
    if (kind[part] == kSynthNone) continue;
    for (int k = 0; k < 3; ++k) add(3 * part + k, 0, 255, field(32789, 3 * part + k));
  }
  const std::string mixer = field(32786, 6);
  static constexpr struct {
    int position, first, last, strip;
  } kStrips[] = {{kPosFaderbank1, 0, 6, 0}, {kPosFaderbank1, 7, 13, 1}, {kPosFaderbank2, 0, 4, 2},
                 {kPosFaderbank3, 0, 2, 3}, {kPosFaderbank3, 3, 3, 4}};
  for (const auto& s : kStrips) add(s.position, s.first, s.last, mixer + ":" + field(32787, s.strip));
  add(kPosMasterFx1, 0, 255, field(32789, 7));
  add(kPosMasterFx2, 0, 255, field(32789, 8));
}

std::string MappingDialog::CellText(int row, int column) const
{
  if (row < 0 || row >= kRows) return std::string();
  char buf[64];
  if (column == 0) {
    std::snprintf(buf, sizeof buf, row < 8 ? "Encoder%u" : "Slider%u", static_cast<unsigned>(row < 8 ? row + 1 : row - 7));
    return buf;
  }
  if (column == 1) {
    const uint8_t cc = ccMap.cc[row];
    for (const CcChoice& c : ccChoices_)
      if (cc != kQrNone && c.number == cc) return c.text;
    return kNone;
  }
  if (column == 2) {
    const ParamAssign p = paramMap.pair[row];
    if (p.IsValid())
      for (const ParamChoice& c : paramChoices_)
        if (c.pair == p) return c.Text();
    return kNone;
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// Set-up.

bool MappingDialog::OnInitDialog()
{
  if (!engine_) {
    EndDialog(kIdCancel);
    return false;
  }
  engine_->GetControllerMap(&ccMap, &paramMap);
  BuildChoices();
  const WsHwnd list = ListView();
  listHook_.SubclassWindow(list);
  WsSendMessage(list, kLvmSetExtendedStyle, 0, kLvsExFullRowSelect | kLvsExHeaderDragDrop);
  const WsTextMetrics tm = Font()->Metrics();
  static constexpr int kWidths[kColumns] = {12, 20, 20};
  for (int c = 0; c < kColumns; ++c) {
    const std::string title = LoadStringField(32788, c);
    WsLvColumn col;
    col.mask = kLvcfText | kLvcfWidth;
    col.text = title.c_str();
    col.cx = kWidths[c] * tm.aveCharWidth;
    WsSendMessage(list, kLvmInsertColumn, static_cast<WsWParam>(c), reinterpret_cast<WsLParam>(&col));
  }
  WsSendMessage(list, kLvmSetRowHeight, static_cast<WsWParam>(tm.height + 4), 0);
  WsSendMessage(list, kLvmSetItemCount, kRows, 0);
  SelectRow(0);
  learnBrush_ = WsCreateSolidBrush(0xFFFF00);  // a cyan
  idleBrush_ = WsCreateSolidBrush(0x000000);
  learning_ = false;
  engine_->AddListener(this);
  listening_ = true;
  WsRect client;
  WsGetClientRect(hwnd_, &client);
  madeSize_ = WsSize{client.Width(), client.Height()};
  anchors_.clear();
  for (int id : {static_cast<int>(kList), kIdOk, kIdCancel, static_cast<int>(kLoad), static_cast<int>(kSave),
                 static_cast<int>(kClear), static_cast<int>(kLearn), static_cast<int>(kIndicator)})
    if (WsHwnd c = WsGetDlgItem(hwnd_, id)) anchors_.push_back(Anchor{id, gui::RectIn(c, hwnd_), id == kList});
  WsSetFocus(list);
  return true;
}

void MappingDialog::OnSize()
{
  WsRect client;
  WsGetClientRect(hwnd_, &client);
  const int dx = client.Width() - madeSize_.cx, dy = client.Height() - madeSize_.cy;
  for (const Anchor& a : anchors_) {
    const WsHwnd c = WsGetDlgItem(hwnd_, a.id);
    if (!c) continue;
    if (a.grows) WsSetWindowPos(c, nullptr, a.rect.left, a.rect.top, a.rect.Width() + dx, a.rect.Height() + dy, kSwpNoZOrder | kSwpNoActivate);
    else WsSetWindowPos(c, nullptr, a.rect.left + dx, a.rect.top, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
  }
}

// ---------------------------------------------------------------------------
// Rows and columns.

int MappingDialog::SelectedRow() const
{
  return static_cast<int>(WsSendMessage(ListView(), kLvmGetNextItem, static_cast<WsWParam>(-1), kLvniSelected));
}

void MappingDialog::SelectRow(int row)
{
  const WsHwnd list = ListView();
  // One row at a time: the others lose the selection and the focus first.
  WsLvItem none;
  none.stateMask = kLvisSelected | kLvisFocused;
  none.state = 0;
  WsSendMessage(list, kLvmSetItemState, static_cast<WsWParam>(-1), reinterpret_cast<WsLParam>(&none));
  WsLvItem item;
  item.stateMask = kLvisSelected | kLvisFocused;
  item.state = kLvisSelected | kLvisFocused;
  WsSendMessage(list, kLvmSetItemState, static_cast<WsWParam>(row), reinterpret_cast<WsLParam>(&item));
  WsSendMessage(list, kLvmEnsureVisible, static_cast<WsWParam>(row), 0);
}

void MappingDialog::SetCurrentColumn(int column)
{
  currentColumn_ = column >= 0 && column < kColumns ? column : -1;
  Repaint();
}

void MappingDialog::Repaint() { WsInvalidateRect(ListView(), nullptr, false); }

WsResult MappingDialog::CustomDraw(WsNmLvCustomDraw* cd)
{
  if (cd->drawStage == kCddsPrePaint) return kCdrfNotifyItemDraw;
  if (cd->drawStage == kCddsItemPrePaint) return kCdrfNotifySubItemDraw;
  if (cd->drawStage != (kCddsItemPrePaint | kCddsSubItem)) return kCdrfDoDefault;
  WsDC* dc = cd->hdc;
  const int row = static_cast<int>(cd->itemSpec), column = cd->subItem;
  const bool selected = (cd->itemState & kCdisSelected) != 0;
  const bool current = selected && column == currentColumn_;
  const WsColorRef back = column == 0 ? WsGetSysColor(kColorBtnFace)
                                      : current ? WsGetSysColor(kColorHighlight) : WsGetSysColor(kColorWindow);
  const WsColorRef text = current ? WsGetSysColor(kColorHighlightText) : WsGetSysColor(kColorWindowText);
  const WsRect r = cd->rc;
  WsFillSolid(dc, r, back);
  WsFillSolid(dc, WsRect{r.left, r.top, r.right, r.top + 1}, back);
  WsFillSolid(dc, WsRect{r.left, r.top, r.left + 1, r.bottom}, back);
  WsFillSolid(dc, WsRect{r.right - 1, r.top, r.right, r.bottom}, WsGetSysColor(kColorBtnShadow));
  WsFillSolid(dc, WsRect{r.left, r.bottom - 1, r.right, r.bottom}, WsGetSysColor(kColorBtnShadow));
  if (current && (cd->itemState & kCdisFocus) && WsGetFocus() == ListView())
    WsDrawFocusRect(dc, WsRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  WsSetTextColor(dc, text);
  WsSetBkMode(dc, kTransparent);
  WsRect t{r.left + 2, r.top, r.right - 2, r.bottom};
  const std::string s = CellText(row, column);
  WsDrawText(dc, s.c_str(), -1, &t, kDtLeft | kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis);
  return kCdrfSkipDefault;
}

// ---------------------------------------------------------------------------
// The in-place editor.

WsHwnd MappingDialog::Editor() const
{
  return editorHost_.Hwnd() ? WsGetDlgItem(editorHost_.Hwnd(), kEditorId) : nullptr;
}

WsHwnd MappingDialog::EditorHost::Make(WsHwnd parent, const WsRect& place)
{
  if (!RegisterOwnClass(kEditorHostClass, 0, WsSystemCursor::kArrow)) return nullptr;
  return CreateOwn(kEditorHostClass, "", kWsExControlParent, kWsChild | kWsClipChildren, place, parent, 0);
}

bool MappingDialog::EditorHost::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (msg == kWmCommand) {
    if (WsLoWord(wParam) == kEditorId && WsHiWord(wParam) == kLbnSelChange) {
      const int entry = static_cast<int>(WsSendMessage(dialog_->Editor(), kLbGetCurSel, 0, 0));
      dialog_->CommitListEntry(entry);
    }
    result = 0;
    return true;
  }
  if (msg == kWmNotify) {
    const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
    if (hdr && hdr->code == kTvnSelChanged) {
      const auto* tv = reinterpret_cast<const WsNmTreeView*>(hdr);
      // A leaf the user picks commits; moving along with the keys does not.
      if (tv->action == kTvcByMouse && tv->newParam != kGroupParam) dialog_->CommitTreeParam(tv->newParam);
    }
    result = 0;
    return true;
  }
  if (msg == kWmEraseBkgnd) {
    result = 1;
    return true;
  }
  return false;
}

bool MappingDialog::EditorHook::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam, WsResult& result)
{
  switch (msg) {
    case kWmGetDlgCode:
      // Enter and Escape belong to the editor, not to the dialog.
      result = CallPrevious(msg, wParam, 0) | kDlgcWantAllKeys;
      return true;
    case kWmKeyDown:
      if (wParam == static_cast<WsWParam>(kVkEscape)) {
        dialog_->CloseEditor(false);
        result = 0;
        return true;
      }
      if (wParam == static_cast<WsWParam>(kVkReturn)) {
        dialog_->CloseEditor(true);
        result = 0;
        return true;
      }
      return false;
    case kWmChar:
      if (wParam == 13 || wParam == 27) {
        result = 0;
        return true;
      }
      return false;
    case kWmKillFocus:
      WsPostMessage(dialog_->Hwnd(), kPmEditorLostFocus, 0, 0);
      return false;
    default: return false;
  }
}

void MappingDialog::OpenEditor(int row, int column)
{
  CloseEditor(false);
  if (row < 0 || row >= kRows || (column != 1 && column != 2)) return;
  const WsHwnd list = ListView();
  WsRect cell;
  cell.top = column;
  if (!WsSendMessage(list, kLvmGetSubItemRect, static_cast<WsWParam>(row), reinterpret_cast<WsLParam>(&cell))) return;
  WsPoint corner{cell.left, cell.top};
  WsMapWindowPoints(list, hwnd_, &corner, 1);
  WsFont* font = Font();
  const WsTextMetrics tm = font->Metrics();
  std::vector<std::string> texts;
  if (column == 1) {
    texts.push_back(kNone);
    for (const CcChoice& c : ccChoices_) texts.push_back(c.text);
  } else {
    texts.push_back(kNone);
    for (const ParamChoice& c : paramChoices_) texts.push_back(c.group);
    for (const ParamChoice& c : paramChoices_) texts.push_back("   " + c.name);
  }
  int widest = cell.Width();
  for (const std::string& t : texts) widest = std::max(widest, font->TextWidth(t.c_str(), t.size()) + 8);
  const int width = widest + WsGetSystemMetrics(kSmCxVScroll) + 4;
  const int height = (tm.height + 4) * (column == 1 ? 10 : 14);
  WsRect client;
  WsGetClientRect(hwnd_, &client);
  // Over the cell, kept inside the dialog.
  WsRect place{corner.x, corner.y, corner.x + width, corner.y + height};
  if (place.right > client.right) place = place.Offset(client.right - place.right, 0);
  if (place.bottom > client.bottom) place = place.Offset(0, client.bottom - place.bottom);
  if (place.left < 0) place = place.Offset(-place.left, 0);
  if (place.top < 0) place = place.Offset(0, -place.top);
  place.right = std::min(place.right, client.right);
  place.bottom = std::min(place.bottom, client.bottom);
  const WsHwnd host = editorHost_.Make(hwnd_, place);
  if (!host) return;
  WsHwnd editor = nullptr;
  const WsRect inner{0, 0, place.Width(), place.Height()};
  if (column == 1) {
    editor = WsCreateWindowEx(0, "LISTBOX", nullptr, kWsChild | kWsVisible | kWsVScroll | kWsBorder | kLbsNotify, 0, 0,
                              inner.Width(), inner.Height(), host, kEditorId, WsModule(), nullptr);
    if (editor) {
      WsSendMessage(editor, kWmSetFont, reinterpret_cast<WsWParam>(font), 0);
      for (size_t i = 0; i < 1 + ccChoices_.size(); ++i)
        WsSendMessage(editor, kLbAddString, 0, reinterpret_cast<WsLParam>(texts[i].c_str()));
      int entry = 0;
      for (size_t i = 0; i < ccChoices_.size(); ++i)
        if (ccMap.cc[row] != kQrNone && ccChoices_[i].number == ccMap.cc[row]) entry = static_cast<int>(i) + 1;
      WsSendMessage(editor, kLbSetCurSel, static_cast<WsWParam>(entry), 0);
    }
  } else {
    editor = WsCreateWindowEx(0, "SysTreeView32", nullptr,
                              kWsChild | kWsVisible | kWsBorder | kTvsFullRowSelect | kTvsSingleExpand | kTvsTrackSelect |
                                  kTvsShowSelAlways | kTvsDisableDragDrop | kTvsHasButtons,
                              0, 0, inner.Width(), inner.Height(), host, kEditorId, WsModule(), nullptr);
    if (editor) {
      WsSendMessage(editor, kWmSetFont, reinterpret_cast<WsWParam>(font), 0);
      WsTvInsert none;
      none.parent = WsTviRoot();
      none.insertAfter = WsTviLast();
      none.text = kNone;
      none.lParam = 0;
      WsTreeItem select = reinterpret_cast<WsTreeItem>(WsSendMessage(editor, kTvmInsertItem, 0, reinterpret_cast<WsLParam>(&none)));
      WsTreeItem group = nullptr;
      std::string groupText;
      for (size_t i = 0; i < paramChoices_.size(); ++i) {
        const ParamChoice& c = paramChoices_[i];
        if (!group || c.group != groupText) {
          WsTvInsert g;
          g.parent = WsTviRoot();
          g.insertAfter = WsTviLast();
          g.text = c.group.c_str();
          g.lParam = kGroupParam;
          group = reinterpret_cast<WsTreeItem>(WsSendMessage(editor, kTvmInsertItem, 0, reinterpret_cast<WsLParam>(&g)));
          groupText = c.group;
        }
        WsTvInsert leaf;
        leaf.parent = group;
        leaf.insertAfter = WsTviLast();
        leaf.text = c.name.c_str();
        leaf.lParam = static_cast<intptr_t>(i) + 1;
        const WsTreeItem it = reinterpret_cast<WsTreeItem>(WsSendMessage(editor, kTvmInsertItem, 0, reinterpret_cast<WsLParam>(&leaf)));
        if (paramMap.pair[row].IsValid() && c.pair == paramMap.pair[row]) select = it;
      }
      WsSendMessage(editor, kTvmSelectItem, kTvgnCaret, reinterpret_cast<WsLParam>(select));
      WsSendMessage(editor, kTvmEnsureVisible, 0, reinterpret_cast<WsLParam>(select));
    }
  }
  if (!editor) {
    WsDestroyWindow(host);
    return;
  }
  editorHook_.SubclassWindow(editor);
  editRow_ = row;
  editKind_ = column == 1 ? kCcEditor : kParamEditor;
  WsSetWindowPos(host, kWsHwndTop, 0, 0, 0, 0, kSwpShowWindow | kSwpNoMove | kSwpNoSize);
  WsSetFocus(editor);
}

void MappingDialog::CommitListEntry(int entry)
{
  if (editKind_ != kCcEditor || editRow_ < 0) return;
  if (entry == 0) ccMap.Assign(editRow_, -1);
  else if (entry > 0 && entry <= static_cast<int>(ccChoices_.size())) ccMap.Assign(editRow_, ccChoices_[static_cast<size_t>(entry - 1)].number);
  CloseEditor(false);
}

void MappingDialog::CommitTreeParam(intptr_t param)
{
  if (editKind_ != kParamEditor || editRow_ < 0 || param == kGroupParam) return;
  if (param == 0) paramMap.Assign(editRow_, kQrUnassigned);
  else if (param > 0 && param <= static_cast<intptr_t>(paramChoices_.size())) paramMap.Assign(editRow_, paramChoices_[static_cast<size_t>(param - 1)].pair);
  CloseEditor(false);
}

void MappingDialog::CloseEditor(bool commit)
{
  if (editKind_ == kNoEditor) return;
  const WsHwnd editor = Editor();
  if (commit && editor) {
    if (editKind_ == kCcEditor) {
      CommitListEntry(static_cast<int>(WsSendMessage(editor, kLbGetCurSel, 0, 0)));
      return;
    }
    const auto item = reinterpret_cast<WsTreeItem>(WsSendMessage(editor, kTvmGetNextItem, kTvgnCaret, 0));
    if (item) {
      const intptr_t param = WsSendMessage(editor, kTvmGetItemParam, reinterpret_cast<WsWParam>(item), 0);
      if (param != kGroupParam) {
        CommitTreeParam(param);
        return;
      }
    }
  }
  const bool hadFocus = editor && WsGetFocus() == editor;
  editRow_ = -1;
  editKind_ = kNoEditor;
  if (editorHost_.Hwnd()) WsDestroyWindow(editorHost_.Hwnd());
  Repaint();
  if (hadFocus) WsSetFocus(ListView());
}

// ---------------------------------------------------------------------------
// Learning and the buttons.

void MappingDialog::StartLearn()
{
  if (learning_) return;
  learning_ = true;
  engine_->SetLearning(true);
  WsSendMessage(WsGetDlgItem(hwnd_, kLearn), kBmSetCheck, kBstChecked, 0);
  WsInvalidateRect(WsGetDlgItem(hwnd_, kIndicator), nullptr, true);
}

void MappingDialog::EndLearn(int cc)
{
  if (!learning_) return;
  learning_ = false;
  engine_->SetLearning(false);
  if (hwnd_) {
    WsSendMessage(WsGetDlgItem(hwnd_, kLearn), kBmSetCheck, kBstUnchecked, 0);
    WsInvalidateRect(WsGetDlgItem(hwnd_, kIndicator), nullptr, true);
  }
  CloseEditor(false);
  // A learn that ends without a controller keeps the row as it was.
  const int row = hwnd_ ? SelectedRow() : -1;
  if (row >= 0 && row < kRows && cc >= 0 && cc < 128) ccMap.Assign(row, cc);
  if (hwnd_) Repaint();
}

void MappingDialog::OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t)
{
  // Only a controller is learned: a note played meanwhile is no controller.
  if (learning_ && channel == kQrCommonChannel && (status & 0xF0) == 0xB0) EndLearn(data1);
}

void MappingDialog::Clear()
{
  ccMap.Clear();
  paramMap.Clear();
  Repaint();
}

void MappingDialog::Load()
{
  const std::string path = RunFileDialog(true, LoadStringField(32768, 0), LoadStringField(32768, 2), std::string(),
                                         LoadStringField(32768, 3), hwnd_);
  if (path.empty() || !IsWindow()) return;
  ControllerCCMap cc;
  ParamAssignMap pa;
  cc.Clear();
  pa.Clear();
  if (PlatFailed(ReadControllerMap(path, &cc, &pa))) {
    Beep();
    return;
  }
  ccMap = cc;
  paramMap = pa;
  Repaint();
}

void MappingDialog::Save()
{
  std::string name = WsLoadString(32772);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  const std::string path = RunFileDialog(false, LoadStringField(32768, 1), LoadStringField(32768, 2), name,
                                         LoadStringField(32768, 3), hwnd_);
  if (path.empty()) return;
  if (PlatFailed(WriteControllerMap(path, ccMap, paramMap))) Beep();
}

void MappingDialog::OnCommand(int id, int code)
{
  if (code != kBnClicked) return;
  switch (id) {
    case kClear: Clear(); break;
    case kLoad: Load(); break;
    case kSave: Save(); break;
    case kLearn:
      if (learning_) EndLearn(-1);
      else StartLearn();
      break;
    case kIdOk:
      engine_->SetControllerMap(ccMap, paramMap);
      EndDialog(kIdOk);
      break;
    default:
      if (IsEndingCommand(id)) EndDialog(id);
      break;
  }
}

bool MappingDialog::OnNotify(const WsNmHdr* hdr, WsResult& result)
{
  if (static_cast<int>(hdr->idFrom) != kList) return false;
  result = 0;
  switch (hdr->code) {
    case kLvnGetDispInfo: {
      auto* di = const_cast<WsNmLvDispInfo*>(reinterpret_cast<const WsNmLvDispInfo*>(hdr));
      if ((di->item.mask & kLvifText) && di->item.text && di->item.textMax > 0)
        std::snprintf(di->item.text, static_cast<size_t>(di->item.textMax), "%s", CellText(di->item.item, di->item.subItem).c_str());
      return true;
    }
    case kNmCustomDraw:
      result = CustomDraw(const_cast<WsNmLvCustomDraw*>(reinterpret_cast<const WsNmLvCustomDraw*>(hdr)));
      return true;
    case kLvnItemActivate: {
      const auto* ia = reinterpret_cast<const WsNmItemActivate*>(hdr);
      const int column = currentColumn_;
      if (ia->item >= 0 && (column == 1 || column == 2))
        WsSendMessage(ListView(), kLvmEditLabel, static_cast<WsWParam>(ia->item), 0);
      return true;
    }
    case kLvnBeginLabelEdit: {
      const auto* di = reinterpret_cast<const WsNmLvDispInfo*>(hdr);
      OpenEditor(di->item.item >= 0 ? di->item.item : SelectedRow(), currentColumn_);
      result = 1;  // the list's own label editor never opens
      return true;
    }
    case kLvnColumnClick:
      SetCurrentColumn(reinterpret_cast<const WsNmListView*>(hdr)->subItem);
      return true;
    default: return false;
  }
}

bool MappingDialog::ListHook::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  const WsHwnd list = hwnd_;
  switch (msg) {
    case kWmLButtonDown: {
      WsLvHitTestInfo h;
      h.pt = WsPoint{WsGetX(lParam), WsGetY(lParam)};
      WsSendMessage(list, kLvmSubItemHitTest, 0, reinterpret_cast<WsLParam>(&h));
      if (h.item < 0) return false;  // the header and the scroll strip
      dialog_->SelectRow(h.item);
      dialog_->SetCurrentColumn(h.flags == kLvhtOnItem ? h.subItem : -1);
      WsSetFocus(list);
      if (h.flags == kLvhtOnItem) {
        WsNmItemActivate ia;
        ia.hdr.hwndFrom = list;
        ia.hdr.idFrom = kList;
        ia.hdr.code = kLvnItemActivate;
        ia.item = h.item;
        ia.subItem = h.subItem;
        WsSendMessage(dialog_->Hwnd(), kWmNotify, kList, reinterpret_cast<WsLParam>(&ia));
      }
      result = 0;
      return true;
    }
    case kWmKeyDown:
      if (wParam == static_cast<WsWParam>(kVkReturn)) enterDown_ = true;
      if (wParam == static_cast<WsWParam>(kVkLeft) || wParam == static_cast<WsWParam>(kVkRight)) {
        int order[kColumns] = {0, 1, 2};
        WsSendMessage(list, kLvmGetColumnOrderArray, kColumns, reinterpret_cast<WsLParam>(order));
        int at = 0;
        for (int i = 0; i < kColumns; ++i)
          if (order[i] == dialog_->CurrentColumn()) at = i;
        if (dialog_->CurrentColumn() < 0) at = wParam == static_cast<WsWParam>(kVkLeft) ? 1 : -1;
        at = std::clamp(at + (wParam == static_cast<WsWParam>(kVkLeft) ? -1 : 1), 0, kColumns - 1);
        dialog_->SetCurrentColumn(order[at]);
        result = 0;
        return true;
      }
      return false;
    case kWmKeyUp:
      if (wParam == static_cast<WsWParam>(kVkReturn)) enterDown_ = false;
      return false;
    case kWmGetDlgCode: {
      WsResult code = CallPrevious(msg, wParam, lParam);
      if (enterDown_ || wParam == static_cast<WsWParam>(kVkReturn)) code |= kDlgcWantAllKeys;
      result = code;
      return true;
    }
    default: return false;
  }
}

bool MappingDialog::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  switch (msg) {
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      if (hdr && OnNotify(hdr, result)) return true;
      return EditorDialog::HandleMessage(msg, wParam, lParam, result);
    }
    case kWmCommand:
      OnCommand(WsLoWord(wParam), WsHiWord(wParam));
      result = 0;
      return true;
    case kWmCtlColorStatic:
      if (reinterpret_cast<WsHwnd>(lParam) == WsGetDlgItem(hwnd_, kIndicator)) {
        result = reinterpret_cast<WsResult>(learning_ ? learnBrush_ : idleBrush_);
        return true;
      }
      return false;
    case kPmEditorLostFocus:
      // The editor lost the focus to another window: what it shows is taken.
      if (editKind_ != kNoEditor && Editor() && WsGetFocus() != Editor()) CloseEditor(true);
      result = 0;
      return true;
    case kWmDestroy:
      CloseEditor(false);
      EndLearn(-1);
      if (listening_) engine_->RemoveListener(this);
      listening_ = false;
      return EditorDialog::HandleMessage(msg, wParam, lParam, result);
    default: return EditorDialog::HandleMessage(msg, wParam, lParam, result);
  }
}
