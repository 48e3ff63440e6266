// Entry of the faderbank1 library.
#include "faderbank/FaderbankEffect.h"

namespace {
AEffect* CreateFaderbank1(audioMasterCallback master)
{
  return FaderbankEffect::Create(master, FaderbankModel::kFaderbank1);
}
}  // namespace

NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateFaderbank1)
