#pragma once
// The three stand-in siblings as objects, for their libraries' entries and
// for programs that host them in-process: each asks the host for its VST
// version first (0: no effect) and answers null when it cannot be made.
#include "platform/vst2/vst2.h"

AEffect* QrSiblingRv70(audioMasterCallback master);
AEffect* QrSiblingNrbq(audioMasterCallback master);
AEffect* QrSiblingNotesieve(audioMasterCallback master);
