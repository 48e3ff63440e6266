// The audio thread renders and takes MIDI while the host's user-interface
// thread changes parameters, programs and the whole state, and reads values,
// names and display texts without the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/corvane_plugin/CzPluginFixture.h"

TEST(CzPluginThreads, AudioAndUserInterfaceThreadsShareThePlugin)
{
  TestHost host;
  CCorvaneVst vst(host.Callback());
  AEffect* e = vst.getAeffect();
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  e->dispatcher(e, effSetBlockSize, 0, 128, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);

  std::atomic<bool> done{false};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    // Blocks of changing lengths; now and then a program change inside one,
    // so the switch falls between parts of a block.
    static const int kLengths[] = {128, 4096, 1, 31, 700};
    std::vector<float> l(4096), r(4096);
    float* out[2] = {l.data(), r.data()};
    VstMidiEvent ev[2] = {};
    VstEvents list{};
    list.numEvents = 2;
    for (int b = 0; !done.load(); ++b) {
      const int frames = kLengths[b % 5];
      for (int i = 0; i < 2; ++i) {
        ev[i].type = kVstMidiType;
        ev[i].deltaFrames = (17 * i) % frames;
        ev[i].midiData[0] = static_cast<char>(i == 0 ? (b % 2 ? 0x80 : 0x90) : (b % 7 == 1 ? 0xC0 : 0xB0));
        ev[i].midiData[1] = static_cast<char>(i == 0 ? 48 + b % 24 : (b % 7 == 1 ? b % 32 : 74));
        ev[i].midiData[2] = static_cast<char>(i == 0 ? 100 : b % 128);
        list.events[i] = reinterpret_cast<VstEvent*>(&ev[i]);
      }
      e->dispatcher(e, effProcessEvents, 0, 0, &list, 0.0f);
      e->processReplacing(e, nullptr, out, frames);
      for (int i = 0; i < frames; ++i)
        if (!std::isfinite(l[static_cast<size_t>(i)]) || !std::isfinite(r[static_cast<size_t>(i)])) finite = false;
    }
  });

  std::thread reader([&] {
    char text[64];
    while (!done.load()) {
      for (int i = 0; i < 96; ++i) {
        (void)e->getParameter(e, i);
        e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
        e->dispatcher(e, effGetParamName, i, 0, text, 0.0f);
      }
      for (int p = 0; p < 32; ++p) e->dispatcher(e, effGetProgramNameIndexed, p, 0, text, 0.0f);
      e->dispatcher(e, effGetProgramName, 0, 0, text, 0.0f);
      (void)vst.GetGlobalParam(22);
    }
  });

  std::vector<uint8_t> bank;
  for (int round = 0; round < 200; ++round) {
    e->setParameter(e, round % 30, static_cast<float>(round % 7) / 6.0f);
    vst.setParameterAutomated(49, static_cast<float>(round % 5) / 4.0f);
    if (round % 20 == 0) e->dispatcher(e, effSetProgram, 0, round / 20, nullptr, 0.0f);
    if (round % 25 == 0) {
      char name[32] = "Threaded";
      e->dispatcher(e, effSetProgramName, 0, 0, name, 0.0f);
    }
    if (round % 40 == 10) {
      void* data = nullptr;
      const VstIntPtr size = e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
      bank.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    if (round % 40 == 30 && !bank.empty())
      e->dispatcher(e, effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data(), 0.0f);
    if (round % 50 == 5) {
      CVruSemaphoreLock hold(vst.GetLock());
      vst.SetGlobalParam(0, static_cast<float>(round % 3) / 2.0f);
      vst.AssignControllerToParam(8, round % 90);
    }
    std::this_thread::yield();
  }
  done = true;
  audio.join();
  reader.join();
  EXPECT_TRUE(finite.load());
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
}
