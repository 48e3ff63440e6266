#pragma once
// A rack of the build's plug-ins for the benchmarks, opened and resumed as
// a host does, and closed again.
#include "quorumrack/host/QuorumrackEffect.h"

inline VstIntPtr QrBenchMaster(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  // A real-time host: it answers no process level (0, unknown).
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Null when the rack does not construct. loop: the window's loop (null:
// the process's UI thread); prepare: called before the rack is opened.
template <class Prepare>
QuorumrackEffect* QrBenchOpenRack(PlatMsgLoop* loop, const char* settingsName, int rate, int block, Prepare&& prepare)
{
  QrEngineOptions options;
  options.pluginFolder = QR_PLUGIN_DIR;
  options.libraryPath = std::string("/tmp/") + settingsName;
  options.loop = loop;
  QuorumrackEffect* engine = nullptr;
  if (QuorumrackEffect::Create(&QrBenchMaster, options, &engine) < 0 || !engine) return nullptr;
  if (!prepare(engine)) {
    engine->getAeffect()->dispatcher(engine->getAeffect(), effClose, 0, 0, nullptr, 0.0f);
    return nullptr;
  }
  AEffect* e = engine->getAeffect();
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  e->dispatcher(e, effSetBlockSize, 0, block, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  return engine;
}

inline void QrBenchCloseRack(QuorumrackEffect* engine)
{
  if (!engine) return;
  AEffect* e = engine->getAeffect();
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}
