#pragma once
// The toolkit's shared objects: pictures (a bitmap cut into a grid of
// frames), fonts made from font specs, and the one GUI manager of the
// process, which registers the ten control classes and the library's LCD
// font, caches pictures and fonts, owns the memory device context pictures
// are drawn through and tells every toolkit window about display changes.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/com/PlatCom.h"
#include "platform/winsys/WsGdi.h"
#include "platform/winsys/WsWindow.h"

// {29EDF34A-FFB4-42B3-89D1-BA093571D28C}
inline constexpr PlatIid kIidGuiPicture = {0x29EDF34A, 0xFFB4, 0x42B3, {0x89, 0xD1, 0xBA, 0x09, 0x35, 0x71, 0xD2, 0x8C}};
// {0ED27568-7B95-49F0-9E3D-1E5058F4F752}
inline constexpr PlatIid kIidGuiFont = {0x0ED27568, 0x7B95, 0x49F0, {0x9E, 0x3D, 0x1E, 0x50, 0x58, 0xF4, 0xF7, 0x52}};
// {121831B5-E27C-4F3B-9986-2C18AC7FC3CB}
inline constexpr PlatIid kIidGuiManager = {0x121831B5, 0xE27C, 0x4F3B, {0x99, 0x86, 0x2C, 0x18, 0xAC, 0x7F, 0xC3, 0xCB}};

class IGuiPicture : public PlatUnknown {
 public:
  virtual PlatResult Load(uint16_t bitmapId, int32_t count1, int32_t count2, bool layout) = 0;
  virtual int32_t GetCount1() = 0;
  virtual int32_t GetCount2() = 0;
  virtual int32_t GetFrameWidth() = 0;
  virtual int32_t GetFrameHeight() = 0;
  // The part (frame coordinates) of frame (i, j), drawn with its top-left at dst.
  virtual void DrawPart(WsDC* dc, int32_t i, int32_t j, WsPoint dst, const WsRect& part) = 0;
  virtual void Draw(WsDC* dc, int32_t i, int32_t j, WsPoint dst) = 0;
};

class IGuiFont : public PlatUnknown {
 public:
  virtual PlatResult Init(const char16_t* spec) = 0;
  virtual WsFont* GetHandle() = 0;  // the font keeps ownership
};

class IGuiManager : public PlatUnknown {
 public:
  virtual PlatResult AddWindow(WsHwnd hwnd) = 0;
  virtual PlatResult RemoveWindow(WsHwnd hwnd) = 0;
  virtual PlatResult GetPicture(uint32_t id, IGuiPicture** out) = 0;
  virtual PlatResult GetFont(const char16_t* spec, IGuiFont** out) = 0;
  virtual PlatResult GetDropdownCursor(WsCursor** out) = 0;
};

// A picture: the bitmap and its frame grid (layout false: count1 rows and
// count2 columns; true: count1 columns and count2 rows). 32-bit bitmaps are
// premultiplied when loaded and drawn with their alpha.
class GuiPicture final : public IGuiPicture {
 public:
  static PlatResult Create(GuiPicture** out);

  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;

  PlatResult Load(uint16_t bitmapId, int32_t count1, int32_t count2, bool layout) override;
  // The same from a bitmap in hand (taken over).
  PlatResult LoadBitmap(std::unique_ptr<WsBitmap> bitmap, int32_t count1, int32_t count2, bool layout);
  int32_t GetCount1() override { return count1_; }
  int32_t GetCount2() override { return count2_; }
  int32_t GetFrameWidth() override { return frameWidth_; }
  int32_t GetFrameHeight() override { return frameHeight_; }
  void DrawPart(WsDC* dc, int32_t i, int32_t j, WsPoint dst, const WsRect& part) override;
  void Draw(WsDC* dc, int32_t i, int32_t j, WsPoint dst) override;

  bool HasAlpha() const { return hasAlpha_; }
  bool Layout() const { return layout_; }
  const WsBitmap* Bitmap() const { return bitmap_.get(); }
  // Frame (i, j) in bitmap coordinates; empty outside the grid.
  WsRect FrameRect(int32_t i, int32_t j) const;

 private:
  GuiPicture() = default;
  ~GuiPicture() override = default;
  void Blit(WsDC* dc, const WsRect& src, WsPoint dst);

  PlatRefCount refs_;
  std::unique_ptr<WsBitmap> bitmap_;
  uint16_t bitmapId_ = 0;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
  int32_t count1_ = 1;
  int32_t count2_ = 1;
  bool layout_ = false;
  bool hasAlpha_ = false;
};

class GuiFont final : public IGuiFont {
 public:
  static PlatResult Create(GuiFont** out);

  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;

  PlatResult Init(const char16_t* spec) override;
  WsFont* GetHandle() override { return font_; }

 private:
  GuiFont() = default;
  ~GuiFont() override;
  PlatRefCount refs_;
  WsFont* font_ = nullptr;
};

class GuiManager final : public IGuiManager {
 public:
  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;

  PlatResult AddWindow(WsHwnd hwnd) override;
  PlatResult RemoveWindow(WsHwnd hwnd) override;
  PlatResult GetPicture(uint32_t id, IGuiPicture** out) override;
  PlatResult GetFont(const char16_t* spec, IGuiFont** out) override;
  PlatResult GetDropdownCursor(WsCursor** out) override;

  const std::set<WsHwnd>& Windows() const { return windows_; }
  WsHwnd HiddenWindow() const { return hidden_; }
  int FontsAdded() const { return fontsAdded_; }
  // The memory device context pictures draw through (null without a manager).
  static WsDC* SharedDC();

 private:
  friend PlatResult GetGuiManager(GuiManager** out);
  GuiManager() = default;
  ~GuiManager() override;
  PlatResult Init();
  static WsResult HiddenProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);

  PlatRefCount refs_;
  WsHwnd hidden_ = nullptr;
  std::string libraryPath_;
  int fontsAdded_ = 0;
  std::set<WsHwnd> windows_;
  std::map<uint32_t, PlatRef<IGuiPicture>> pictures_;
  std::map<std::u16string, PlatRef<IGuiFont>> fonts_;
  WsCursor* dropdownCursor_ = nullptr;
  bool classesRegistered_ = false;
};

// The process's manager, created on first use, with one added reference.
PlatResult GetGuiManager(GuiManager** out);
// The manager if one exists (no reference added).
GuiManager* CurrentGuiManager();

// Names of the ten classes in the order they are registered.
inline constexpr const char* kGuiClassNames[10] = {"gui_form", "gui_plugin", "gui_text", "gui_button", "gui_levelmeter",
                                                   "gui_slider", "gui_knob", "gui_wheel", "gui_keyboard", "gui_pgmlist"};
