#include "corvane/editor/CorvaneProgramClipboard.h"

#include <cstring>
#include <vector>

#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruClipboard.h"

namespace {

// Closes the clipboard on every way out once it is open.
class OpenClipboard {
 public:
  explicit OpenClipboard(CVruWindow* window) : open_(VruClipboard::Open(window)) {}
  ~OpenClipboard()
  {
    if (open_) VruClipboard::Close();
  }
  OpenClipboard(const OpenClipboard&) = delete;
  OpenClipboard& operator=(const OpenClipboard&) = delete;
  bool IsOpen() const { return open_; }
  bool Close()
  {
    if (!open_) return false;
    open_ = false;
    return VruClipboard::Close();
  }

 private:
  bool open_;
};

}  // namespace

uint32_t CzRegisterProgramClipboardFormat() { return VruClipboard::RegisterFormat("CRVP"); }

bool CzIsProgramOnClipboard(uint32_t format) { return VruClipboard::IsFormatAvailable(format); }

bool CzCopyProgramToClipboard(CZ4417Vst& plugin, uint32_t format, CVruWindow* window)
{
  try {
    std::vector<unsigned char> program;
    {
      CVruSemaphoreLock hold(plugin.GetLock());
      void* data = nullptr;
      const VstInt32 size = plugin.GetChunk(&data, true);
      if (!data || size <= 0) throw "Failed to set data to clipboard.";
      const auto* bytes = static_cast<const unsigned char*>(data);
      program.assign(bytes, bytes + size);
    }
    OpenClipboard clipboard(window);
    if (!clipboard.IsOpen()) throw "Failed to open clipboard.";
    if (!VruClipboard::Empty()) throw "Failed to empty clipboard.";
    if (!VruClipboard::SetData(format, program.data(), program.size())) throw "Failed to set data to clipboard.";
    if (!clipboard.Close()) throw "Failed to close clipboard.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::CopyProgramToClipboard() - %s", e);
    return false;
  }
}

bool CzPasteProgramFromClipboard(CZ4417Vst& plugin, uint32_t format, CVruWindow* window)
{
  try {
    std::vector<unsigned char> program(static_cast<size_t>(plugin.GetChunkSize(true)));
    {
      OpenClipboard clipboard(window);
      if (!clipboard.IsOpen()) throw "Failed to open clipboard.";
      if (!VruClipboard::GetData(format, program.data(), program.size())) throw "Failed to get data from clipboard.";
      if (!clipboard.Close()) throw "Failed to close clipboard.";
    }
    VstInt32 taken;
    {
      CVruSemaphoreLock hold(plugin.GetLock());
      taken = plugin.SetChunk(program.data(), static_cast<VstInt32>(program.size()), true);
    }
    plugin.RequestDisplayUpdate(true);
    if (!taken) throw "Failed to set data to the program.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::PasteProgramFromClipboard() - %s", e);
    return false;
  }
}
