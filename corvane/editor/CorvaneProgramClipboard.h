#pragma once
// Programs between instances: the edit buffer as one 2,048-byte program
// chunk on the clipboard under the private format "CRVP", and back. Run on
// the editor's window thread; each takes the plug-in lock only around the
// plug-in's chunk, never while it talks to the clipboard.
#include <cstdint>

class CVruWindow;
class CZ4417Vst;

// The format's number (the same for every instance in the process).
uint32_t CzRegisterProgramClipboardFormat();
bool CzCopyProgramToClipboard(CZ4417Vst& plugin, uint32_t format, CVruWindow* window);
// False when the clipboard holds no whole program or the plug-in refuses it;
// the edit buffer is then unchanged.
bool CzPasteProgramFromClipboard(CZ4417Vst& plugin, uint32_t format, CVruWindow* window);
bool CzIsProgramOnClipboard(uint32_t format);
