#include "quorumrack/engine/QrStateCapture.h"

#include <cstring>

bool CaptureState(PluginStateBlob& blob, AEffect* effect)
{
  blob.Clear();
  if (!effect) return true;
  blob.header.uniqueId = static_cast<uint32_t>(effect->uniqueID);
  if (effect->flags & effFlagsProgramChunks) {
    blob.header.kind = kQrBlobChunk;
    if (!effect->dispatcher) return true;
    void* data = nullptr;
    const VstIntPtr count = effect->dispatcher(effect, effGetChunk, 1, 0, &data, 0.0f);
    // Only a sane answer is copied: a pointer and a size within bounds.
    if (data && count > 0 && count <= kQrMaxCapturedChunk) {
      const auto* p = static_cast<const uint8_t*>(data);
      blob.data.assign(p, p + count);
    }
    return true;
  }
  blob.header.kind = kQrBlobParameters;
  const VstInt32 n = effect->numParams;
  if (n <= 0 || n > kQrMaxCapturedParams) return true;
  blob.data.resize(static_cast<size_t>(n) * 4);
  for (VstInt32 i = 0; i < n; ++i) {
    const float v = effect->getParameter ? effect->getParameter(effect, i) : 0.0f;
    std::memcpy(blob.data.data() + 4 * static_cast<size_t>(i), &v, 4);
  }
  return true;
}

bool RestoreState(const PluginStateBlob& blob, AEffect* effect)
{
  if (!effect || !blob.HasData()) return true;
  if (blob.header.uniqueId != 0 && blob.header.uniqueId != static_cast<uint32_t>(effect->uniqueID)) return true;
  if (blob.header.kind == kQrBlobParameters) {
    if (!effect->setParameter) return true;
    const int n = effect->numParams < blob.ParameterCount() ? effect->numParams : blob.ParameterCount();
    for (int i = 0; i < n; ++i) effect->setParameter(effect, i, blob.Parameter(i));
    return true;
  }
  if (effect->dispatcher)
    effect->dispatcher(effect, effSetChunk, 1, static_cast<VstIntPtr>(blob.data.size()),
                       const_cast<uint8_t*>(blob.data.data()), 0.0f);
  return true;
}
