#pragma once
// The offline host's editor command as the tests of a plug-in's editor run
// it: the host as a program of its own, a script of clicks and keys, and the
// screenshot it writes read back.
#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

// Runs a program (args[0] is its path) with the test's environment and
// waits for it: its exit status, or -1 when it did not start or did not exit.
int RunProgram(std::vector<std::string> args);

// What the editor showed when the script had run.
struct EditorShot {
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows of width
  int width = 0, height = 0;
  std::string error;  // empty when the host ran and its picture was read
};

// `host editor plugin --screenshot <png> --clicks <script>`, with the
// script's lines in a scratch file; both files are gone afterwards.
EditorShot RunEditorScript(const std::string& host, const std::string& plugin, const std::string& script);

}  // namespace hosttest
