#pragma once
// The framework's system services: module, heap, clock, resources, processor
// features, message box and trace. Everything above reaches the system here.
#include <cstddef>
#include <cstdint>

#include "platform/resources.h"

using VruInstance = const void*;

// Trace of every caught failure ("CVruPopupMenu::Create() - %s"); silent in release builds.
void VruTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

void VruSetInstanceHandle(VruInstance instance);
VruInstance VruGetInstanceHandle();

// The folder of the plug-in library, without the last separator. A path
// without any separator gives the empty text.
bool VruWin32GetModuleDirectory(char* buffer, int size);
// Cuts a module path at its last '/' as above; exposed for tests.
void VruCutToDirectory(char* path);

// One OK button, no owner; never blocks the caller (see platform/message_box.h).
void VruMessageBox(const char* text, const char* caption);

void* VruAlloc(size_t size);  // size 0 gives a valid block
void* VruRealloc(void* p, size_t size);
void VruFree(void* p);
void* VruFillMemory(void* destination, int byte, size_t size);

uint32_t VruGetTime();

// A loaded resource: the table entry itself.
using VruResource = const PlatResource*;
VruResource VruLoadResource(PlatResName type, PlatResName name);
const void* VruLockResource(VruResource resource);
size_t VruSizeofResource(VruResource resource);

enum : uint32_t { kVruCpuMmx = 1, kVruCpuSse = 4, kVruCpuDaz = 8 };
uint32_t VruGetCpuFeatures();

// "folder" + '/' + "name" into buffer; false (buffer empty) when it does not fit.
bool VruJoinPath(char* buffer, size_t size, const char* folder, const char* name);
