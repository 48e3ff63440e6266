#include "quorumrack/host/QrHostedBoundary.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

struct Boundary {
  AEffect record;
  AEffect* plugin;
  // Set by the audio thread when the plug-in's processing threw.
  std::atomic<bool> audioFailed{false};
};

Boundary* Self(AEffect* e) { return static_cast<Boundary*>(static_cast<void*>(e)); }

// The outputs of a call whose processing failed: silence, as many as the
// plug-in declared (the loader checked that the chain hands it that many).
void Silence(const AEffect& record, float** out, VstInt32 frames)
{
  if (!out || frames <= 0) return;
  for (VstInt32 c = 0; c < record.numOutputs; ++c)
    if (out[c]) std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(frames));
}

VstIntPtr BoundaryDispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  Boundary* b = Self(e);
  AEffect* p = b->plugin;
  VstIntPtr answer = 0;
  try {
    answer = p->dispatcher(p, opcode, index, value, ptr, opt);
  } catch (...) {
    answer = 0;
  }
  if (opcode == effClose) delete b;
  return answer;
}

void BoundaryProcess(AEffect* e, float** in, float** out, VstInt32 frames)
{
  Boundary* b = Self(e);
  if (b->audioFailed.load(std::memory_order_relaxed)) return;  // adding nothing is silence
  try {
    b->plugin->process(b->plugin, in, out, frames);
  } catch (...) {
    b->audioFailed.store(true, std::memory_order_relaxed);
  }
}

void BoundaryProcessReplacing(AEffect* e, float** in, float** out, VstInt32 frames)
{
  Boundary* b = Self(e);
  if (!b->audioFailed.load(std::memory_order_relaxed)) {
    try {
      b->plugin->processReplacing(b->plugin, in, out, frames);
      return;
    } catch (...) {
      b->audioFailed.store(true, std::memory_order_relaxed);
    }
  }
  Silence(b->record, out, frames);
}

void BoundarySetParameter(AEffect* e, VstInt32 index, float value)
{
  AEffect* p = Self(e)->plugin;
  try {
    p->setParameter(p, index, value);
  } catch (...) {
  }
}

float BoundaryGetParameter(AEffect* e, VstInt32 index)
{
  AEffect* p = Self(e)->plugin;
  try {
    return p->getParameter(p, index);
  } catch (...) {
    return 0.0f;
  }
}

}  // namespace

namespace HostedBoundary {

AEffect* Create(AEffect* plugin)
{
  if (!plugin || !plugin->dispatcher) return nullptr;
  auto* b = new (std::nothrow) Boundary{*plugin, plugin};
  if (!b) return nullptr;
  static_assert(offsetof(Boundary, record) == 0, "the boundary is addressed by its record");
  b->record.dispatcher = &BoundaryDispatcher;
  b->record.process = plugin->process ? &BoundaryProcess : nullptr;
  b->record.processReplacing = plugin->processReplacing ? &BoundaryProcessReplacing : nullptr;
  b->record.setParameter = plugin->setParameter ? &BoundarySetParameter : nullptr;
  b->record.getParameter = plugin->getParameter ? &BoundaryGetParameter : nullptr;
  return &b->record;
}

AEffect* PluginOf(AEffect* boundary)
{
  return boundary && boundary->dispatcher == &BoundaryDispatcher ? Self(boundary)->plugin : nullptr;
}

bool AudioFailed(AEffect* boundary)
{
  return boundary && boundary->dispatcher == &BoundaryDispatcher &&
         Self(boundary)->audioFailed.load(std::memory_order_relaxed);
}

}  // namespace HostedBoundary
