// nimbra_artgen: draws a product's bitmaps from its description table.
//   nimbra_artgen --table FILE --out DIR [--png DIR]
// writes DIR/<id>.dib for every line of the table (32-bit DIBs, the
// framework's bitmap resources) and, with --png, a PNG of each to look at.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artgen/ArtTable.h"
#include "tools/artgen/ArtWidgets.h"

int main(int argc, char** argv)
{
  std::string table, out, png;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--table" && i + 1 < argc) table = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--png" && i + 1 < argc) png = argv[++i];
    else {
      std::fprintf(stderr, "usage: nimbra_artgen --table FILE --out DIR [--png DIR]\n");
      return 2;
    }
  }
  if (table.empty() || out.empty()) {
    std::fprintf(stderr, "usage: nimbra_artgen --table FILE --out DIR [--png DIR]\n");
    return 2;
  }
  std::vector<ArtEntry> entries;
  std::string error;
  if (!ArtReadTable(table, &entries, &error)) {
    std::fprintf(stderr, "nimbra_artgen: %s\n", error.c_str());
    return 1;
  }
  ArtKinds kinds;
  ArtRegisterCommonKinds(&kinds);
  ArtRegisterGlideformerKinds(&kinds);
  ArtRegisterQuorumrackKinds(&kinds);
  for (const ArtEntry& e : entries) {
    auto it = kinds.find(e.kind);
    if (it == kinds.end()) {
      std::fprintf(stderr, "nimbra_artgen: %s:%d: unknown kind '%s'\n", table.c_str(), e.line, e.kind.c_str());
      return 1;
    }
    ArtCanvas canvas(e.width, e.height);
    if (!it->second(e, canvas, &error)) {
      std::fprintf(stderr, "nimbra_artgen: %s:%d: %s\n", table.c_str(), e.line, error.c_str());
      return 1;
    }
    const std::string dib = out + "/" + std::to_string(e.id) + ".dib";
    if (!canvas.WriteDib(dib, e.IntOption("bpp", 32))) {
      std::fprintf(stderr, "nimbra_artgen: cannot write %s\n", dib.c_str());
      return 1;
    }
    if (!png.empty()) canvas.WritePng(png + "/" + std::to_string(e.id) + ".png");
  }
  return 0;
}
