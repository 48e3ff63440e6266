#include "quorumrack/host/QrTaperProxy.h"

#include <cmath>
#include <new>

#include "quorumrack/host/QrHostedPlugin.h"

namespace {

constexpr int kPoints = 57;
// Module values of the 57 curve points, in 127ths; point 45 is unity gain.
constexpr int kCurve[kPoints] = {0,  2,  5,  7,  9,  11, 14, 16, 18, 20,  23,  25,  27,  29,  32,  34,  36,  39,  41,
                                 43, 45, 48, 50, 52, 54, 57, 59, 61, 64,  66,  68,  70,  73,  75,  77,  79,  82,  84,
                                 86, 88, 91, 93, 95, 98, 100, 101, 104, 107, 109, 111, 113, 116, 118, 120, 122, 125, 127};

double Point(int k) { return kCurve[k] / 127.0; }

struct Proxy {
  AEffect record;
  AEffect* module;
};

Proxy* Self(AEffect* e) { return e ? static_cast<Proxy*>(static_cast<void*>(e)) : nullptr; }

VstIntPtr ProxyDispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  Proxy* p = Self(e);
  AEffect* m = p->module;
  const VstIntPtr answer = m && m->dispatcher ? m->dispatcher(m, opcode, index, value, ptr, opt) : 0;
  if (opcode == effClose) delete p;
  return answer;
}

void ProxyProcess(AEffect* e, float** in, float** out, VstInt32 frames)
{
  AEffect* m = Self(e)->module;
  if (m && m->process) m->process(m, in, out, frames);
}

void ProxyProcessReplacing(AEffect* e, float** in, float** out, VstInt32 frames)
{
  AEffect* m = Self(e)->module;
  if (m && m->processReplacing) m->processReplacing(m, in, out, frames);
}

void ProxySetParameter(AEffect* e, VstInt32 index, float value)
{
  AEffect* m = Self(e)->module;
  if (!m || !m->setParameter) return;
  m->setParameter(m, index, TaperProxy::IsFader(m->uniqueID, index) ? TaperProxy::Curve(value) : value);
}

float ProxyGetParameter(AEffect* e, VstInt32 index)
{
  AEffect* m = Self(e)->module;
  if (!m || !m->getParameter) return 0.0f;
  const float u = m->getParameter(m, index);
  return TaperProxy::IsFader(m->uniqueID, index) ? TaperProxy::Inverse(u) : u;
}

}  // namespace

namespace TaperProxy {

AEffect* Create(AEffect* module)
{
  if (!module) return nullptr;
  auto* p = new (std::nothrow) Proxy{*module, module};
  if (!p) return nullptr;
  static_assert(offsetof(Proxy, record) == 0, "the proxy is addressed by its record");
  p->record.object = module;
  p->record.user = reinterpret_cast<void*>(static_cast<intptr_t>(kQrTaperProxyTag));
  p->record.dispatcher = &ProxyDispatcher;
  p->record.process = module->process ? &ProxyProcess : nullptr;
  p->record.processReplacing = module->processReplacing ? &ProxyProcessReplacing : nullptr;
  p->record.setParameter = module->setParameter ? &ProxySetParameter : nullptr;
  p->record.getParameter = module->getParameter ? &ProxyGetParameter : nullptr;
  return &p->record;
}

AEffect* ModuleOf(AEffect* proxy)
{
  if (!proxy || proxy->dispatcher != &ProxyDispatcher) return nullptr;
  if (proxy->user != reinterpret_cast<void*>(static_cast<intptr_t>(kQrTaperProxyTag))) return nullptr;
  return static_cast<AEffect*>(proxy->object);
}

bool IsFader(VstInt32 uniqueId, VstInt32 index)
{
  if (uniqueId == kQrUidFaderbank1) return index == 1 || index == 8;
  if (uniqueId == kQrUidFaderbank2) return index == 1;
  if (uniqueId == kQrUidFaderbank3) return index == 1 || index == 3;
  return false;
}

float Curve(float value)
{
  if (!(value >= 0.0f)) value = 0.0f;  // also not-a-number
  if (value > 1.0f) value = 1.0f;
  const double x = 56.0 * value;
  const double lo = std::floor(x), hi = std::ceil(x);
  const int l = static_cast<int>(lo), h = static_cast<int>(hi);
  if (l == h) return static_cast<float>(Point(l));
  return static_cast<float>((x - lo) * Point(h) + (hi - x) * Point(l));
}

float Inverse(float u)
{
  for (int k = 0; k + 1 < kPoints; ++k) {
    const double a = Point(k), b = Point(k + 1);
    if (a < b && a <= u && u <= b) return static_cast<float>((k + (u - a) / (b - a)) / 56.0);
  }
  return u;
}

}  // namespace TaperProxy
