// The rack's exported entries: one QuorumrackEffect per host instance, its
// hosted libraries found beside this one, with its editor.
#include "quorumrack/editor/QuorumrackEditor.h"
#include "quorumrack/host/QuorumrackEffect.h"

namespace {
AEffect* CreateQuorumrack(audioMasterCallback master)
{
  QrEngineOptions options;
  options.editor = &QrCreateEditor;
  return QuorumrackEffect::Main(master, options);
}
}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateQuorumrack)
