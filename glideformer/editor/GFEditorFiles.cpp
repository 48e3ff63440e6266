// The editor's file operations: loading and saving bank and program files and
// importing SysEx dumps through the common file dialogs. The core reads and
// writes the files; the editor opens them, hands them over and reports.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruFile.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruFileDialog.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/shell/GFCore.h"

namespace {

enum DialogId { kLoadBank = 0, kLoadProgram = 1, kSaveBank = 2, kSaveProgram = 3, kImportSyx = 4 };

// The import dialog's file types and the dump kind each one asks for.
constexpr int kSyxChoiceCount = 7;
const char* const kSyxChoiceTexts[kSyxChoiceCount] = {"All Data",     "All Performances", "Single Performance",
                                                      "All Patches",  "Single Patch",     "Wave Sequences",
                                                      "Micro Tune Scale"};
const int kSyxChoiceKinds[kSyxChoiceCount] = {15, 3, 1, 2, 0, 7, 14};

// Proposed names as long as the system takes a path.
constexpr int kNameSize = CVruFileDialog::kPathSize;

int RamOrFirst(int bank) { return bank >= 0 && bank < kGFUserBankCount ? bank : 0; }

}  // namespace

void CGFEditorBase::ProductName(char* buffer, int size)
{
  buffer[0] = '\0';
  if (core_) core_->GetProductString(buffer, size);
}

template <class Fill>
void CGFEditorBase::RunFileDialog(CVruFileDialog* dialog, int id, const char* title, const char* where,
                                  const char* kind, const char* className, Fill fill)
{
  char text[96];
  if (!dialog) {
    std::snprintf(text, sizeof text, "Out of memory for %s-file dialog.", kind);
    VruTrace("CGFEditorBase::%s() - %s", where, text);
    return;
  }
  if (!dialog->Create(GetWindow(), this, id)) {
    std::snprintf(text, sizeof text, "Failed to create %s-file dialog.", kind);
    VruTrace("CGFEditorBase::%s() - %s", where, text);
    delete dialog;
    return;
  }
  dialog->SetTitle(title);
  dialog->SetMessage(title);
  fill(dialog);
  BeginModal();
  const bool ran = dialog->GetOneFile();
  EndModal();
  if (!ran) {
    std::snprintf(text, sizeof text, "Failed to call %s::GetOneFile().", className);
    VruTrace("CGFEditorBase::%s() - %s", where, text);
  }
  delete dialog;
}

void CGFEditorBase::RunOpenDialog(int id, const char* title, const char* const* filters, int filterCount)
{
  RunFileDialog(new (std::nothrow) CVruOpenFileDialog(), id, title, "RunOpenDialog", "open", "CVruOpenFileDialog",
                [&](CVruFileDialog* dialog) {
                  for (int i = 0; i < filterCount; ++i) dialog->AddFilter(filters[2 * i], filters[2 * i + 1]);
                });
}

void CGFEditorBase::RunSaveDialog(int id, const char* title, const char* filter, const char* name)
{
  RunFileDialog(new (std::nothrow) CVruSaveFileDialog(), id, title, "RunSaveDialog", "save", "CVruSaveFileDialog",
                [&](CVruFileDialog* dialog) {
                  char product[32];
                  ProductName(product, sizeof product);
                  char description[128];
                  if (id == kSaveBank)
                    std::snprintf(description, sizeof description, "%s Bank (*.fxb)", product);
                  else
                    std::snprintf(description, sizeof description, "VST Program Files (*.fxp)");
                  dialog->AddFilter(description, filter);
                  dialog->SetFileName(name);
                });
}

void CGFEditorBase::OpenLoadBankDialog()
{
  char product[32], title[96], description[128];
  ProductName(product, sizeof product);
  std::snprintf(title, sizeof title, "Load a %s bank file.", product);
  std::snprintf(description, sizeof description, "%s Bank (*.fxb)", product);
  const char* const filters[] = {description, "*.*"};
  RunOpenDialog(kLoadBank, title, filters, 1);
}

void CGFEditorBase::OpenLoadProgramDialog()
{
  char product[32], title[96];
  ProductName(product, sizeof product);
  std::snprintf(title, sizeof title, "Load a %s program file.", product);
  const char* const filters[] = {"VST Program Files (*.fxp)", "*.fxp", "All Files (*.*)", "*.*"};
  RunOpenDialog(kLoadProgram, title, filters, 2);
}

void CGFEditorBase::OpenSaveBankDialog()
{
  char product[32], title[96], name[kNameSize];
  ProductName(product, sizeof product);
  std::snprintf(title, sizeof title, "Save a %s bank file.", product);
  name[0] = '\0';
  if (core_) core_->GetDefaultFileName(name, sizeof name, false);
  if (!name[0]) std::snprintf(name, sizeof name, "Untitled Bank");
  RunSaveDialog(kSaveBank, title, "*.fxb", name);
}

void CGFEditorBase::OpenSaveProgramDialog()
{
  char product[32], title[96], name[kNameSize];
  ProductName(product, sizeof product);
  std::snprintf(title, sizeof title, "Save a %s program file.", product);
  name[0] = '\0';
  if (core_) core_->GetDefaultFileName(name, sizeof name, true);
  RunSaveDialog(kSaveProgram, title, "*.fxp", name);
}

void CGFEditorBase::OpenImportSyxDialog()
{
  char product[32], title[96];
  ProductName(product, sizeof product);
  std::snprintf(title, sizeof title, "Import a %s SysEx(*.syx) file.", product);
  const char* filters[2 * kSyxChoiceCount];
  for (int i = 0; i < kSyxChoiceCount; ++i) {
    filters[2 * i] = kSyxChoiceTexts[i];
    filters[2 * i + 1] = "*.*";
  }
  RunOpenDialog(kImportSyx, title, filters, kSyxChoiceCount);
}

void CGFEditorBase::OnVruFileDialogOk(CVruFileDialog* dialog, int ok, int id)
{
  if (ok != 1 || !dialog) return;
  switch (id) {
    case kLoadBank: LoadFile(dialog, false); break;
    case kLoadProgram: LoadFile(dialog, true); break;
    case kSaveBank: SaveFile(dialog, false); break;
    case kSaveProgram: SaveFile(dialog, true); break;
    case kImportSyx: LoadSyx(dialog, dialog->GetFileTypeIndex()); break;
    default: break;
  }
}

bool CGFEditorBase::OnVruFileDialogBrowseFilterFSRef(CVruFileDialog* dialog, const char* path, bool isFolder,
                                                     int id)
{
  if (isFolder) return true;
  if (!path || !core_) return true;
  if (id == kSaveBank || id == kSaveProgram) return true;
  // Only regular files are read: a pipe or a device could block the dialog
  // for ever, and neither can hold a bank.
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  CVruFile file;
  if (!file.Open(path, CVruFile::kReadBinary)) {
    VruTrace("CGFEditorBase::OnVruFileDialogBrowseFilterFSRef() - %s", "Failed to open the file.");
    return true;
  }
  bool keep = true;
  if (id == kLoadBank || id == kLoadProgram) {
    keep = core_->LoadChunk(&file, id == kLoadProgram, true);
  } else if (id == kImportSyx) {
    const int choice = dialog ? dialog->GetFileTypeIndex() : -1;
    const int kind = choice >= 0 && choice < kSyxChoiceCount ? kSyxChoiceKinds[choice] : -1;
    keep = core_->ImportSyx(&file, kind, -1, -1, true);
  }
  file.Close();
  return keep;
}

namespace {

// The path chosen in the dialog, whole; null (traced) when there is none. A
// path the system cannot take fails where the file is opened.
const char* ChosenPath(CVruFileDialog* dialog, const char* operation)
{
  if (!dialog->GetFilePath().empty()) return dialog->GetFilePath().c_str();
  VruTrace("CGFEditorBase::%s() - %s", operation, "Failed to get path.");
  return nullptr;
}

// The file object writes beside the target, and only the whole file,
// committed, replaces it: a failed save leaves the file that was there.
bool SaveWhole(CGFCore* core, const char* path, bool isProgram)
{
  CVruFile file;
  if (!file.Open(path, CVruFile::kWriteBinary)) {
    VruTrace("CGFEditorBase::SaveFile() - %s", "Failed to open file.");
    return false;
  }
  return core->SaveChunk(&file, isProgram) && file.Commit();
}

}  // namespace

void CGFEditorBase::ReportFileFailure(const char* text)
{
  char product[64];
  ProductName(product, sizeof product);
  ShowMessageBox(text, product);
}

void CGFEditorBase::LoadFile(CVruFileDialog* dialog, bool isProgram)
{
  const char* operation = isProgram ? "LoadProg" : "LoadBank";
  const char* path = ChosenPath(dialog, operation);
  if (!path) return;
  CVruFile file;
  if (!file.Open(path, CVruFile::kReadBinary)) {
    VruTrace("CGFEditorBase::%s() - %s", operation, "Failed to open file.");
    return;
  }
  const bool ok = core_->LoadChunk(&file, isProgram, false);
  file.Close();
  // A rejected program file is said so, like a rejected bank.
  if (!ok) ReportFileFailure(isProgram ? "Failed to load a program file." : "Failed to load a bank file.");
}

void CGFEditorBase::SaveFile(CVruFileDialog* dialog, bool isProgram)
{
  const char* path = ChosenPath(dialog, isProgram ? "SaveProg" : "SaveBank");
  if (!path || !SaveWhole(core_, path, isProgram))
    ReportFileFailure(isProgram ? "Failed to save a program file." : "Failed to save a bank file.");
}

void CGFEditorBase::LoadSyx(CVruFileDialog* dialog, int choice)
{
  const char* path = ChosenPath(dialog, "LoadSyx");
  if (!path) return;
  CVruFile file;
  if (!file.Open(path, CVruFile::kReadBinary)) {
    VruTrace("CGFEditorBase::LoadSyx() - %s", "Failed to open file.");
    return;
  }
  const bool ok = ImportChoice(&file, choice);
  file.Close();
  if (!ok) ReportFileFailure("Failed to import system exclusive file.");
}

bool CGFEditorBase::ImportChoice(CVruFile* file, int choice)
{
  if (choice < 0 || choice >= kSyxChoiceCount || !core_ || !synth_) return false;
  const int kind = kSyxChoiceKinds[choice];
  bool ok = false;
  switch (choice) {
    case 0:
    case 1: {
      const int bank = RamOrFirst(GetBankIndex2ShowOnly());
      GFSelectPerformance(core_, bank, 0);
      ok = core_->ImportSyx(file, kind, bank, -1, false);
      if (ok) GFSelectPerformance(core_, bank, 0);
      break;
    }
    case 2: {
      int bank, program;
      {
        CGFCore::Guard guard(*core_);
        bank = RamOrFirst(core_->GetBank());
        program = core_->GetProgram();
      }
      ok = core_->ImportSyx(file, kind, bank, program, false);
      if (ok) GFSelectPerformance(core_, bank, program);
      break;
    }
    case 3:
    case 4:
    case 5: {
      int patchBank = 0, patch = 0;
      CurrentPatchRef(&patchBank, &patch);
      int bank = RamOrFirst(patchBank);
      if (choice == 5) {
        CGFCore::Guard guard(*core_);
        bank = RamOrFirst(synth_->getOscParameter(patchBank, patch, currentOsc_, 2, 0));
      }
      ok = core_->ImportSyx(file, kind, bank, choice == 4 ? patch : -1, false);
      break;
    }
    default:
      ok = core_->ImportSyx(file, kind, -1, -1, false);
      break;
  }
  if (ok) RequestRefreshAll(false);
  return ok;
}
