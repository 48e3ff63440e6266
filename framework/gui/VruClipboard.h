#pragma once
// The clipboard: an in-process store shared by every instance in the host
// process, with formats registered by name. What is written (between Open
// and Close) is offered on the desktop's clipboard too, by format name, and
// what another application copied after it is read from there.
#include <cstddef>
#include <cstdint>

class CVruWindow;

namespace VruClipboard {
// A format number for a name; the same name always gives the same number.
uint32_t RegisterFormat(const char* name);
bool Open(CVruWindow* owner);
bool Close();
bool Empty();
// Replaces the data of format with a copy of size bytes.
bool SetData(uint32_t format, const void* data, size_t size);
// Copies size bytes when the stored block holds at least that many.
bool GetData(uint32_t format, void* buffer, size_t size);
bool IsFormatAvailable(uint32_t format);
size_t GetDataSize(uint32_t format);
}  // namespace VruClipboard
