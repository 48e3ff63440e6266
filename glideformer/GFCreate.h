#pragma once
// Builds the whole plug-in for a host: core, VST object with its converter,
// and editor. Null (with the reason traced) when the host is not a VST 2.x
// host or anything fails; nothing is left behind then.
#include "platform/vst2/audioeffectx.h"

AEffect* GFCreatePlugin(audioMasterCallback audioMaster);

class CGFVst;
class CGFVstEditor;
// The editor of a VST object, with every page the product has; null when out of memory.
CGFVstEditor* GFCreateEditor(CGFVst* vst);
