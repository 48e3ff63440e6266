// The plug-in's exported entry.
#include "glideformer/GFCreate.h"

NIMBRA_VST2_ENTRY_MAIN(GFCreatePlugin)
