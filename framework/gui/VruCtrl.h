#pragma once
// The base of every control: a rectangle on a layer, two identifiers, an
// integer value with minimum and maximum, shown and dirty flags, a background
// colour, a cursor and a listener. Controls only report what the user does;
// the owner (the listener) sets their values.
#include <cstdint>

#include "framework/gui/VruContext.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"

class CVruCtrl;
class CVruWindowLayer;

// Reports of controls to their owner. Every operation has the control first;
// the defaults do nothing and answer false. Coordinates are the control's own.
class CVruCtrlListener {
 public:
  virtual ~CVruCtrlListener() = default;
  virtual void OnVruCtrlReserved0(CVruCtrl* ctrl, int value);
  // Bit 31 of value marks a press where a control says so.
  virtual void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value);
  virtual void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value);
  virtual bool OnVruCtrlReserved3(CVruCtrl* ctrl, int value);
  virtual bool OnVruCtrlQueryDefaultValue(CVruCtrl* ctrl, int* value);
  virtual bool OnVruCtrlReserved5(CVruCtrl* ctrl, int value);
  virtual void OnVruCtrlPressed(CVruCtrl* ctrl);
  virtual void OnVruCtrlReleased(CVruCtrl* ctrl);
  virtual bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags);
  virtual bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags);
  virtual bool OnVruCtrlMouseLButtonUp(CVruCtrl* ctrl, int x, int y, unsigned flags);
  virtual bool OnVruCtrlHold(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlReserved12(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlReserved13(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlReserved14(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlReserved15(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags);
  virtual bool OnVruCtrlReserved17(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlReserved18(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlReserved19(CVruCtrl* ctrl, int a, int b, int c);
  virtual bool OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags);
  virtual bool OnVruCtrlCaptureLost(CVruCtrl* ctrl);
  virtual bool OnVruCtrlEditBegin(CVruCtrl* ctrl);
  virtual bool OnVruCtrlEditEnd(CVruCtrl* ctrl);
  // Typing abandoned with Escape: the field's value and its displayed text.
  virtual bool OnVruCtrlTextEntered(CVruCtrl* ctrl, int reserved, int value, const char* text);
};

// A press in the held time of a control (ms) counts as a hold from here on.
constexpr int32_t kVruHoldTimeMs = 500;

class CVruCtrl : public CVruMouseGroup, public CVruKeyListener {
 public:
  CVruCtrl();
  // Destroys the control when created; a control is never left in a layer,
  // as the capture target or as the key-focus listener once deleted.
  ~CVruCtrl() override;
  CVruCtrl(const CVruCtrl&) = delete;
  CVruCtrl& operator=(const CVruCtrl&) = delete;

  // Right and middle parent handlers: a control that holds the capture gets none.
  bool OnVruParentMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseRButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  // Screen point to layer, then control coordinates.
  bool ParentToLocal(int* x, int* y) override;

  virtual void ResetParam();
  virtual void Destroy();
  virtual bool Move(int x, int y, bool redraw);
  virtual bool Resize(int width, int height, bool redraw);
  virtual void Draw(CVruContext* context);
  virtual void Erase(CVruContext* context);
  virtual void Redraw(bool force, bool immediate);
  virtual void OnIdle(int elapsedMs);
  virtual void Reserved31(int a, int b);
  virtual float GetFloat1();
  virtual void SetFloat1(float value);
  virtual float GetFloat2();
  virtual void SetFloat2(float value);
  virtual float GetFloat3();
  virtual void SetFloat3(float value);
  virtual int GetValue();
  virtual void SetValue(int value, bool redraw);
  virtual int GetMin();
  virtual void SetMin(int value);
  virtual int GetMax();
  virtual void SetMax(int value);
  virtual int Reserved44();
  virtual void SetText(const char* text, bool redraw);
  virtual intptr_t GetProperty(int index, int reserved = 0);
  virtual void SetProperty(int index, int value, void* pointer, int reserved = 0);
  virtual void DetachLayer(CVruWindowLayer* layer);

  void GetRect(VruRect* rect) const { *rect = m_rc; }
  const VruRect& GetRect() const { return m_rc; }
  void Show(bool redraw);
  void Hide(bool redraw);
  void SetBackColor(uint32_t argb, bool redraw);
  uint32_t GetBackColor() const { return m_uBackColor; }
  void ApplyCursor();
  void TickHold(int elapsedMs);

  bool IsCreated() const { return m_bCreated; }
  bool IsShown() const { return m_bShown; }
  bool IsDirty() const { return m_bDirty; }
  void SetDirty() { m_bDirty = true; }
  int32_t GetId1() const { return m_id1; }
  int32_t GetId2() const { return m_id2; }
  void SetId2(int32_t id2) { m_id2 = id2; }
  // A number the owner keeps with the control (pages store a button's index here).
  int32_t GetIndex() const { return m_iIndex; }
  void SetIndex(int32_t index) { m_iIndex = index; }
  CVruWindowLayer* GetLayer() const { return m_pLayer; }
  // Called by CVruWindowLayer::AddCtrl and RemoveCtrl.
  void SetLayer(CVruWindowLayer* layer) { m_pLayer = layer; }
  CVruCtrlListener* GetListener() const { return m_pListener; }
  void SetListener(CVruCtrlListener* listener) { m_pListener = listener; }
  int GetCursor() const { return m_iCursor; }
  void SetCursor(int index) { m_iCursor = index; }
  int32_t GetHoldTime() const { return m_iHoldTime; }
  void SetHoldTime(int32_t ms) { m_iHoldTime = ms; }

  // Written by the owner directly.
  CVruCtrlListener* m_pListener = nullptr;

 protected:
  // This control is the mouse manager's capture target.
  bool HasCapture() const;
  // Some other object is the capture target (moves are then ignored).
  bool CaptureHeldElsewhere() const;
  // Takes the capture on the layer's window.
  void TakeCapture();
  void ReleaseCaptureIfHeld();
  // Drops the key focus (an open text entry ends).
  static void DropKeyFocus();
  // Redraws the old rectangle after a move or resize.
  bool Relocate(const VruRect& old, bool redraw);
  // Places a filmstrip control at (x, y) and takes its identifiers: a width
  // or height of 0 comes from the strip, whose height holds `framesInStrip`
  // frames.
  void PlaceOnStrip(int x, int y, int width, int height, const CVruBmp* strip, int framesInStrip, int32_t id1,
                    int32_t id2);

  bool m_bCreated = false;
  VruRect m_rc;
  int32_t m_id1 = 0;
  int32_t m_id2 = 0;
  CVruWindowLayer* m_pLayer = nullptr;
  float m_fFloat1 = 0.0f;
  float m_fFloat2 = 0.0f;
  float m_fFloat3 = 1.0f;
  int32_t m_iValue = 0;
  int32_t m_iMin = 0;
  int32_t m_iMax = 1;
  bool m_bShown = false;
  bool m_bDirty = true;
  bool m_bErasePending = false;
  int32_t m_iHoldTime = 0;
  uint32_t m_uBackColor = 0;
  int32_t m_iCursor = -1;
  int32_t m_iIndex = 0;
};
