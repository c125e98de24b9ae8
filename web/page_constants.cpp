// What the page takes from the programs' own tables rather than writing them
// again: the screen's size, the PC's colours in the order of the terminal's
// ANSI palette (which the renderer sends). Run
// at build time (scripts/web-build.sh), its output is the page's
// pc_screen.js.
#include <cstdint>
#include <cstdio>

#include "support/platform/pc_screen.h"
#include "support/platform/text_screen.h"

int main() {
  using namespace tarvik;
  std::printf("// Made by the build from the programs' own tables (web/page_constants.cpp).\n");
  std::printf("export const SCREEN_COLUMNS = %d;\n", screen_columns);
  std::printf("export const SCREEN_ROWS = %d;\n", screen_rows);
  // ANSI_PALETTE[i] is the colour of ANSI palette index i.
  std::uint32_t ansi_palette[16] = {};
  for (int pc = 0; pc < 16; ++pc) ansi_palette[ansi_index_of_pc_colour(pc)] = vga_palette[pc];
  std::printf("export const ANSI_PALETTE = [");
  for (int i = 0; i < 16; ++i) {
    std::printf("%s'#%06x'", i == 0 ? "" : ", ", static_cast<unsigned>(ansi_palette[i]));
  }
  std::printf("];\n");
  return 0;
}
