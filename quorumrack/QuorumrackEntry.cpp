// The rack's exported entries: one QuorumrackEffect per host instance, its
// hosted libraries found beside this one.
#include "quorumrack/host/QuorumrackEffect.h"

namespace {
AEffect* CreateQuorumrack(audioMasterCallback master) { return QuorumrackEffect::Main(master); }
}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateQuorumrack)
