// Stands in for the editor command in builds without editor support.
#include <cstdio>

#include "tools/host/commands.h"

int RunEditorCommand(int, char**)
{
  std::fprintf(stderr, "nimbra-host: editor support is not built\n");
  return 2;
}
