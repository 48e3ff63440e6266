// Entry of the faderbank2 library.
#include "faderbank/FaderbankEffect.h"

namespace {
AEffect* CreateFaderbank2(audioMasterCallback master)
{
  return FaderbankEffect::Create(master, FaderbankModel::kFaderbank2);
}
}  // namespace

NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateFaderbank2)
