// The ten control classes in the order the GUI manager registers them.
#include "quorumrack/editor/GuiButton.h"
#include "quorumrack/editor/GuiControl.h"
#include "quorumrack/editor/GuiKeyboard.h"
#include "quorumrack/editor/GuiLevelMeter.h"
#include "quorumrack/editor/GuiPluginFrame.h"
#include "quorumrack/editor/GuiProgramList.h"
#include "quorumrack/editor/GuiSlider.h"
#include "quorumrack/editor/GuiText.h"

const std::vector<GuiClassEntry>& GuiClassTable()
{
  static const std::vector<GuiClassEntry> table = {
      {"gui_form", kCsHRedraw | kCsVRedraw, &GuiWindowProc<GuiForm>},
      {"gui_plugin", 0, &GuiWindowProc<GuiPluginFrame>},
      {"gui_text", kCsHRedraw | kCsVRedraw | kCsDblClks, &GuiWindowProc<GuiText>},
      {"gui_button", kCsHRedraw | kCsVRedraw, &GuiWindowProc<GuiButton>},
      {"gui_levelmeter", kCsHRedraw | kCsVRedraw, &GuiWindowProc<GuiLevelMeter>},
      {"gui_slider", kCsHRedraw | kCsVRedraw | kCsDblClks, &GuiWindowProc<GuiSlider>},
      {"gui_knob", kCsHRedraw | kCsVRedraw | kCsDblClks, &GuiWindowProc<GuiKnob>},
      {"gui_wheel", kCsHRedraw | kCsVRedraw | kCsDblClks, &GuiWindowProc<GuiWheel>},
      {"gui_keyboard", kCsHRedraw | kCsVRedraw, &GuiWindowProc<GuiKeyboard>},
      {"gui_pgmlist", kCsHRedraw | kCsVRedraw | kCsDblClks, &GuiWindowProc<GuiProgramList>},
  };
  return table;
}
