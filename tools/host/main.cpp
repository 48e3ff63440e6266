// nimbra-host: an offline VST 2.x host for the command line.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/host/commands.h"

namespace {

// Each command with its synopsis (what the overall usage lists) and the
// options it takes (what "nimbra-host COMMAND --help" adds).
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* synopsis;
  const char* options;
};

const Command kCommands[] = {
    {"info", RunInfoCommand,
     "  nimbra-host info LIB [--entry NAME]\n",
     "Loads the plug-in and prints what it reports: its names, unique ID,\n"
     "version, inputs and outputs, flags, category, the delay it reports (at\n"
     "44100 Hz), its programs and its parameters.\n"
     "  --entry NAME   the library's entry symbol (else VSTPluginMain or main)\n"},
    {"render", RunRenderCommand,
     "  nimbra-host render LIB --out FILE.wav [--midi FILE.mid] [--in FILE.wav]\n"
     "              [--rate HZ] [--block N] [--program N] [--seconds S]\n"
     "              [--tail MAX] [--format float|pcm24] [--entry NAME]\n"
     "              [--load-chunk FILE] [--save-chunk FILE] [--program-chunk]\n",
     "Plays a MIDI song and/or an input file through the plug-in offline and\n"
     "writes its output as a WAV file.\n"
     "  --out FILE.wav        the output file\n"
     "  --midi FILE.mid       a Standard MIDI File to play\n"
     "  --in FILE.wav         audio fed to the plug-in's inputs\n"
     "  --rate HZ             the sample rate (default 44100, or the input's)\n"
     "  --block N             frames per processing block (default 512)\n"
     "  --program N           the program chosen before the render\n"
     "  --seconds S           the length of the render (default: the song or the\n"
     "                        input, and 2 s more)\n"
     "  --tail MAX            go on past the song or input until the output has\n"
     "                        stayed below -90 dBFS for 0.5 s, at most MAX seconds\n"
     "  --format float|pcm24  the output's sample format (default float)\n"
     "  --entry NAME          the library's entry symbol\n"
     "  --load-chunk FILE     a chunk given to the plug-in before the render\n"
     "  --save-chunk FILE     the plug-in's chunk saved after the render\n"
     "  --program-chunk       the chunks are of the current program, not the bank\n"},
    {"chunk", RunChunkCommand,
     "  nimbra-host chunk LIB --save FILE [--program N] [--program-chunk] [--entry NAME]\n",
     "Saves the plug-in's chunk (its bank, or with --program-chunk its current\n"
     "program) as a file.\n"
     "  --save FILE       the file written\n"
     "  --program N       the program chosen first\n"
     "  --program-chunk   the program's chunk instead of the bank's\n"
     "  --entry NAME      the library's entry symbol\n"},
    {"editor", RunEditorCommand,
     "  nimbra-host editor LIB --screenshot FILE.png [--clicks SCRIPT] [--entry NAME]\n"
     "  nimbra-host editor LIB --x11 [--entry NAME]\n",
     "Opens the plug-in's editor: headless, to save what it shows as a PNG\n"
     "file, or in an X window for a person to use.\n"
     "  --screenshot FILE.png   the picture written once the script has run\n"
     "  --clicks SCRIPT         input played into the editor first, a command a\n"
     "                          line: click|dblclick|press|release X Y [left|right|\n"
     "                          middle], move X Y, drag X1 Y1 X2 Y2, key NAME,\n"
     "                          text TEXT, program N, wait MS, menu ID|dismiss|\n"
     "                          text TEXT, file ok PATH|cancel\n"
     "  --x11                   a real window; the command ends when it is closed\n"
     "  --entry NAME            the library's entry symbol\n"},
};

bool AsksForHelp(const char* arg)
{
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "help") == 0;
}

void Usage(FILE* out)
{
  std::fputs("usage:\n", out);
  for (const Command& c : kCommands) std::fputs(c.synopsis, out);
  std::fputs("\"nimbra-host COMMAND --help\" describes a command's options.\n", out);
}

int Dispatch(int argc, char** argv)
{
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const char* cmd = argv[1];
  if (AsksForHelp(cmd)) {
    Usage(stdout);
    return 0;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(cmd, c.name) != 0) continue;
    // "--help" or "-h" anywhere among a command's arguments asks for its
    // usage instead of running it.
    for (int i = 2; i < argc; ++i)
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
        std::printf("usage:\n%s\n%s", c.synopsis, c.options);
        return 0;
      }
    return c.run(argc - 1, argv + 1);
  }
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
