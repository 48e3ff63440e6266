#pragma once
// A patch page of modes 5 to 18: one panel of the patch page joined with an
// editor mix-in, the mix-envelope editor (CGFEditPatchMixEnvBase) or the
// mix-envelope modulation editor (CGFEditPatchMixEnvModBase). In every
// handler the page asks its panel first and then the editor. The two
// families differ only in where their buttons lead; that part is theirs
// (CGFLayerEditPatchMixEnvPage, CGFLayerEditPatchMixEnvModPage).
#include "framework/VruSystem.h"
#include "glideformer/patchpages/GFLayerEditPatch.h"

// What both editor mix-ins begin with: the first operations of their tables,
// with their default bodies, and the record of the page that carries them.
// Each mix-in adds kOnCreateFailure, kFirstMode (the page of the pitch tab)
// and the editor's part of every page operation (CreateEditor ...
// EditorRelease, Navigate).
template <class Spec>
class CGFEditPatchMixIn {
 public:
  using PageSpec = Spec;

  explicit CGFEditPatchMixIn(const Spec& spec) : m_spec(spec) {}
  virtual ~CGFEditPatchMixIn() = default;
  CGFEditPatchMixIn(const CGFEditPatchMixIn&) = delete;
  CGFEditPatchMixIn& operator=(const CGFEditPatchMixIn&) = delete;

  // The page overrides these with its own operations and calls these
  // defaults by name.
  virtual bool OnCreate() { return true; }
  virtual bool OnDestroy() { return true; }
  virtual void OnIdle(int) {}
  virtual void DoRefresh() {}
  virtual CGFLayerEditPatch* GetLayer() = 0;
  virtual void OnVruCtrlIntValueChanged(CVruCtrl*, int) {}

  const Spec& GetSpec() const { return m_spec; }

 protected:
  const Spec& m_spec;
};

// The page: Panel first, then the Editor mix-in.
template <class Panel, class Editor>
class CGFLayerEditPatchMixPage : public Panel, public Editor {
 public:
  ~CGFLayerEditPatchMixPage() override { this->DestroyEditor(); }

  bool OnCreate() override
  {
    const char* failure = nullptr;
    if (!Panel::OnCreate())
      failure = this->GetSpec().panelFailure;
    else if (!Editor::OnCreate())
      failure = Editor::kOnCreateFailure;
    else
      failure = this->CreateEditor();
    if (!failure) return true;
    VruTrace("%s::OnCreate() - %s", this->GetSpec().className, failure);
    return false;
  }
  bool OnDestroy() override
  {
    this->DestroyEditor();
    Editor::OnDestroy();
    Panel::OnDestroy();
    return true;
  }
  void OnIdle(int elapsedMs) override
  {
    Panel::OnIdle(elapsedMs);
    Editor::OnIdle(elapsedMs);
    this->IdleEditor(elapsedMs);
  }
  void DoRefresh() override
  {
    Panel::DoRefresh();
    Editor::DoRefresh();
    this->RefreshEditor();
  }
  CGFLayerEditPatch* GetLayer() override { return this; }

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override
  {
    return Panel::OnVruMouseLButtonDown(mouse, x, y, flags) || this->EditorPress(x, y);
  }
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override
  {
    return Panel::OnVruMouseLButtonDblClk(mouse, x, y, flags) || this->EditorDblClk(x, y);
  }
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override
  {
    return Panel::OnVruMouseLButtonUp(mouse, x, y, flags) || this->EditorRelease();
  }
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override
  {
    return Panel::OnVruMouseMove(mouse, x, y, flags) || this->EditorMove(x, y, flags);
  }

  // The tab slots lead to the page of that tab in the same family; the
  // page's own tab does nothing.
  void OnTabButton(int tab, int) override
  {
    if (tab == this->GetSpec().ownTab) return;
    this->Navigate(Editor::kFirstMode + tab);
  }

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override
  {
    Panel::OnVruCtrlIntValueChanged(ctrl, value);
    this->EditorIntValueChanged(ctrl, value);
  }
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override
  {
    Panel::OnVruCtrlPtrValueChanged(ctrl, value);
    this->EditorPtrValueChanged(ctrl, value);
  }
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override
  {
    return Panel::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags) || this->EditorCtrlPress(ctrl);
  }
  // A double click the panel leaves is the editor's: one that starts typing
  // is taken, for the pages below would end typing with their presses.
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override
  {
    return Panel::OnVruCtrlMouseLButtonDblClk(ctrl, x, y, flags) || this->EditorCtrlDblClk(ctrl);
  }

 protected:
  explicit CGFLayerEditPatchMixPage(const typename Editor::PageSpec& spec) : Editor(spec) {}
};
