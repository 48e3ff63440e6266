#pragma once
// The monkey tests of the editors: an impatient user's hands on one plug-in
// instance's editor, headless, from a fixed seed. Clicks land mostly on the
// controls shown and in the layers' own areas; there are double and right
// clicks, drags of any length with and without Shift and Ctrl, presses that
// are never released, keys, typed texts of every kind, scripted menu and
// file-dialog answers (cancels and commands no menu has among them), and the
// editor is closed and opened again now and then. A host thread meanwhile
// plays notes, bends and controllers, renders, changes programs and
// parameters and loads the bank back. After every step the window's layers
// and controls must hang together, the capture and key focus must be held by
// something that exists, the plug-in's parameters must be in 0..1 and its
// texts terminated; at the end a second instance must be untouched and
// nothing written outside the run's own folder. Each editor's test adds what
// its own editor promises.
//
//   NIMBRA_MONKEY_SEED    the seed: runs that one seed only
//   NIMBRA_MONKEY_STEPS   the number of steps (default: the test's own, a quarter
//                         of it under the thread sanitizer)
//   NIMBRA_MONKEY_THREAD  0: no host thread, so that a seed replays exactly
//   NIMBRA_MONKEY_TRACE   1: print every step (to find the one that fails)
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/gui/VruCtrl.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruVstEditor.h"
#include "framework/gui/VruWindowLayer.h"
#include "platform/gui/headless.h"
#include "platform/message_box.h"
#include "platform/vst2/audioeffectx.h"
#include "tests/support/TestHost.h"

namespace monkey {

// Under the thread sanitizer every drawn pixel costs many times its price and
// a rendered block takes about its own length of time: a run there is half
// the seeds and a fraction of the steps, with the host pausing longer between
// blocks so that the editor is not kept waiting for the core at every step.
// The races sought are in the interleaving, not in the count.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif
inline constexpr int kStepDivisor = kThreadSanitizer ? 4 : 1;
inline constexpr int kHostPauseUs = kThreadSanitizer ? 8000 : 1000;

// splitmix64: small, fast, and the same numbers everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next()
  {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi, both included.
  int Range(int lo, int hi)
  {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1));
  }
  bool Chance(int percent) { return Range(0, 99) < percent; }
  template <class T, size_t N>
  const T& Pick(const T (&items)[N])
  {
    return items[Next() % N];
  }

 private:
  uint64_t state_;
};

inline long EnvNumber(const char* name, long fallback)
{
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 0);
  return end && *end == '\0' ? n : fallback;
}

struct Settings {
  uint64_t seed;
  int steps;
  bool thread;
  bool trace;
  bool skip;  // nothing to run in this test
};

// The run of the index-th of a test's fixed seeds. A seed of the environment
// runs once, in the first test; under the thread sanitizer only the first
// two seeds run.
inline Settings ReadSettings(const uint64_t* seeds, int index, int steps)
{
  Settings s;
  const bool chosen = std::getenv("NIMBRA_MONKEY_SEED") != nullptr;
  s.seed = static_cast<uint64_t>(EnvNumber("NIMBRA_MONKEY_SEED", static_cast<long>(seeds[index])));
  s.steps = static_cast<int>(EnvNumber("NIMBRA_MONKEY_STEPS", steps / kStepDivisor));
  s.thread = EnvNumber("NIMBRA_MONKEY_THREAD", 1) != 0;
  s.trace = EnvNumber("NIMBRA_MONKEY_TRACE", 0) != 0;
  s.skip = chosen ? index != 0 : kThreadSanitizer && index >= 2;
  return s;
}

// A text an impatient user types into a field: numbers at and beyond every
// edge, note names, words the fields show, nothing at all, very long runs,
// bytes above 127 and control characters.
inline std::string Text(Random& r)
{
  static const char* const kEdges[] = {
      "0", "1", "-1", "99", "100", "127", "128", "-128", "255", "256", "999", "1000", "-999",
      "32767", "32768", "-32769", "65535", "2147483647", "2147483648", "-2147483648", "-2147483649",
      "4294967296", "99999999999999999999", "-0", "+5", " -5x", "5-", "--1", "1e9", "0x7F", "nan",
      "inf", "-inf", "440.5", "439.999", "460.01", "-.5", ".", "-", "+", "1,5", "00000000000000000001",
      "C 4", "C4", "G#9", "C-1", "c#-1", "B9", "A 0", "H7", "Gate", "OFF", "INF", "On", "off",
      "   ", "\t", "12345678901234567890123456789012345678901234567890"};
  switch (r.Range(0, 9)) {
    case 0: return "";
    case 1:
    case 2:
    case 3: return r.Pick(kEdges);
    case 4: {
      std::string s;
      const int n = r.Range(1, 8);
      if (r.Chance(30)) s += '-';
      for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.Range(0, 9));
      return s;
    }
    case 5: {  // long
      std::string s;
      const int n = r.Range(40, r.Chance(20) ? 3000 : 300);
      for (int i = 0; i < n; ++i) s += static_cast<char>(r.Range(32, 126));
      return s;
    }
    case 6: {  // above 127: Latin-1 as X delivers it, and UTF-8 bytes
      static const char* const kWords[] = {"\xC4\xD6\xDC\xDF", "\xC3\x84rger", "\xE6\x97\xA5\xE6\x9C\xAC",
                                           "\xFF\xFE\xFD", "caf\xE9", "\x80\x81\x9F"};
      std::string s = r.Pick(kWords);
      const int n = r.Range(0, 12);
      for (int i = 0; i < n; ++i) s += static_cast<char>(r.Range(128, 255));
      return s;
    }
    case 7: {  // control characters among letters
      std::string s;
      const int n = r.Range(1, 12);
      for (int i = 0; i < n; ++i) s += static_cast<char>(r.Chance(40) ? r.Range(1, 31) : r.Range(32, 126));
      return s;
    }
    default: {
      std::string s;
      const int n = r.Range(1, 24);
      for (int i = 0; i < n; ++i) s += static_cast<char>(r.Range(32, 126));
      return s;
    }
  }
}


inline VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
{
  return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
}

// The bank (or the current program) as the host stores it.
inline std::vector<uint8_t> Chunk(AEffect* e, bool program = false)
{
  void* data = nullptr;
  const VstIntPtr size = Call(e, effGetChunk, program ? 1 : 0, 0, &data);
  if (!data || size <= 0) return {};
  return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

inline std::set<std::string> FolderEntries(const std::string& folder)
{
  std::set<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) out.insert(e->d_name);
    closedir(d);
  }
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A text of at most size bytes with its terminator inside them.
inline bool Terminated(const char* buffer, int size) { return std::memchr(buffer, 0, static_cast<size_t>(size)) != nullptr; }

// One instance under test (effect_, its editor editor_) beside a second one
// that must stay untouched. The derived test creates both in its SetUp, on
// the callback of master_, and then calls Begin.
class Fixture : public ::testing::TestWithParam<int> {
 protected:
  // One update tick of the open editor, as its thread runs it.
  virtual void TickEditor() = 0;
  // How often a shown layer is aimed at, against 1 for a plain one.
  virtual int Weight(CVruWindowLayer*) { return 3; }
  // What this editor promises besides the window's order of things.
  virtual void CheckEditor() = 0;
  // At the start of each of the run's stretches, on an open editor.
  virtual void Stretch(int) {}
  virtual int Stretches() const { return 1; }

  void Begin(AEffect* effect, AEffect* other, int width, int height)
  {
    effect_ = effect;
    other_ = other;
    ASSERT_NE(effect_, nullptr);
    ASSERT_NE(other_, nullptr);
    editor_ = dynamic_cast<CVruVstEditor*>(static_cast<AudioEffect*>(effect_->object)->getEditor());
    ASSERT_NE(editor_, nullptr);
    width_ = width;
    height_ = height;
    effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Call(effect_, effSetBlockSize, 0, kBlock);
    Call(effect_, effMainsChanged, 0, 1);
    otherChunk_ = Chunk(other_);
    host_ = PlatHeadlessCreateHostWindow(width, height);

    char pattern[] = "/tmp/edmonkeyXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // What the file dialogs may be pointed at: a bank and a program of the
    // plug-in, files it must refuse, an empty one, a folder, odd names.
    bank_ = Chunk(effect_);
    WriteFile(folder_ + "/bank.fxb", bank_);
    WriteFile(folder_ + "/program.fxp", Chunk(effect_, true));
    WriteFile(folder_ + "/half.fxb",
              std::vector<uint8_t>(bank_.begin(), bank_.begin() + static_cast<long>(bank_.size() / 2)));
    WriteFile(folder_ + "/empty.fxb", {});
    WriteFile(folder_ + "/noise.syx", {0xF0, 0x42, 0x30, 0x36, 0x4C, 0x01, 0x02, 0xF7});
    WriteFile(folder_ + "/garbage.fxp", std::vector<uint8_t>(300, 0xA5));
    WriteFile(folder_ + "/garbage.cmap", std::vector<uint8_t>(77, 0x5A));
    WriteFile(folder_ + "/b\xC3\xA4nk \xE2\x99\xAA.fxb", bank_);
    mkdir((folder_ + "/sub.fxb").c_str(), 0700);
    // The run works in a folder of its own, so that a file written where the
    // process happens to stand is seen (and other processes' files are not).
    char cwd[4096];
    oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    cwd_ = folder_ + "/cwd";
    ASSERT_EQ(mkdir(cwd_.c_str(), 0700), 0);
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    cwdBefore_ = FolderEntries(cwd_);
  }

  void TearDown() override
  {
    stop_.store(true);
    if (hostThread_.joinable()) hostThread_.join();
    if (open_) Call(effect_, effEditClose);
    if (effect_) Call(effect_, effClose);
    if (other_) Call(other_, effClose);
    if (host_) PlatHeadlessDestroyHostWindow(host_);
    PlatHeadlessUseTestClock(false);
    PlatHeadlessReset();
    PlatClearMessageBoxLog();
    if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) std::fprintf(stderr, "could not return to %s\n", oldCwd_.c_str());
    if (!folder_.empty()) {
      const std::string cmd = "rm -rf '" + folder_ + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder_.c_str());
    }
  }

  void Open()
  {
    ASSERT_EQ(Call(effect_, effEditOpen, 0, 0, host_), 1);
    std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(host_);
    ASSERT_FALSE(kids.empty());
    window_ = kids.back();
    open_ = true;
  }

  void Close()
  {
    Learn();
    Call(effect_, effEditClose);
    open_ = false;
    window_ = nullptr;
  }

  // The update thread ticks only an open editor.
  void Tick()
  {
    Learn();
    PlatHeadlessAdvance(16);
    if (open_) TickEditor();
  }

  // The host: notes, bends and controllers into the plug-in, rendered at
  // about the pace of a real audio thread, now and then a program or a
  // parameter changed or the bank loaded back.
  void HostThread(uint64_t seed)
  {
    Random r(seed);
    float buffers[8][kBlock] = {};
    float* outs[8];
    for (int i = 0; i < 8; ++i) outs[i] = buffers[i];
    const int numOutputs = effect_->numOutputs;
    if (numOutputs > 8) return;
    while (!stop_.load()) {
      VstMidiEvent ev[4] = {};
      struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
      } list{};
      const int n = r.Range(0, 4);
      for (int i = 0; i < n; ++i) {
        static const int kStatus[] = {0x90, 0x80, 0x90, 0xB0, 0xE0, 0xC0, 0xD0, 0xA0, 0x91, 0xBF};
        ev[i].type = kVstMidiType;
        ev[i].byteSize = sizeof ev[i];
        ev[i].deltaFrames = r.Range(0, kBlock - 1);
        ev[i].midiData[0] = static_cast<char>(r.Pick(kStatus));
        ev[i].midiData[1] = static_cast<char>(r.Chance(5) ? r.Range(0, 255) : r.Range(0, 127));
        ev[i].midiData[2] = static_cast<char>(r.Range(0, 127));
        list.events[i] = reinterpret_cast<VstEvent*>(&ev[i]);
      }
      list.numEvents = n;
      Call(effect_, effProcessEvents, 0, 0, &list);
      effect_->processReplacing(effect_, nullptr, outs, kBlock);
      const int what = r.Range(0, 999);
      if (what < 8) Call(effect_, effSetProgram, 0, r.Range(0, effect_->numPrograms - 1));
      else if (what < 40) effect_->setParameter(effect_, r.Range(0, effect_->numParams - 1), r.Range(0, 100) / 100.0f);
      else if (what < 42 && !bank_.empty())
        Call(effect_, effSetChunk, 0, static_cast<VstIntPtr>(bank_.size()), bank_.data());
      else if (what < 60) {
        char name[64];
        Call(effect_, effGetProgramName, 0, 0, name);
      }
      rounds_.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(kHostPauseUs));
    }
  }

  // --- Inputs ---------------------------------------------------------------

  // Somewhere to aim: a shown control of a shown layer (a button half of the
  // time: they lead from page to page), a point of a shown layer, or
  // anywhere, beyond the window too.
  void Aim(Random& r, int* x, int* y)
  {
    std::vector<CVruWindowLayer*> layers;
    std::vector<int> weights;
    int total = 0;
    for (int i = 0; i < editor_->GetLayerCount(); ++i) {
      CVruWindowLayer* l = editor_->GetLayer(i);
      if (!l || !l->IsShown()) continue;
      const int w = Weight(l);
      if (w <= 0) continue;
      layers.push_back(l);
      weights.push_back(w);
      total += w;
    }
    const int how = r.Range(0, 99);
    if (!layers.empty() && how < 75) {
      int pick = r.Range(0, total - 1);
      size_t at = 0;
      while (pick >= weights[at]) pick -= weights[at++];
      CVruWindowLayer* layer = layers[at];
      std::vector<CVruCtrl*> ctrls, buttons;
      for (int i = 0; i < layer->GetCtrlCount(); ++i)
        if (CVruCtrl* c = layer->GetCtrl(i); c && c->IsShown()) {
          ctrls.push_back(c);
          if (dynamic_cast<CVruCtrlButton*>(c) || dynamic_cast<CVruCtrlSwitch*>(c)) buttons.push_back(c);
        }
      if (!ctrls.empty() && how < 60) {
        const std::vector<CVruCtrl*>& from = !buttons.empty() && r.Chance(50) ? buttons : ctrls;
        const VruRect& rc = from[static_cast<size_t>(r.Range(0, static_cast<int>(from.size()) - 1))]->GetRect();
        *x = layer->GetLeft() + r.Range(rc.left, rc.right - 1);
        *y = layer->GetTop() + r.Range(rc.top, rc.bottom - 1);
        return;
      }
      *x = r.Range(layer->GetLeft(), layer->GetLeft() + layer->GetWidth() - 1);
      *y = r.Range(layer->GetTop(), layer->GetTop() + layer->GetHeight() - 1);
      return;
    }
    if (how < 95) {
      *x = r.Range(0, width_ - 1);
      *y = r.Range(0, height_ - 1);
      return;
    }
    *x = r.Range(-3000, width_ + 3000);
    *y = r.Range(-3000, height_ + 3000);
  }

  static unsigned Mods(Random& r)
  {
    const int m = r.Range(0, 9);
    return m < 6 ? 0u : (m == 6 ? 1u : (m == 7 ? 2u : (m == 8 ? 3u : 4u)));
  }

  // Answers for whatever menu or file dialog the next input opens.
  void Script(Random& r)
  {
    Learn();
    PlatHeadlessReset();
    menusLearned_ = filesLearned_ = 0;
    for (int i = r.Range(1, 3); i > 0; --i) {
      PlatHeadlessMenuAnswer a;
      const int how = r.Range(0, 99);
      if (how < 20) {
        a.kind = PlatHeadlessMenuAnswer::kDismiss;
      } else if (how < 75 && !menuIds_.empty()) {
        a.kind = PlatHeadlessMenuAnswer::kCommand;
        auto it = menuIds_.begin();
        std::advance(it, r.Range(0, static_cast<int>(menuIds_.size()) - 1));
        a.command = *it;
      } else {
        a.kind = PlatHeadlessMenuAnswer::kCommand;  // items no menu has
        static const int kOdd[] = {-1, 0, 1, 2, 27, 28, 255, 256, 257, 6403, 6659, 7000, 65535, 1 << 30};
        a.command = r.Chance(50) ? r.Pick(kOdd) : r.Range(-10, 8000);
      }
      a.cancelWhileOpen = r.Chance(5);
      PlatHeadlessPushMenuAnswer(a);
    }
    PlatHeadlessFileAnswer f;
    const int how = r.Range(0, 99);
    static const char* const kNames[] = {"bank.fxb", "program.fxp", "half.fxb", "empty.fxb", "noise.syx",
                                         "garbage.fxp", "garbage.cmap", "b\xC3\xA4nk \xE2\x99\xAA.fxb",
                                         "sub.fxb", "missing.fxb", "new.fxb", "new.fxp", "new.syx", "new.cmap",
                                         "new", ".hidden.fxb", "a/b.fxb"};
    if (how < 30) {
      f.kind = PlatHeadlessFileAnswer::kCancel;
    } else if (how < 35) {
      f.kind = PlatHeadlessFileAnswer::kError;
    } else {
      f.kind = PlatHeadlessFileAnswer::kOk;
      if (r.Chance(5)) f.name = folder_ + "/" + std::string(static_cast<size_t>(r.Range(200, 300)), 'n') + ".fxb";
      else f.name = folder_ + "/" + r.Pick(kNames);
      f.confirmOverwrite = r.Chance(70);
    }
    f.visit.push_back(folder_);
    f.filterIndex = r.Chance(30) ? r.Range(-1, 6) : -1;
    PlatHeadlessPushFileAnswer(f);
  }

  void Learn()
  {
    // The commands of every menu shown so far are the plausible answers.
    const std::vector<PlatHeadlessMenuRecord> menus = PlatHeadlessMenuLog();
    for (size_t m = menusLearned_; m < menus.size(); ++m) {
      const PlatHeadlessMenuRecord& rec = menus[m];
      ++menusShown_;
      std::vector<const PlatMenu*> todo{&rec.menu};
      for (size_t i = 0; i < todo.size() && i < 64; ++i)
        for (const PlatMenuItem& item : todo[i]->items) {
          if (item.submenu) todo.push_back(item.submenu);
          else if (item.id > 0 && menuIds_.size() < 4000) menuIds_.insert(item.id);
        }
    }
    menusLearned_ = menus.size();
    const std::vector<PlatHeadlessFileRecord> files = PlatHeadlessFileLog();
    for (size_t f = filesLearned_; f < files.size(); ++f) {
      const PlatHeadlessFileRecord& rec = files[f];
      ++dialogsShown_;
      if (rec.result.status == PlatFileResult::kOk && rec.request.save) {
        EXPECT_EQ(rec.result.path.rfind(folder_ + "/", 0), 0u) << "saved outside the run's folder: " << rec.result.path;
      }
    }
    filesLearned_ = files.size();
    messages_ += static_cast<int>(PlatMessageBoxLog().size());
    PlatClearMessageBoxLog();
  }

  void Press(Random& r, int button, int x, int y, unsigned mods)
  {
    PlatHeadlessAdvance(static_cast<uint32_t>(r.Range(0, 1)) * 600);
    PlatHeadlessPress(window_, button, x, y, mods);
  }

  // One step of the user; its name for the trace.
  const char* Step(Random& r)
  {
    if (!open_) {
      Open();
      return "open";
    }
    int x = 0, y = 0;
    Aim(r, &x, &y);
    const unsigned mods = Mods(r);
    const int what = r.Range(0, 999);
    // Clicks of a button at the aim, after a pause longer than a double click.
    auto clicks = [&](int button, int count) {
      PlatHeadlessAdvance(600);
      for (int i = 0; i < count; ++i) {
        PlatHeadlessPress(window_, button, x, y, mods);
        PlatHeadlessRelease(window_, button, x, y, mods);
      }
    };
    if (what < 330) {
      Script(r);
      clicks(0, 1);
      return "click";
    }
    if (what < 430) {
      Script(r);
      clicks(0, 2);
      return "dblclick";
    }
    if (what < 510) {
      Script(r);
      clicks(r.Chance(85) ? 1 : 2, 1);
      return "rclick";
    }
    if (what < 660) {
      Script(r);
      Press(r, 0, x, y, mods);
      const int moves = r.Range(1, 40);
      const int dx = r.Chance(10) ? r.Range(-2000, 2000) : r.Range(-300, 300);
      const int dy = r.Chance(10) ? r.Range(-2000, 2000) : r.Range(-300, 300);
      for (int i = 1; i <= moves; ++i) {
        PlatHeadlessMoveMouse(window_, x + dx * i / moves, y + dy * i / moves, mods);
        if (r.Chance(10)) Tick();
      }
      if (r.Chance(3)) return "drag (not released)";
      PlatHeadlessRelease(window_, r.Chance(95) ? 0 : 1, x + dx, y + dy, r.Chance(80) ? mods : Mods(r));
      return "drag";
    }
    if (what < 700) {
      PlatHeadlessMoveMouse(window_, x, y, mods);
      return "move";
    }
    if (what < 720) {
      Script(r);
      if (r.Chance(50)) PlatHeadlessPress(window_, r.Range(0, 2), x, y, mods);
      else PlatHeadlessRelease(window_, r.Range(0, 2), x, y, mods);
      return "press or release";
    }
    if (what < 860) {
      // Mostly into a field: double click one first (as typing begins).
      std::vector<std::pair<CVruWindowLayer*, CVruCtrl*>> fields;
      for (int i = 0; i < editor_->GetLayerCount(); ++i)
        if (CVruWindowLayer* l = editor_->GetLayer(i); l && l->IsShown())
          for (int c = 0; c < l->GetCtrlCount(); ++c)
            if (CVruCtrl* ctrl = l->GetCtrl(c); ctrl && ctrl->IsShown() && dynamic_cast<CVruCtrlCharEditText*>(ctrl))
              fields.emplace_back(l, ctrl);
      if (!fields.empty() && r.Chance(70)) {
        const auto& [layer, field] = fields[static_cast<size_t>(r.Range(0, static_cast<int>(fields.size()) - 1))];
        const VruRect& rc = field->GetRect();
        const int fx = layer->GetLeft() + r.Range(rc.left, rc.right - 1);
        const int fy = layer->GetTop() + r.Range(rc.top, rc.bottom - 1);
        Script(r);
        PlatHeadlessAdvance(600);
        for (int i = 0; i < 2; ++i) {
          PlatHeadlessPress(window_, 0, fx, fy, 0);
          PlatHeadlessRelease(window_, 0, fx, fy, 0);
        }
        if (r.Chance(50)) Tick();
      }
      const std::string text = Text(r);
      for (unsigned char c : text) PlatHeadlessChar(window_, c, r.Chance(5) ? 1u : 0u);
      const int end = r.Range(0, 9);
      if (end < 6) {
        PlatHeadlessKey(window_, kPlatKeyReturn);
        PlatHeadlessChar(window_, 13);
      } else if (end < 8) {
        PlatHeadlessKey(window_, kPlatKeyEscape);
        PlatHeadlessChar(window_, 27);
      }
      ++typed_;
      return "type";
    }
    if (what < 940) {
      static const int kKeys[] = {kPlatKeyBack, kPlatKeyReturn, kPlatKeyEscape, kPlatKeyLeft,
                                  kPlatKeyUp,   kPlatKeyRight,  kPlatKeyDown,   kPlatKeyDelete};
      const int key = r.Pick(kKeys);
      PlatHeadlessKey(window_, key, mods);
      if (key == kPlatKeyBack || key == kPlatKeyReturn || key == kPlatKeyEscape) PlatHeadlessChar(window_, key, mods);
      if (r.Chance(10)) PlatHeadlessChar(window_, r.Chance(50) ? 0 : r.Range(256, 70000));
      return "key";
    }
    if (what < 970) {
      for (int i = r.Range(20, 60); i > 0; --i) Tick();  // a pause: holds and blinks
      return "pause";
    }
    if (what < 985) {
      PlatHeadlessExpose(window_, nullptr);
      return "expose";
    }
    Close();
    for (int i = r.Range(0, 3); i > 0; --i) PlatHeadlessAdvance(16);
    return "close";
  }

  // --- The run ----------------------------------------------------------------

  void Run(const Settings& s)
  {
    std::printf("seed %llu, %d steps%s\n", static_cast<unsigned long long>(s.seed), s.steps,
                s.thread ? ", host thread" : "");
    Random r(s.seed);
    Open();
    if (HasFatalFailure()) return;
    Tick();
    // Every stretch of the run starts where Stretch leads and goes wherever
    // the inputs take it.
    const int stretch = std::max(1, s.steps / std::max(1, Stretches()));
    if (s.thread) hostThread_ = std::thread([this, seed = s.seed] { HostThread(seed ^ 0xA5A5A5A5ull); });
    for (int step = 0; step < s.steps; ++step) {
      if (step % stretch == 0 && open_) {
        Stretch(step / stretch);
        Tick();
        if (s.trace) std::printf("%d stretch %d\n", step, step / stretch);
      }
      const char* what = Step(r);
      if (s.trace) std::printf("%d %s\n", step, what);
      for (int t = r.Range(0, 3); t > 0; --t) Tick();
      if (open_ && r.Chance(50)) Tick();
      Learn();
      Check(step, what);
      if (HasFatalFailure() || (HasFailure() && !s.trace)) {
        std::printf("first failure at step %d (%s); rerun with NIMBRA_MONKEY_SEED=%llu NIMBRA_MONKEY_THREAD=0 "
                    "NIMBRA_MONKEY_TRACE=1\n",
                    step, what, static_cast<unsigned long long>(s.seed));
        break;
      }
    }
    stop_.store(true);
    if (hostThread_.joinable()) hostThread_.join();
    if (open_) {
      // Whatever was left scripted is dropped; the editor settles.
      Learn();
      PlatHeadlessReset();
      menusLearned_ = filesLearned_ = 0;
      for (int i = 0; i < 40; ++i) Tick();
    }
    Check(s.steps, "end");
    CheckNames();
    EXPECT_EQ(Chunk(other_), otherChunk_) << "the other instance changed";
    EXPECT_EQ(FolderEntries(cwd_), cwdBefore_) << "files appeared in the working folder";
    std::printf("%d menus (%zu commands), %d dialogs, %d messages, %d texts typed, %d host rounds\n", menusShown_,
                menuIds_.size(), dialogsShown_, messages_, typed_, rounds_.load());
  }

  // --- Checks -----------------------------------------------------------------

  void Check(int step, const char* what)
  {
    SCOPED_TRACE(testing::Message() << "step " << step << " (" << what << ")");
    if (open_) CheckWindow();
    CheckEditor();
    CheckPlugin();
  }

  // Every layer listed once and created in this window, its controls its
  // own; the capture and the key focus held by something that exists.
  void CheckWindow()
  {
    CVruWindowLayer* backBuffer = editor_->GetBackBufferLayer();
    ASSERT_NE(backBuffer, nullptr);
    ASSERT_GE(editor_->GetLayerCount(), 1);
    EXPECT_EQ(editor_->GetLayer(0), backBuffer) << "the back buffer is not first";
    std::set<const void*> alive{static_cast<const void*>(static_cast<CVruMouseGroup*>(editor_))};
    std::set<const void*> listeners{static_cast<const void*>(static_cast<CVruKeyListener*>(editor_))};
    std::set<const CVruWindowLayer*> listed;
    for (int i = 0; i < editor_->GetLayerCount(); ++i) {
      CVruWindowLayer* l = editor_->GetLayer(i);
      ASSERT_NE(l, nullptr);
      EXPECT_TRUE(listed.insert(l).second) << "layer listed twice";
      EXPECT_TRUE(l->IsCreated());
      EXPECT_EQ(l->GetWindow(), static_cast<CVruWindow*>(editor_));
      alive.insert(static_cast<CVruMouseGroup*>(l));
      listeners.insert(static_cast<CVruKeyListener*>(l));
      std::set<const CVruCtrl*> ctrls;
      for (int c = 0; c < l->GetCtrlCount(); ++c) {
        CVruCtrl* ctrl = l->GetCtrl(c);
        ASSERT_NE(ctrl, nullptr);
        EXPECT_TRUE(ctrls.insert(ctrl).second) << "control added twice";
        EXPECT_EQ(ctrl->GetLayer(), l);
        EXPECT_TRUE(ctrl->IsCreated());
        alive.insert(static_cast<CVruMouseGroup*>(ctrl));
        listeners.insert(static_cast<CVruKeyListener*>(ctrl));
        if (auto* t = dynamic_cast<CVruCtrlCharEditText*>(ctrl)) {
          EXPECT_TRUE(Terminated(t->GetDisplayText(), 4096));
          EXPECT_TRUE(Terminated(t->GetEditText(), CVruCtrlCharEditText::kEditBufferSize + 1));
          EXPECT_LE(t->GetCaret(), static_cast<int>(std::strlen(t->GetEditText()))) << "caret beyond the text";
        }
      }
    }
    CVruMouse* mouse = CVruMouse::GetInstance();
    if (CVruMouseGroup* target = mouse ? mouse->GetCaptureTarget() : nullptr) {
      EXPECT_TRUE(alive.count(target)) << "the capture is held by something not in the window";
    }
    CVruKey* key = CVruKey::GetInstance();
    if (CVruKeyListener* focus = key ? key->GetFocusedListener() : nullptr) {
      EXPECT_TRUE(listeners.count(focus)) << "the key focus is held by something not in the window";
      if (dynamic_cast<CVruCtrlCharEditText*>(focus)) ++typingSeen_;
    }
  }

  void CheckPlugin()
  {
    for (int i = 0; i < effect_->numParams; ++i) {
      const float v = effect_->getParameter(effect_, i);
      EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
      char text[256];
      for (VstInt32 op : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        std::memset(text, 0x55, sizeof text);
        Call(effect_, op, i, 0, text);
        EXPECT_TRUE(Terminated(text, 24)) << "text " << op << " of parameter " << i;
      }
    }
    char name[256];
    std::memset(name, 0x55, sizeof name);
    Call(effect_, effGetProgramName, 0, 0, name);
    EXPECT_TRUE(Terminated(name, kVstMaxProgNameLen + 1)) << "program name";
    const VstIntPtr program = Call(effect_, effGetProgram);
    EXPECT_TRUE(program >= 0 && program < effect_->numPrograms) << program;
  }

  void CheckNames()
  {
    char name[256];
    for (int i = 0; i < effect_->numPrograms; ++i) {
      std::memset(name, 0x55, sizeof name);
      Call(effect_, effGetProgramNameIndexed, i, 0, name);
      EXPECT_TRUE(Terminated(name, kVstMaxProgNameLen + 1)) << "name of program " << i;
    }
  }

  static constexpr int kBlock = 64;
  TestHost master_;
  AEffect* effect_ = nullptr;
  AEffect* other_ = nullptr;
  CVruVstEditor* editor_ = nullptr;
  int width_ = 0, height_ = 0;
  PlatWindowHandle host_ = nullptr;
  PlatNativeWindow* window_ = nullptr;
  bool open_ = false;
  std::vector<uint8_t> bank_;
  std::vector<uint8_t> otherChunk_;
  std::string folder_;
  std::string cwd_;
  std::string oldCwd_;
  std::set<std::string> cwdBefore_;
  std::thread hostThread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> rounds_{0};
  std::set<int> menuIds_;
  size_t menusLearned_ = 0;
  size_t filesLearned_ = 0;
  int menusShown_ = 0;
  int dialogsShown_ = 0;
  int messages_ = 0;
  int typed_ = 0;
  int typingSeen_ = 0;
};

}  // namespace monkey
