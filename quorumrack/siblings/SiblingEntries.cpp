// The exported entry of each stand-in library, chosen when it is built.
#include "platform/vst2/audioeffectx.h"
#include "quorumrack/siblings/QrSiblings.h"

#if defined(QR_SIBLING_RV70)
NIMBRA_VST2_ENTRY_MAIN(QrSiblingRv70)
#elif defined(QR_SIBLING_NRBQ)
NIMBRA_VST2_ENTRY_MAIN(QrSiblingNrbq)
#elif defined(QR_SIBLING_NOTESIEVE)
NIMBRA_VST2_ENTRY_NAMED(main_qz, QrSiblingNotesieve)
#endif
