// nimbra-host: an offline VST 2.x host for the command line.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/host/commands.h"

namespace {

void Usage(FILE* out)
{
  std::fputs(
      "usage:\n"
      "  nimbra-host info LIB [--entry NAME]\n"
      "  nimbra-host render LIB --out FILE.wav [--midi FILE.mid] [--in FILE.wav]\n"
      "              [--rate HZ] [--block N] [--program N] [--seconds S]\n"
      "              [--tail MAX] [--format float|pcm24] [--entry NAME]\n"
      "              [--load-chunk FILE] [--save-chunk FILE] [--program-chunk]\n"
      "  nimbra-host chunk LIB --save FILE [--program N] [--program-chunk] [--entry NAME]\n"
      "  nimbra-host editor ...\n",
      out);
}

int Dispatch(int argc, char** argv)
{
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const char* cmd = argv[1];
  if (std::strcmp(cmd, "--help") == 0 || std::strcmp(cmd, "-h") == 0 || std::strcmp(cmd, "help") == 0) {
    Usage(stdout);
    return 0;
  }
  if (std::strcmp(cmd, "info") == 0) return RunInfoCommand(argc - 1, argv + 1);
  if (std::strcmp(cmd, "render") == 0) return RunRenderCommand(argc - 1, argv + 1);
  if (std::strcmp(cmd, "chunk") == 0) return RunChunkCommand(argc - 1, argv + 1);
  if (std::strcmp(cmd, "editor") == 0) return RunEditorCommand(argc - 1, argv + 1);
  std::fprintf(stderr, "nimbra-host: unknown command '%s'\n", cmd);
  Usage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  // No failure ends the host without a word, whatever a library throws.
  try {
    return Dispatch(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nimbra-host: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "nimbra-host: unexpected failure\n");
  }
  return 1;
}
