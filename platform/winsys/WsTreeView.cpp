// The tree view: groups and leaves, expanding and collapsing (one group at
// a time with single expand), selection by mouse and keys with a
// notification telling how it changed, hot tracking, scrolling.
#include <memory>
#include <set>
#include <vector>

#include "platform/winsys/WsControlBase.h"

namespace {

using wsctl::Base;

struct Node {
  std::string text;
  intptr_t lParam = 0;
  bool expanded = false;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
};

struct TreeView : Base {
  Node root;
  std::set<const Node*> live;
  Node* selected = nullptr;
  Node* hot = nullptr;
  bool focused = false;
  wsctl::ScrollStrip strip;

  static WsTreeItem H(const Node* n) { return reinterpret_cast<WsTreeItem>(const_cast<Node*>(n)); }
  Node* N(WsTreeItem item) const
  {
    auto* n = reinterpret_cast<Node*>(item);
    return live.count(n) ? n : nullptr;
  }
  int Depth(const Node* n) const
  {
    int d = 0;
    for (const Node* p = n->parent; p && p != &root; p = p->parent) ++d;
    return d;
  }
  // The rows shown: every node whose ancestors are expanded.
  void Visible(const Node* n, std::vector<Node*>* out) const
  {
    for (const auto& c : n->children) {
      out->push_back(c.get());
      if (c->expanded) Visible(c.get(), out);
    }
  }
  std::vector<Node*> Rows() const
  {
    std::vector<Node*> v;
    Visible(&root, &v);
    return v;
  }
  int RowHeight() const { return LineHeight() + 2; }
  // The area the scroll strip runs down the right of: inside the frame.
  WsRect StripClient() const
  {
    const WsRect c = Client();
    return WsRect{c.left, c.top + 1, c.right - 1, c.bottom - 1};
  }
  void Layout()
  {
    const WsRect c = Client();
    strip.page = std::max(1, (c.Height() - 2) / std::max(1, RowHeight()));
    strip.count = static_cast<int>(Rows().size());
    strip.Clamp();
  }
  int RowOf(const Node* n) const
  {
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == n) return static_cast<int>(i);
    return -1;
  }
  void Ensure(Node* n)
  {
    for (Node* p = n ? n->parent : nullptr; p && p != &root; p = p->parent) p->expanded = true;
    Layout();
    const int row = RowOf(n);
    if (row < 0) return;
    strip.Reveal(row);
    Redraw();
  }
  void Expand(Node* n, WsWParam code)
  {
    if (!n || n->children.empty()) return;
    const bool next = code == kTveToggle ? !n->expanded : code == kTveExpand;
    if (next == n->expanded) return;
    n->expanded = next;
    Layout();
    Redraw();
    WsNmTreeView nm;
    nm.action = static_cast<uint32_t>(code);
    nm.newItem = H(n);
    nm.newParam = n->lParam;
    Notify(&nm.hdr, kTvnItemExpanded);
  }
  void Select(Node* n, uint32_t action)
  {
    if (n == selected) return;
    Node* old = selected;
    selected = n;
    if (n && (Style() & kTvsSingleExpand) && n->parent) {
      // Only the chosen branch stays open.
      for (auto& sib : n->parent->children)
        if (sib.get() != n && sib->expanded) sib->expanded = false;
      if (!n->children.empty() && action == kTvcByMouse) n->expanded = !n->expanded;
    }
    if (n) Ensure(n);
    Redraw();
    WsNmTreeView nm;
    nm.action = action;
    nm.oldItem = H(old);
    nm.newItem = H(n);
    nm.newParam = n ? n->lParam : 0;
    Notify(&nm.hdr, kTvnSelChanged);
  }
  Node* At(WsPoint p) const
  {
    const WsRect c = Client();
    const int row = strip.top + (p.y - c.top - 1) / std::max(1, RowHeight());
    const auto rows = Rows();
    if (p.y < c.top + 1 || row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    return rows[static_cast<size_t>(row)];
  }
  WsRect RowRect(const Node* n) const
  {
    const WsRect c = Client();
    const int row = RowOf(n);
    const int y = c.top + 1 + (row - strip.top) * RowHeight();
    return WsRect{c.left + 1, y, c.right - 1 - (strip.Needed() ? wsctl::ScrollStrip::kWidth : 0), y + RowHeight()};
  }
  void Remove(Node* n)
  {
    std::vector<Node*> stack{n};
    while (!stack.empty()) {
      Node* x = stack.back();
      stack.pop_back();
      live.erase(x);
      if (selected == x) selected = nullptr;
      if (hot == x) hot = nullptr;
      for (auto& c : x->children) stack.push_back(c.get());
    }
    if (n == &root) {
      root.children.clear();
      return;
    }
    auto& sib = n->parent->children;
    for (auto it = sib.begin(); it != sib.end(); ++it)
      if (it->get() == n) {
        sib.erase(it);
        break;
      }
  }
  void Paint()
  {
    WsPaintStruct ps;
    WsDC* dc = WsBeginPaint(hwnd, &ps);
    if (!dc) return;
    Layout();
    WsSelectFont(dc, font);
    const WsRect c = Client();
    WsFillSolid(dc, c, WsGetSysColor(kColorWindow));
    WsFrameRect(dc, c, WsGetSysColor(kColorBtnShadow));
    WsSetBkMode(dc, kTransparent);
    const auto rows = Rows();
    for (int i = strip.top; i < static_cast<int>(rows.size()); ++i) {
      const Node* n = rows[static_cast<size_t>(i)];
      const WsRect r = RowRect(n);
      if (r.top >= c.bottom) break;
      const int indent = 4 + 14 * Depth(n);
      const bool sel = n == selected;
      WsRect textRect{r.left + indent + 12, r.top, r.right, r.bottom};
      if (sel) WsFillSolid(dc, (Style() & kTvsFullRowSelect) ? r : textRect, WsGetSysColor(kColorHighlight));
      if (!n->children.empty()) {
        const int bx = r.left + indent, by = r.top + (r.Height() - 9) / 2;
        WsFrameRect(dc, WsRect{bx, by, bx + 9, by + 9}, WsGetSysColor(kColorBtnShadow));
        WsFillSolid(dc, WsRect{bx + 2, by + 4, bx + 7, by + 5}, 0);
        if (!n->expanded) WsFillSolid(dc, WsRect{bx + 4, by + 2, bx + 5, by + 7}, 0);
      }
      WsSetTextColor(dc, WsGetSysColor(sel ? kColorHighlightText : kColorWindowText));
      WsDrawText(dc, n->text.c_str(), -1, &textRect, kDtSingleLine | kDtVCenter | kDtNoPrefix);
      if (n == hot && (Style() & kTvsTrackSelect) && !sel) {
        WsRect calc = textRect;
        WsDrawText(dc, n->text.c_str(), -1, &calc, kDtSingleLine | kDtNoPrefix | kDtCalcRect);
        const int uy = textRect.top + (textRect.Height() + LineHeight()) / 2 - 1;
        WsFillSolid(dc, WsRect{textRect.left, uy, calc.right, uy + 1}, WsGetSysColor(kColorHighlight));
      }
    }
    if (strip.Needed()) strip.Paint(dc, StripClient());
    WsEndPaint(hwnd, &ps);
  }
  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    WsResult r = 0;
    if (FontMessage(msg, wParam, lParam, &r)) {
      Layout();
      return r;
    }
    switch (msg) {
      case kWmSize: Layout(); return 0;
      case kWmPaint: Paint(); return 0;
      case kWmEraseBkgnd: return 1;
      case kWmGetDlgCode: return kDlgcWantArrows | kDlgcWantChars;
      case kWmSetFocus: focused = true; Redraw(); return 0;
      case kWmKillFocus: focused = false; Redraw(); return 0;
      case kWmLButtonDown:
      case kWmLButtonDblClk: {
        WsSetFocus(hwnd);
        if (!WsIsWindow(hwnd)) return 0;
        const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
        if (strip.PressIn(hwnd, StripClient(), p)) return 0;
        Node* n = At(p);
        if (!n) return 0;
        const int bx = RowRect(n).left + 4 + 14 * Depth(n);
        if (!n->children.empty() && p.x >= bx && p.x < bx + 10) {
          Expand(n, kTveToggle);
          return 0;
        }
        if (n == selected && !n->children.empty()) Expand(n, kTveToggle);
        else Select(n, kTvcByMouse);
        return 0;
      }
      case kWmMouseMove: {
        const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
        if (strip.DragIn(hwnd, StripClient(), p)) return 0;
        Node* n = At(p);
        if (n != hot) {
          hot = n;
          if (Style() & kTvsTrackSelect) Redraw();
        }
        return 0;
      }
      case kWmLButtonUp:
        strip.dragging = false;
        if (WsGetCapture() == hwnd) WsReleaseCapture();
        return 0;
      case kWmCaptureChanged: strip.dragging = false; return 0;
      case kWmKeyDown: {
        const auto rows = Rows();
        const int row = RowOf(selected);
        switch (static_cast<int>(wParam)) {
          case kVkUp:
            if (row > 0) Select(rows[static_cast<size_t>(row - 1)], kTvcByKeyboard);
            else if (row < 0 && !rows.empty()) Select(rows.front(), kTvcByKeyboard);
            break;
          case kVkDown:
            if (row + 1 < static_cast<int>(rows.size())) Select(rows[static_cast<size_t>(row + 1)], kTvcByKeyboard);
            break;
          case kVkLeft:
            if (selected && selected->expanded) Expand(selected, kTveCollapse);
            else if (selected && selected->parent && selected->parent != &root) Select(selected->parent, kTvcByKeyboard);
            break;
          case kVkRight:
            if (selected && !selected->children.empty()) {
              if (!selected->expanded) Expand(selected, kTveExpand);
              else Select(selected->children.front().get(), kTvcByKeyboard);
            }
            break;
          case kVkHome:
            if (!rows.empty()) Select(rows.front(), kTvcByKeyboard);
            break;
          case kVkEnd:
            if (!rows.empty()) Select(rows.back(), kTvcByKeyboard);
            break;
          default: break;
        }
        return 0;
      }
      case kTvmInsertItem: {
        const auto* ins = reinterpret_cast<const WsTvInsert*>(lParam);
        if (!ins) return 0;
        Node* parent = ins->parent == nullptr || ins->parent == WsTviRoot() ? &root : N(ins->parent);
        if (!parent) return 0;
        auto node = std::make_unique<Node>();
        node->text = ins->text ? ins->text : "";
        node->lParam = ins->lParam;
        node->parent = parent;
        Node* raw = node.get();
        auto& kids = parent->children;
        auto at = kids.end();
        if (Node* after = N(ins->insertAfter))
          for (auto it = kids.begin(); it != kids.end(); ++it)
            if (it->get() == after) at = it + 1;
        kids.insert(at, std::move(node));
        live.insert(raw);
        Layout();
        Redraw();
        return reinterpret_cast<WsResult>(H(raw));
      }
      case kTvmDeleteItem: {
        const auto item = reinterpret_cast<WsTreeItem>(lParam);
        Node* n = item == nullptr || item == WsTviRoot() ? &root : N(item);
        if (!n) return 0;
        Remove(n);
        Layout();
        Redraw();
        return 1;
      }
      case kTvmExpand:
        Expand(N(reinterpret_cast<WsTreeItem>(lParam)), wParam);
        return 1;
      case kTvmGetCount: return static_cast<WsResult>(live.size());
      case kTvmGetNextItem: {
        Node* n = N(reinterpret_cast<WsTreeItem>(lParam));
        switch (wParam) {
          case kTvgnRoot: return root.children.empty() ? 0 : reinterpret_cast<WsResult>(H(root.children.front().get()));
          case kTvgnCaret: return reinterpret_cast<WsResult>(H(selected));
          case kTvgnChild:
            if (!lParam || reinterpret_cast<WsTreeItem>(lParam) == WsTviRoot()) n = &root;
            return n && !n->children.empty() ? reinterpret_cast<WsResult>(H(n->children.front().get())) : 0;
          case kTvgnParent: return n && n->parent && n->parent != &root ? reinterpret_cast<WsResult>(H(n->parent)) : 0;
          case kTvgnNext:
            if (n && n->parent) {
              auto& sib = n->parent->children;
              for (size_t i = 0; i + 1 < sib.size(); ++i)
                if (sib[i].get() == n) return reinterpret_cast<WsResult>(H(sib[i + 1].get()));
            }
            return 0;
          default: return 0;
        }
      }
      case kTvmSelectItem:
        if (wParam == kTvgnCaret) {
          const auto item = reinterpret_cast<WsTreeItem>(lParam);
          Node* n = item ? N(item) : nullptr;
          if (item && !n) return 0;
          Select(n, kTvcUnknown);
          return 1;
        }
        return 0;
      case kTvmEnsureVisible:
        Ensure(N(reinterpret_cast<WsTreeItem>(lParam)));
        return 1;
      case kTvmGetItemText: {
        Node* n = N(reinterpret_cast<WsTreeItem>(wParam));
        if (!n || !lParam) return 0;
        *reinterpret_cast<std::string*>(lParam) = n->text;
        return 1;
      }
      case kTvmGetItemParam: {
        Node* n = N(reinterpret_cast<WsTreeItem>(wParam));
        return n ? n->lParam : 0;
      }
      case kTvmGetItemRect: {
        Node* n = N(reinterpret_cast<WsTreeItem>(wParam));
        if (!n || !lParam || RowOf(n) < 0) return 0;
        *reinterpret_cast<WsRect*>(lParam) = RowRect(n);
        return 1;
      }
      default: return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

}  // namespace

WsResult WsTreeViewProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  return wsctl::Proc<TreeView>(hwnd, msg, wParam, lParam);
}
