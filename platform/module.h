#pragma once
// The shared library (or executable) this code is linked into.
#include <cstddef>

// Full path of the module containing this code; false when it cannot be told.
bool PlatModulePath(char* buffer, size_t size);
// An opaque handle for the module (the address of a symbol inside it).
const void* PlatModuleHandle();
