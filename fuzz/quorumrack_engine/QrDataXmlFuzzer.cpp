// The readers of controller-map and settings documents.
#include <cstdlib>

#include "quorumrack/engine/QrControllerMapFile.h"
#include "quorumrack/engine/QrSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  ControllerCCMap cc;
  ParamAssignMap assign;
  cc.Clear();
  assign.Clear();
  if (PlatSucceeded(ParseControllerMap(data, size, &cc, &assign))) {
    // Whatever was read writes out and reads back the same.
    for (const ParamAssign& p : assign.pair)
      if (p.IsValid() && p.position >= kQrChainPositionCount) std::abort();
    const std::string text = ControllerMapText(cc, assign);
    ControllerCCMap cc2;
    ParamAssignMap assign2;
    cc2.Clear();
    assign2.Clear();
    if (PlatFailed(ParseControllerMap(text.data(), text.size(), &cc2, &assign2))) std::abort();
    for (int i = 0; i < kQrHostParamCount; ++i)
      if (cc2.cc[i] != cc.cc[i] || !(assign2.pair[i] == assign.pair[i])) std::abort();
  }
  QrSettingsValues v{{false, false, false, false}, {}};
  v.map.Clear();
  QrParseSettings(data, size, &v);
  for (uint8_t c : v.map.cc)
    if (c != 255 && c >= 128) std::abort();
  return 0;
}
