// The editor's file dialogs (banks, programs and controller maps), the
// browse filter that lists only what the plug-in would load, and the program
// clipboard.
#include <cstdio>
#include <new>

#include "corvane/editor/CZ4417LayerBase.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/CorvaneProgramClipboard.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "corvane/plugin/CzFileWords.h"
#include "framework/VruFile.h"
#include "framework/VruSystem.h"

namespace {

// Proposed names and remembered paths are as long as the system takes them.
constexpr int kNameBuffer = CVruFileDialog::kPathSize;
constexpr int kReadBytes = CVruFile::kRead | CVruFile::kBinary;
constexpr int kWriteBytes = CVruFile::kWrite | CVruFile::kBinary;

// The path the user chose, whole, with the file opened in the mode; both
// throw. A path the system cannot take fails the open.
const char* OpenChosen(CVruFileDialog* dialog, CVruFile& file, int mode)
{
  if (!dialog || dialog->GetFilePath().empty()) throw "Failed to get path.";
  const char* path = dialog->GetFilePath().c_str();
  if (!CzOpenRegularFile(file, path, mode)) throw "Failed to open file.";
  return path;
}

}  // namespace

void CZ4417VstEditor::RunOpenDialog(const char* traceName, int request, const char* what, const char* filterText)
{
  CVruOpenFileDialog* dialog = nullptr;
  try {
    char product[64] = {}, title[256], filter[128];
    ProductString(product, sizeof product);
    std::snprintf(title, sizeof title, "Load a %s %s.", product, what);
    std::snprintf(filter, sizeof filter, "%s %s", product, filterText);
    dialog = new (std::nothrow) CVruOpenFileDialog();
    if (!dialog) throw "Out of memory for open-file dialog.";
    if (!dialog->Create(this, this, request)) throw "Failed to create open-file dialog.";
    dialog->SetTitle(title);
    dialog->SetMessage(title);
    dialog->AddFilter(filter, "*.*");
    if (!dialog->GetOneFile()) throw "Failed to call CVruOpenFileDialog::GetOneFile().";
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::%s() - %s", traceName, e);
  }
  delete dialog;
}

void CZ4417VstEditor::RunSaveDialog(const char* traceName, int request, const char* what, const char* filterText,
                                    const char* pattern, const char* proposed)
{
  CVruSaveFileDialog* dialog = nullptr;
  try {
    char product[64] = {}, title[256], filter[128];
    ProductString(product, sizeof product);
    std::snprintf(title, sizeof title, "Save a %s %s.", product, what);
    std::snprintf(filter, sizeof filter, "%s %s", product, filterText);
    dialog = new (std::nothrow) CVruSaveFileDialog();
    if (!dialog) throw "Out of memory for save-file dialog.";
    if (!dialog->Create(this, this, request)) throw "Failed to create save-file dialog.";
    dialog->SetTitle(title);
    dialog->SetMessage(title);
    dialog->AddFilter(filter, pattern);
    dialog->SetFileName(proposed);
    if (!dialog->GetOneFile()) throw "Failed to call CVruSaveFileDialog::GetOneFile().";
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::%s() - %s", traceName, e);
  }
  delete dialog;
}

void CZ4417VstEditor::OpenLoadBankDialog()
{
  RunOpenDialog("OpenLoadBankDialog", kCzLoadBank, "bank file", "Bank (*.fxb)");
}

void CZ4417VstEditor::OpenLoadProgramDialog()
{
  RunOpenDialog("OpenLoadProgramDialog", kCzLoadProgram, "program file", "Program (*.fxp)");
}

void CZ4417VstEditor::OpenLoadControllerMapDialog()
{
  RunOpenDialog("OpenLoadControllerMapDialog", kCzLoadControllerMap, "controller map", "Controller Map (*.cmap)");
}

void CZ4417VstEditor::OpenSaveBankDialog()
{
  char name[kNameBuffer] = {};
  if (plugin_) {
    CzPluginLock hold(plugin_);
    plugin_->GetDefaultFileName(name, sizeof name, false);
  }
  if (!name[0]) std::snprintf(name, sizeof name, "%s", "Untitled Bank");
  RunSaveDialog("OpenSaveBankDialog", kCzSaveBank, "bank file", "Bank (*.fxb)", "*.fxb", name);
}

void CZ4417VstEditor::OpenSaveProgramDialog()
{
  char name[kNameBuffer] = {};
  if (plugin_) {
    CzPluginLock hold(plugin_);
    plugin_->GetDefaultFileName(name, sizeof name, true);
  }
  RunSaveDialog("OpenSaveProgramDialog", kCzSaveProgram, "program file", "Program (*.fxp)", "*.fxp", name);
}

void CZ4417VstEditor::OpenSaveControllerMapDialog()
{
  char name[kNameBuffer] = {};
  if (plugin_) {
    CzPluginLock hold(plugin_);
    plugin_->GetControllerMapFileName(name, sizeof name);
  }
  if (!name[0]) std::snprintf(name, sizeof name, "%s", "Untitled Controller Map");
  RunSaveDialog("OpenSaveControllerMapDialog", kCzSaveControllerMap, "controller map", "Controller Map (*.cmap)",
                "*.cmap", name);
}

void CZ4417VstEditor::OnVruFileDialogOk(CVruFileDialog* dialog, int result, int request)
{
  if (result != 1 || !plugin_) return;
  switch (request) {
    case kCzLoadBank: LoadBank(dialog); break;
    case kCzLoadProgram: LoadProg(dialog); break;
    case kCzSaveBank: SaveBank(dialog); break;
    case kCzSaveProgram: SaveProg(dialog); break;
    case kCzLoadControllerMap: LoadControllerMap(dialog); break;
    case kCzSaveControllerMap: SaveControllerMap(dialog); break;
    default: break;
  }
  // Whatever the plug-in said meanwhile reaches the layers now.
  DeliverNotifications();
}

// The plug-in's file operations take its lock themselves, only around the
// state they read or change: none is called with it held.

void CZ4417VstEditor::LoadBank(CVruFileDialog* dialog)
{
  CVruFile file;
  try {
    const char* path = OpenChosen(dialog, file, kReadBytes);
    const bool loaded = plugin_->LoadChunk(file, false, false);
    file.Close();
    if (!loaded) {
      char product[64] = {};
      ProductString(product, sizeof product);
      VruMessageBox("Failed to load a bank file.", product);
      return;
    }
    {
      CzPluginLock hold(plugin_);
      plugin_->RememberFilePath(path, false);
    }
    plugin_->RequestDisplayUpdate(true);
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::LoadBank() - %s", e);
  }
}

void CZ4417VstEditor::LoadProg(CVruFileDialog* dialog)
{
  CVruFile file;
  try {
    OpenChosen(dialog, file, kReadBytes);
    const bool loaded = plugin_->LoadChunk(file, true, false);
    file.Close();
    if (loaded) plugin_->RequestDisplayUpdate(true);
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::LoadProg() - %s", e);
  }
}

// The file object writes beside the chosen file and only a whole, committed
// file takes its place: a save that fails (a full disk, a size limit) leaves
// the old file as it was, and the user is told.
void CZ4417VstEditor::ReportSaveFailure(const char* text)
{
  char product[64] = {};
  ProductString(product, sizeof product);
  VruMessageBox(text, product);
}

void CZ4417VstEditor::SaveBank(CVruFileDialog* dialog)
{
  CVruFile file;
  try {
    const char* path = OpenChosen(dialog, file, kWriteBytes);
    if (!plugin_->SaveChunk(file, false) || !file.Commit()) throw "Failed to save the file.";
    CzPluginLock hold(plugin_);
    plugin_->RememberFilePath(path, false);
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::SaveBank() - %s", e);
    ReportSaveFailure("Failed to save a bank file.");
  }
}

void CZ4417VstEditor::SaveProg(CVruFileDialog* dialog)
{
  CVruFile file;
  try {
    OpenChosen(dialog, file, kWriteBytes);
    if (!plugin_->SaveChunk(file, true) || !file.Commit()) throw "Failed to save the file.";
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::SaveProg() - %s", e);
    ReportSaveFailure("Failed to save a program file.");
  }
}

void CZ4417VstEditor::LoadControllerMap(CVruFileDialog* dialog)
{
  CVruFile file;
  try {
    OpenChosen(dialog, file, kReadBytes);
    const bool loaded = plugin_->LoadCCMapFromFile(file, false);
    file.Close();
    if (loaded && panelLayer_) panelLayer_->RequestRefresh(false);
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::LoadControllerMap() - %s", e);
  }
}

void CZ4417VstEditor::SaveControllerMap(CVruFileDialog* dialog)
{
  CVruFile file;
  try {
    OpenChosen(dialog, file, kWriteBytes);
    if (!plugin_->SaveCCMapToFile(file) || !file.Commit()) throw "Failed to save the file.";
  } catch (const char* e) {
    VruTrace("CZ4417VstEditor::SaveControllerMap() - %s", e);
    ReportSaveFailure("Failed to save a controller map.");
  }
}

bool CZ4417VstEditor::OnVruFileDialogWin32BrowseFilter(CVruFileDialog*, const char* path, bool isFolder, int request)
{
  if (isFolder) return true;
  if (!plugin_ || !path) return true;
  CVruFile file;
  // Only regular files are test-read: a pipe or a device is listed as it is
  // and never opened (reading it could stall the editor).
  if (!CzOpenRegularFile(file, path, kReadBytes)) {
    VruTrace("CZ4417VstEditor::OnVruFileDialogWin32BrowseFilter() - %s", "Failed to open the file.");
    return true;
  }
  bool keep = true;
  switch (request) {
    case kCzLoadBank: keep = plugin_->LoadChunk(file, false, true); break;
    case kCzLoadProgram: keep = plugin_->LoadChunk(file, true, true); break;
    case kCzLoadControllerMap: keep = plugin_->LoadCCMapFromFile(file, true); break;
    default: break;
  }
  file.Close();
  return keep;
}

// ---------------------------------------------------------------------------
// The program clipboard: the edit buffer as one program chunk.

bool CZ4417VstEditor::CopyProgramToClipboard()
{
  return plugin_ && CzCopyProgramToClipboard(*plugin_, clipboardFormat_, this);
}

bool CZ4417VstEditor::PasteProgramFromClipboard()
{
  const bool pasted = plugin_ && CzPasteProgramFromClipboard(*plugin_, clipboardFormat_, this);
  DeliverNotifications();
  return pasted;
}
