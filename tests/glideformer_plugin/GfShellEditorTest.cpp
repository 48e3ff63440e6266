// The plug-in's editor object on the framework's editor window, headless.
#include <gtest/gtest.h>

#include "glideformer/GFCreate.h"
#include "glideformer/shell/GFVst.h"
#include "glideformer/editor/GFVstEditor.h"
#include "platform/gui/headless.h"
#include "tests/support/TestHost.h"

namespace {
VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
{
  return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
}
}  // namespace

TEST(GfEditor, OpensTicksShowsItsPagesAndCloses)
{
  TestHost master;
  AEffect* e = GFCreatePlugin(master.Callback());
  ASSERT_NE(e, nullptr);
  // Hosts are told there is an editor.
  EXPECT_NE(e->flags & effFlagsHasEditor, 0);

  ERect* rect = nullptr;
  ASSERT_EQ(Call(e, effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 792);
  EXPECT_EQ(rect->bottom - rect->top, 452);

  PlatHeadlessUseTestClock(true);
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(792, 452);
  ASSERT_EQ(Call(e, effEditOpen, 0, 0, host), 1);
  Call(e, effEditIdle);  // starts the update thread
  PlatHeadlessAdvance(64);

  auto* editor = static_cast<CGFVstEditor*>(static_cast<AudioEffect*>(e->object)->getEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(editor->GetBackPage(), nullptr);
  EXPECT_NE(editor->GetUpperPage(), nullptr);
  EXPECT_NE(editor->GetLowerPage(), nullptr);
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(host, &w, &h);
  ASSERT_EQ(w, 792);
  ASSERT_EQ(h, 452);
  // The panel is drawn: nothing of the window is left black.
  EXPECT_NE(shot[60 * 792 + 5] & 0xFFFFFFu, 0u);
  EXPECT_NE(shot[300 * 792 + 700] & 0xFFFFFFu, 0u);

  Call(e, effEditClose);
  EXPECT_EQ(editor->GetBackPage(), nullptr);
  EXPECT_EQ(editor->GetLowerPage(), nullptr);
  Call(e, effClose);
  PlatHeadlessDestroyHostWindow(host);
  PlatHeadlessUseTestClock(false);
}
