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
  m_file.clear();
  m_fileTitle.clear();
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
  if (std::strlen(name) >= static_cast<size_t>(kPathSize)) return false;
  m_file = name;
  return true;
}

bool CVruFileDialog::SetInitialFolder(const char* folder)
{
  if (!folder) folder = "";
  if (std::strlen(folder) >= static_cast<size_t>(kPathSize)) return false;
  m_folder = folder;
  return true;
}

bool CVruFileDialog::GetFilePath(char* buffer, int size) const
{
  if (!buffer || size < 1) return false;
  const size_t n = m_file.size();
  const size_t copy = n < static_cast<size_t>(size) ? n : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, m_file.data(), copy);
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
  std::string initial = m_file;
  std::string folder = m_folder;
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
    // Any length goes to the listener: a path the system cannot take fails
    // where the file is opened, and the product says so there.
    m_file = result.path;
    m_fileTitle = result.path.substr(result.path.find_last_of('/') + 1);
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
