// Entry of the faderbank3 library.
#include "faderbank/FaderbankEffect.h"

namespace {
AEffect* CreateFaderbank3(audioMasterCallback master)
{
  return FaderbankEffect::Create(master, FaderbankModel::kFaderbank3);
}
}  // namespace

NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateFaderbank3)
