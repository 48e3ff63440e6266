#include "framework/gui/VruFileDialog.h"

#include <cstring>
#include <string>

#include "framework/VruSystem.h"
#include "framework/gui/VruWindow.h"
#include "platform/gui/native_window.h"

namespace {
constexpr int kFlagsBase = 0x880020;  // explorer style, resizable, hooked
constexpr int kFlagMustExist = 0x1000;
constexpr int kFlagsSave = 0x806;     // overwrite prompt, no read-only box, path must exist

// Offset where the next pair goes: after the first of the first two zeros in a row.
size_t FilterEnd(const char* buffer, size_t size)
{
  for (size_t i = 0; i + 1 < size; ++i)
    if (buffer[i] == 0 && buffer[i + 1] == 0) return i == 0 ? 0 : i + 1;
  return size;  // not terminated: full
}
}  // namespace

void CVruFileDialogListener::OnVruFileDialogOk(CVruFileDialog*, int, int) {}

void CVruFileDialogListener::OnVruFileDialogEnd(CVruFileDialog* dialog, int)
{
  // The caller owns the dialog; ending only cuts the link to the listener.
  if (dialog) dialog->ForgetListener();
}

void CVruFileDialogListener::OnVruFileDialogReserved(CVruFileDialog*, int, int) {}

bool CVruFileDialogListener::OnVruFileDialogWin32BrowseFilter(CVruFileDialog* dialog, const char* path,
                                                              bool isFolder, int requestId)
{
  return OnVruFileDialogBrowseFilterFSRef(dialog, path, isFolder, requestId);
}

bool CVruFileDialogListener::OnVruFileDialogBrowseFilterFSRef(CVruFileDialog*, const char*, bool, int)
{
  return true;
}

CVruFileDialog::CVruFileDialog() = default;
CVruFileDialog::~CVruFileDialog() = default;

bool CVruFileDialog::Init(CVruWindow* owner, CVruFileDialogListener* listener, int requestId)
{
  m_pListener = listener;
  m_iRequestId = requestId;
  m_pOwner = owner;
  std::memset(m_szFile, 0, sizeof m_szFile);
  std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
  std::memset(m_szFilter, 0, sizeof m_szFilter);
  std::memset(m_szTitle, 0, sizeof m_szTitle);
  m_iFlags = kFlagsBase;
  m_bFiltered = false;
  return true;
}

bool CVruOpenFileDialog::Init(CVruWindow* owner, CVruFileDialogListener* listener, int requestId)
{
  CVruFileDialog::Init(owner, listener, requestId);
  m_iFlags |= kFlagMustExist;
  return true;
}

bool CVruSaveFileDialog::Init(CVruWindow* owner, CVruFileDialogListener* listener, int requestId)
{
  CVruFileDialog::Init(owner, listener, requestId);
  m_iFlags |= kFlagsSave;
  return true;
}

bool CVruFileDialog::ForgetListener()
{
  m_pListener = nullptr;
  return false;
}

bool CVruFileDialog::SetTitle(const char* title)
{
  if (!title) title = "";
  std::strncpy(m_szTitle, title, kTitleSize - 1);
  m_szTitle[kTitleSize - 1] = 0;
  return true;
}

bool CVruFileDialog::SetMessage(const char*) { return true; }

bool CVruFileDialog::AddFilter(const char* description, const char* pattern)
{
  if (!description || !pattern) return false;
  size_t at = FilterEnd(m_szFilter, sizeof m_szFilter);
  size_t d = std::strlen(description), p = std::strlen(pattern);
  // description, zero, pattern, zero, zero
  if (at + d + 1 + p + 1 + 1 > sizeof m_szFilter) return false;
  std::memcpy(m_szFilter + at, description, d + 1);
  std::memcpy(m_szFilter + at + d + 1, pattern, p + 1);
  m_szFilter[at + d + 1 + p + 1] = 0;
  return true;
}

bool CVruFileDialog::AddFilters(int, const char* list)
{
  if (!list) return false;
  // The list up to and including its first double zero.
  size_t n = 0;
  while (!(list[n] == 0 && list[n + 1] == 0)) {
    ++n;
    if (n > sizeof m_szFilter) return false;
  }
  n += 2;
  size_t at = FilterEnd(m_szFilter, sizeof m_szFilter);
  if (at + n + 1 > sizeof m_szFilter) return false;
  std::memcpy(m_szFilter + at, list, n);
  m_szFilter[at + n] = 0;
  return true;
}

bool CVruFileDialog::SetFileName(const char* name)
{
  if (!name) name = "";
  size_t n = std::strlen(name);
  if (n >= sizeof m_szFile) return false;
  std::memcpy(m_szFile, name, n + 1);
  return true;
}

bool CVruFileDialog::SetInitialFolder(const char* folder)
{
  if (!folder) folder = "";
  size_t n = std::strlen(folder);
  if (n >= sizeof m_szFolder) return false;
  std::memcpy(m_szFolder, folder, n + 1);
  return true;
}

bool CVruFileDialog::GetFilePath(char* buffer, int size) const
{
  if (!buffer || size < 1) return false;
  size_t n = std::strlen(m_szFile);
  size_t copy = n < static_cast<size_t>(size) ? n : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, m_szFile, copy);
  buffer[copy] = 0;
  return copy == n;
}

int CVruFileDialog::RunChooser(bool save, const char* traceName, const char* failText)
{
  PlatFileRequest request;
  request.save = save;
  request.title = m_szTitle;
  for (size_t i = 0; i < sizeof m_szFilter && m_szFilter[i];) {
    PlatFileFilter filter;
    filter.description = m_szFilter + i;
    i += filter.description.size() + 1;
    if (i >= sizeof m_szFilter) break;
    filter.patterns = m_szFilter + i;
    i += filter.patterns.size() + 1;
    request.filters.push_back(std::move(filter));
  }
  request.filterIndex = 0;
  std::string initial = m_szFile;
  std::string folder = m_szFolder;
  size_t cut = initial.find_last_of('/');
  if (cut != std::string::npos) {
    // A proposed name with a folder opens that folder.
    folder = cut == 0 ? "/" : initial.substr(0, cut);
    initial = initial.substr(cut + 1);
  }
  request.initialName = initial;
  request.initialFolder = folder;
  request.mustExist = (m_iFlags & kFlagMustExist) != 0;
  request.overwritePrompt = (m_iFlags & 0x2) != 0;
  request.pathMustExist = (m_iFlags & 0x800) != 0;
  request.browseFilter = [this](const std::string& path, bool isFolder, int filterIndex) {
    m_iFileTypeIndex = filterIndex;
    if (!m_pListener) return true;
    return m_pListener->OnVruFileDialogWin32BrowseFilter(this, path.c_str(), isFolder, m_iRequestId);
  };
  PlatNativeWindow* owner = m_pOwner ? m_pOwner->GetNativeWindow() : nullptr;
  PlatFileResult result = PlatRunFileChooser(owner, request);
  m_iFileTypeIndex = result.filterIndex;
  m_bFiltered = false;
  if (result.status == PlatFileResult::kOk) {
    if (result.path.size() >= sizeof m_szFile) {
      // The chosen path does not fit the buffer: an error, not a cut path.
      VruTrace("%s - %s err=%d", traceName, failText, 0x3003);
      return -1;
    }
    std::memcpy(m_szFile, result.path.c_str(), result.path.size() + 1);
    std::string title = result.path.substr(result.path.find_last_of('/') + 1);
    std::strncpy(m_szFileTitle, title.c_str(), sizeof m_szFileTitle - 1);
    m_szFileTitle[sizeof m_szFileTitle - 1] = 0;
    return 1;
  }
  if (result.status == PlatFileResult::kError) {
    VruTrace("%s - %s err=%d", traceName, failText, result.error);
    return -1;
  }
  return 0;
}

bool CVruOpenFileDialog::GetOneFile()
{
  int r = RunChooser(false, "CVruOpenFileDialog::GetOneFile()", "Failed to call GetOpenFileName().");
  if (r < 0) return false;
  if (r > 0) {
    CVruFileDialogListener* listener = m_pListener;
    int id = m_iRequestId;
    if (listener) {
      listener->OnVruFileDialogOk(this, 1, id);
      // Nothing of this object is touched after the end report.
      listener->OnVruFileDialogEnd(this, id);
    }
  }
  return true;
}

bool CVruSaveFileDialog::GetOneFile()
{
  int r = RunChooser(true, "CVruSaveFileDialog::GetOneFile()", "Failed to call GetSaveFileName().");
  if (r < 0) return false;
  if (r > 0) {
    CVruFileDialogListener* listener = m_pListener;
    int id = m_iRequestId;
    if (listener) {
      listener->OnVruFileDialogOk(this, 1, id);
      listener->OnVruFileDialogEnd(this, id);
    }
  }
  return true;
}
