// The plug-in's exported entry.
#include "glideformer/core/GFVst.h"

NIMBRA_VST2_ENTRY_MAIN(GFCreatePlugin)
