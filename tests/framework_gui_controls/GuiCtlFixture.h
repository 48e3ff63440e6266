#pragma once
// A headless window with the mouse and key objects, a recording control
// listener and small strip bitmaps whose frame n is painted in colour n.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruWindow.h"
#include "framework/gui/VruWindowLayer.h"
#include "platform/gui/headless.h"

// Colour of frame n of a strip made by MakeStrip.
inline uint32_t FrameColour(int n) { return 0xFF000000u | static_cast<uint32_t>(0x010101 * (n + 1)); }

// width x (frames x frameHeight) bitmap, frame n filled with FrameColour(n).
inline std::unique_ptr<CVruBmp> MakeStrip(int width, int frameHeight, int frames)
{
  auto bmp = std::make_unique<CVruBmp>();
  EXPECT_TRUE(bmp->Create(width, frameHeight * frames));
  for (int f = 0; f < frames; ++f)
    for (int i = 0; i < width * frameHeight; ++i) bmp->GetPixels()[f * width * frameHeight + i] = FrameColour(f);
  return bmp;
}

struct Recorder : CVruCtrlListener {
  std::vector<std::string> log;
  bool consumeDown = false;
  bool consumeMove = false;
  int defaultValue = 0;
  bool hasDefault = false;
  bool applyValue = false;  // act as an owner that takes every reported value
  void Add(const std::string& s) { log.push_back(s); }
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int v) override
  {
    if (applyValue) ctrl->SetValue(v, true);
    if (static_cast<uint32_t>(v) & 0x80000000u)
      Add("value* " + std::to_string(static_cast<int>(static_cast<uint32_t>(v) & 0x7FFFFFFFu)));
    else
      Add("value " + std::to_string(v));
  }
  void OnVruCtrlPtrValueChanged(CVruCtrl*, const void* p) override
  {
    Add(std::string("text ") + static_cast<const char*>(p));
  }
  bool OnVruCtrlQueryDefaultValue(CVruCtrl*, int* v) override
  {
    Add("default?");
    if (hasDefault) *v = defaultValue;
    return hasDefault;
  }
  void OnVruCtrlPressed(CVruCtrl*) override { Add("pressed"); }
  void OnVruCtrlReleased(CVruCtrl*) override { Add("released"); }
  bool OnVruCtrlMouseLButtonDown(CVruCtrl*, int, int, unsigned) override { return consumeDown; }
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl*, int, int, unsigned) override
  {
    Add("dblclk");
    return false;
  }
  bool OnVruCtrlHold(CVruCtrl*, int, int, int) override
  {
    Add("hold");
    return true;
  }
  bool OnVruCtrlMouseRButtonDown(CVruCtrl*, int, int, unsigned) override
  {
    Add("rdown");
    return true;
  }
  bool OnVruCtrlMouseMove(CVruCtrl*, int, int, unsigned) override { return consumeMove; }
  bool OnVruCtrlCaptureLost(CVruCtrl*) override
  {
    Add("capturelost");
    return true;
  }
  bool OnVruCtrlEditBegin(CVruCtrl*) override
  {
    Add("editbegin");
    return true;
  }
  bool OnVruCtrlEditEnd(CVruCtrl*) override
  {
    Add("editend");
    return true;
  }
  bool OnVruCtrlTextEntered(CVruCtrl*, int, int value, const char* text) override
  {
    Add("entered " + std::to_string(value) + " " + text);
    return true;
  }
  std::vector<std::string> Take()
  {
    auto out = log;
    log.clear();
    return out;
  }
};

class GuiFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override
  {
    PlatHeadlessReset();
    PlatHeadlessUseTestClock(true);
    ASSERT_TRUE(CVruMouse::Initialize());
    ASSERT_TRUE(CVruKey::Initialize());
    window = std::make_unique<CVruWindow>();
    ASSERT_TRUE(window->Create("test", 0, 0, kWidth, kHeight, 0, nullptr, nullptr));
    ASSERT_NE(window->GetNativeWindow(), nullptr);
    ASSERT_NE(window->GetBackBufferLayer(), nullptr);
    layer = std::make_unique<CVruWindowLayer>();
    ASSERT_TRUE(layer->Create(0, 0, kWidth, kHeight, window.get()));
    layer->Show(true);
  }
  void TearDown() override
  {
    layer.reset();
    if (window) window->Destroy();
    window.reset();
    CVruKey::Uninitialize();
    CVruMouse::Uninitialize();
    PlatHeadlessUseTestClock(false);
  }
  // Lets time pass so that the next press is not taken for a double click.
  void Later() { PlatHeadlessAdvance(1000); }

  PlatNativeWindow* Native() { return window->GetNativeWindow(); }
  // Input in window client coordinates, delivered through the window's routing.
  void Press(int x, int y, unsigned mods = 0) { PlatHeadlessPress(Native(), 0, x, y, mods); }
  void Release(int x, int y, unsigned mods = 0) { PlatHeadlessRelease(Native(), 0, x, y, mods); }
  void MoveTo(int x, int y, unsigned mods = 0) { PlatHeadlessMoveMouse(Native(), x, y, mods); }
  CVruMouseGroup* Capture() { return CVruMouse::GetInstance()->GetCaptureTarget(); }

  uint32_t LayerPixel(int x, int y)
  {
    CVruOffscreenContext* c = layer->GetOffscreenContext();
    return c->GetBitmap()->GetPixels()[y * c->GetWidth() + x];
  }
  uint32_t BackPixel(int x, int y)
  {
    CVruOffscreenContext* c = window->GetBackBufferLayer()->GetOffscreenContext();
    return c->GetBitmap()->GetPixels()[y * c->GetWidth() + x];
  }
  // Runs n ticks of 16 ms over a control, as a page's periodic pass does.
  void Tick(CVruCtrl& ctrl, int n, int ms = 16)
  {
    for (int i = 0; i < n; ++i) ctrl.OnIdle(ms);
  }

  std::unique_ptr<CVruWindow> window;
  std::unique_ptr<CVruWindowLayer> layer;
  Recorder rec;
};

using Log = std::vector<std::string>;
