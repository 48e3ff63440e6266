#pragma once
// The rack's editor against the real engine for tests: a folder of the
// hosted libraries of the build, the engine on a message loop of the test's
// thread with the window system bound to it, a headless host window the
// editor opens in, the test clock, and input at points of the editor's
// windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/EditorDialog.h"
#include "quorumrack/editor/PopupMenu.h"
#include "quorumrack/editor/QuorumrackEditor.h"
#include "tests/quorumrack_host/QrHostFixture.h"

// Tests of pages need the editor's templates and pictures built in.
#define QRED_NEED_RESOURCES()                                                          \
  do {                                                                                 \
    if (!LoadFormTemplate(QrTemplate::kPerformance)) GTEST_SKIP() << "no editor resources"; \
  } while (0)

// The real synths and effects of the build; swatch puts the test plug-in
// with an editor of its own in place of the NRB-Q effects.
QrFolderSpec QrEdRealFolder(bool swatchEffects = false);

class QrEdWorld {
 public:
  explicit QrEdWorld(const QrFolderSpec& spec = QrEdRealFolder(), bool open = true, int hostWidth = 800,
                     int hostHeight = 560);
  ~QrEdWorld();
  QrEdWorld(const QrEdWorld&) = delete;
  QrEdWorld& operator=(const QrEdWorld&) = delete;

  bool Ok() const { return engine_ && editor_; }
  QuorumrackEffect* Engine() const { return engine_; }
  QuorumrackEditor* Editor() const { return editor_; }
  AEffect* Effect() const { return engine_->getAeffect(); }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return Effect()->dispatcher(Effect(), opcode, index, value, ptr, opt);
  }
  PlatWindowHandle HostHandle() const { return host_; }
  const QrTestFolder& Folder() const { return folder_; }

  bool Open();
  void Close();
  // Delivers everything due (messages, input, timers, painting).
  int Pump();
  // Advances the test clock in steps of 10 ms, delivering after each.
  void Advance(uint32_t ms);
  // Renders audio (the engine completes switches on the window thread).
  std::vector<float> Render(int frames);
  // Renders past a scheduled program or synth switch and delivers its end.
  void RenderPastSwitch();
  void SendMidi(uint8_t status, uint8_t data1, uint8_t data2);

  // A child of the editor's page windows by control id, searched depth first.
  WsHwnd Find(int id) const;
  static WsHwnd FindIn(WsHwnd root, int id);

  QrOuterHost host;

 private:
  QrTestFolder folder_;
  PlatMsgLoop loop_;
  QuorumrackEffect* engine_ = nullptr;
  QuorumrackEditor* editor_ = nullptr;
  PlatWindowHandle host_ = nullptr;
};

// Input at a point of a window's client area.
void QrEdClick(WsHwnd w, int x, int y, unsigned mods = 0, int button = 0);
void QrEdPress(WsHwnd w, int x, int y, unsigned mods = 0, int button = 0);
void QrEdRelease(WsHwnd w, int x, int y, unsigned mods = 0, int button = 0);
void QrEdMove(WsHwnd w, int x, int y, unsigned mods = 0);
void QrEdClickCentre(WsHwnd w, unsigned mods = 0, int button = 0);
void QrEdKey(WsHwnd anyInRoot, int vk, unsigned mods = 0);
void QrEdChar(WsHwnd anyInRoot, int code);
void QrEdType(WsHwnd anyInRoot, const std::string& text);

// Runs body once inside the modal loop of the next dialog of type D while it
// lives; a dialog the body left open is ended with `leftOpen` on the loop's
// next turn. Turns on which the innermost dialog is no D (a message box the
// body opened, say) are left alone.
template <typename D = EditorDialog>
struct QrEdInDialog {
  explicit QrEdInDialog(std::function<void(D&)> b, int leftOpen = kIdCancel) : body(std::move(b)), endWith(leftOpen)
  {
    WsSetModalStepHook(
        [](void* c) {
          auto* self = static_cast<QrEdInDialog*>(c);
          D* d = dynamic_cast<D*>(EditorDialog::Innermost());
          if (!d) return;
          if (self->ran) {
            d->EndDialog(self->endWith);
            return;
          }
          self->ran = true;
          self->body(*d);
        },
        this);
  }
  ~QrEdInDialog() { WsSetModalStepHook(nullptr, nullptr); }
  QrEdInDialog(const QrEdInDialog&) = delete;
  QrEdInDialog& operator=(const QrEdInDialog&) = delete;

  std::function<void(D&)> body;
  int endWith;
  bool ran = false;
};

// What a file command told the user, for tests of failures: the rack beeps
// ("" for no beep, "1 beep", "2 beeps").
inline std::string QrEdBeeps(int beeps)
{
  return beeps == 0 ? "" : std::to_string(beeps) + (beeps == 1 ? " beep" : " beeps");
}

// Scripted answers of the next menus and file choosers.
void QrEdAnswerMenu(int command);
void QrEdDismissMenu();
void QrEdAnswerFile(const std::string& path);
void QrEdCancelFile();

// The menus the pages opened since the last call (copies of what they offered).
struct QrEdMenuSeen {
  std::vector<std::string> texts;   // top level, display order
  std::vector<uint32_t> flags;
  std::vector<int> ids;
  std::vector<std::vector<std::string>> subTexts;  // per top-level item
  std::vector<std::vector<int>> subIds;
  std::vector<std::vector<uint32_t>> subFlags;
};
void QrEdWatchMenus();
std::vector<QrEdMenuSeen> QrEdMenusSeen();
