#pragma once
// Open and save dialogs with file-type filters, a title, an initial name and a
// browse filter through which the owner hides files and folders. The listing
// is re-filtered whenever the folder or the file type changes. The process's
// working directory is never changed.
//
// Ownership: the caller owns the dialog. GetOneFile never deletes it; the
// listener's default OnVruFileDialogEnd only forgets the listener, so after
// GetOneFile the dialog is always still alive and the caller deletes it.
#include <climits>
#include <cstdint>
#include <string>

class CVruFileDialog;
class CVruWindow;

class CVruFileDialogListener {
 public:
  virtual ~CVruFileDialogListener() = default;
  virtual void OnVruFileDialogOk(CVruFileDialog* dialog, int count, int requestId);
  // Default: the dialog forgets its listener.
  virtual void OnVruFileDialogEnd(CVruFileDialog* dialog, int requestId);
  virtual void OnVruFileDialogReserved(CVruFileDialog* dialog, int a, int b);
  // True keeps the entry (full path, folder or file) in the list. The default
  // asks OnVruFileDialogBrowseFilterFSRef, the name some owners override.
  virtual bool OnVruFileDialogWin32BrowseFilter(CVruFileDialog* dialog, const char* path,
                                                bool isFolder, int requestId);
  virtual bool OnVruFileDialogBrowseFilterFSRef(CVruFileDialog* dialog, const char* path,
                                                bool isFolder, int requestId);
};

class CVruFileDialog {
 public:
  // The filter list keeps its fixed layout; names and paths are as long as
  // the system takes them (kPathSize with the terminator).
  enum { kBufferSize = 260, kTitleSize = 256, kPathSize = PATH_MAX };
  CVruFileDialog();
  virtual ~CVruFileDialog();
  CVruFileDialog(const CVruFileDialog&) = delete;
  CVruFileDialog& operator=(const CVruFileDialog&) = delete;

  // Keeps owner, listener and id; clears filters, title and file name.
  virtual bool Init(CVruWindow* owner, CVruFileDialogListener* listener, int requestId);
  // The same as Init, under the name some owners use.
  bool Create(CVruWindow* owner, CVruFileDialogListener* listener, int requestId)
  {
    return Init(owner, listener, requestId);
  }
  virtual bool ForgetListener();
  virtual bool GetOneFile() = 0;

  bool SetTitle(const char* title);  // at most 255 characters kept
  bool SetMessage(const char* text);
  // Appends a pair; false (list unchanged) when it does not fit the 260-byte list.
  bool AddFilter(const char* description, const char* pattern);
  // Appends a list of pairs ended by two zeros; false when it does not fit.
  bool AddFilters(int reserved, const char* list);
  // False (name unchanged) when it is not shorter than kPathSize.
  bool SetFileName(const char* name);
  // Copies at most size - 1 characters and always terminates; false when size < 1
  // or the path was cut.
  bool GetFilePath(char* buffer, int size) const;
  // The chosen path whole, whatever its length (empty before a choice).
  const std::string& GetFilePath() const { return m_file; }
  // Start folder of the chooser (empty: the working directory).
  bool SetInitialFolder(const char* folder);

  int GetFileTypeIndex() const { return m_iFileTypeIndex; }
  int GetRequestId() const { return m_iRequestId; }
  CVruFileDialogListener* GetListener() const { return m_pListener; }
  CVruWindow* GetOwner() const { return m_pOwner; }
  const char* GetFilterBuffer() const { return m_szFilter; }
  int GetFlags() const { return m_iFlags; }

 protected:
  // Runs the chooser; the result's status decides what GetOneFile reports.
  int RunChooser(bool save, const char* traceName, const char* failText);

  CVruFileDialogListener* m_pListener = nullptr;
  int m_iFileTypeIndex = -1;
  int m_iRequestId = 0;
  CVruWindow* m_pOwner = nullptr;
  int m_iFlags = 0;
  std::string m_file;       // the proposed name in, the chosen path out
  std::string m_fileTitle;  // the chosen path's last part
  char m_szFilter[kBufferSize] = {};
  char m_szTitle[kTitleSize] = {};
  std::string m_folder;
  bool m_bFiltered = false;
};

class CVruOpenFileDialog : public CVruFileDialog {
 public:
  bool Init(CVruWindow* owner, CVruFileDialogListener* listener, int requestId) override;
  bool GetOneFile() override;
};

class CVruSaveFileDialog : public CVruFileDialog {
 public:
  bool Init(CVruWindow* owner, CVruFileDialogListener* listener, int requestId) override;
  bool GetOneFile() override;
};
