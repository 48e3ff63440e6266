#include "quorumrack/editor/PreviewFileDialog.h"

#include <cstring>
#include <strings.h>

#include "platform/com/PlatFileStream.h"
#include "quorumrack/engine/QrPresetFile.h"

namespace {

bool IsArchive(const std::string& name)
{
  // Archives that file managers show as folders.
  static const char* const kArchives[] = {".zip", ".tar", ".gz", ".tgz", ".bz2", ".xz", ".7z", ".rar"};
  for (const char* e : kArchives) {
    const size_t n = std::strlen(e);
    if (name.size() >= n && strcasecmp(name.c_str() + name.size() - n, e) == 0) return true;
  }
  return false;
}

void SplitInitial(const std::string& initialName, PlatFileRequest* request)
{
  // A name with a folder opens that folder.
  const size_t slash = initialName.rfind('/');
  if (slash != std::string::npos) {
    request->initialFolder = initialName.substr(0, slash == 0 ? 1 : slash);
    request->initialName = initialName.substr(slash + 1);
  } else {
    request->initialName = initialName;
  }
}

}  // namespace

std::vector<PlatFileFilter> FileFiltersFrom(const std::string& text)
{
  std::vector<PlatFileFilter> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t a = text.find('|', at);
    if (a == std::string::npos || a == at) break;
    const size_t b = text.find('|', a + 1);
    const std::string patterns = text.substr(a + 1, (b == std::string::npos ? text.size() : b) - a - 1);
    out.push_back(PlatFileFilter{text.substr(at, a - at), patterns});
    if (b == std::string::npos) break;
    at = b + 1;
  }
  return out;
}

std::string RunFileDialog(bool open, const std::string& title, const std::string& defaultExtension,
                          const std::string& initialName, const std::string& filters, WsHwnd owner)
{
  PlatFileRequest request;
  request.save = !open;
  request.title = title;
  request.filters = FileFiltersFrom(filters);
  SplitInitial(initialName, &request);
  if (!open) request.defaultExtension = defaultExtension;
  request.mustExist = open;
  request.overwritePrompt = !open;
  PlatNativeWindow* native = WsGetRootNativeWindow(owner ? owner : WsGetActiveWindow());
  const PlatFileResult r = PlatRunFileChooser(native, request);
  return r.status == PlatFileResult::kOk ? r.path : std::string();
}

PreviewFileDialog::PreviewFileDialog(bool expectBank, bool expectProgram, bool open, const std::string& title,
                                     const std::string& defaultExtension, const std::string& initialName,
                                     uint32_t flags, const std::string& filterDescription, WsHwnd owner)
    : expectBank_(expectBank), expectProgram_(expectProgram), owner_(owner)
{
  request_.save = !open;
  // The chooser adds it to a bare name before it asks whether that file may
  // be replaced, so the question is about the file that will be written.
  if (!open) request_.defaultExtension = defaultExtension;
  request_.title = title.substr(0, 127);
  std::string description = filterDescription.substr(0, filterDescription.find('|'));
  request_.filters.push_back(PlatFileFilter{description, "*.*"});
  request_.filterIndex = 0;
  SplitInitial(initialName, &request_);
  request_.mustExist = (flags & kFileMustExist) != 0;
  request_.overwritePrompt = (flags & kOverwritePrompt) != 0;
  request_.pathMustExist = (flags & kPathMustExist) != 0;
  request_.browseFilter = [this](const std::string& path, bool isFolder, int) { return Keep(path, isFolder); };
}

bool PreviewFileDialog::Keep(const std::string& path, bool isFolder) const
{
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name == "..") return true;
  if (isFolder) return true;
  if (IsArchive(name)) return false;
  PlatStream* raw = nullptr;
  if (PlatFailed(PlatOpenFileStream(path.c_str(), kPlatFileReadShared, &raw)) || !raw) return false;
  const uint32_t kind = DetectPresetStream(raw);
  raw->Release();
  if (kind == kQrBankMagic) return expectBank_;
  if (kind == kQrProgramMagic) return expectProgram_;
  return false;
}

bool PreviewFileDialog::DoModal()
{
  path_.clear();
  PlatNativeWindow* native = WsGetRootNativeWindow(owner_ ? owner_ : WsGetActiveWindow());
  const PlatFileResult r = PlatRunFileChooser(native, request_);
  if (r.status != PlatFileResult::kOk || r.path.empty()) return false;
  path_ = r.path;
  return true;
}
