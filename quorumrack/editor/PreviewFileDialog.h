#pragma once
// The open and save dialog of program and bank files. Its list shows the
// folders and exactly those files whose content is a program or a bank as the
// dialog was asked for, whatever their names: everything else is left out.
#include <string>
#include <vector>

#include "platform/gui/native_window.h"
#include "platform/winsys/WsWindow.h"

// The filters of a "description|patterns|...||" string.
std::vector<PlatFileFilter> FileFiltersFrom(const std::string& text);

// A plain open or save dialog (controller maps): the chosen path, empty when
// none was chosen. A saved name without an extension gets the default one
// before the chooser asks whether an existing file may be replaced.
std::string RunFileDialog(bool open, const std::string& title, const std::string& defaultExtension,
                          const std::string& initialName, const std::string& filters, WsHwnd owner);

class PreviewFileDialog {
 public:
  // filterDescription is the text up to the filter string's first NUL (or
  // its first '|'); the list shows "*.*" under that name.
  PreviewFileDialog(bool expectBank, bool expectProgram, bool open, const std::string& title,
                    const std::string& defaultExtension, const std::string& initialName, uint32_t flags,
                    const std::string& filterDescription, WsHwnd owner);

  // True with the chosen path when the user chose a file.
  bool DoModal();
  const std::string& Path() const { return path_; }
  const PlatFileRequest& Request() const { return request_; }

  // Whether a listed entry stays: folders (not archives), and files whose
  // stream is of a kind asked for.
  bool Keep(const std::string& path, bool isFolder) const;

  // The file flags the pages pass.
  static constexpr uint32_t kOverwritePrompt = 0x00000002;
  static constexpr uint32_t kHideReadOnly = 0x00000004;
  static constexpr uint32_t kPathMustExist = 0x00000800;
  static constexpr uint32_t kFileMustExist = 0x00001000;

 private:
  bool expectBank_;
  bool expectProgram_;
  WsHwnd owner_;
  PlatFileRequest request_;
  std::string path_;
};
