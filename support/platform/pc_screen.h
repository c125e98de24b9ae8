#pragma once
// How the PC's text screen looks, for every device that draws it: its
// sixteen colours (which the web page takes from the build, with the size,
// through web/page_constants.cpp) and how fast its blinking cells turn. Its
// size is text_screen.h's (screen_columns, screen_rows).
#include <array>
#include <chrono>
#include <cstdint>

namespace tarvik {

// The VGA palette in PC colour order (blue is 1, red 4), as 0xRRGGBB: brown
// is AA5500, not the olive of a dim yellow.
inline constexpr std::array<std::uint32_t, 16> vga_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A PC colour (0 to 15) as the terminal's ANSI palette index: ANSI orders red
// before blue, so PC 1 blue is 4 and PC 12 light red is 9.
constexpr int ansi_index_of_pc_colour(int pc_colour) {
  constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansi[pc_colour & 7] + (pc_colour & 8);
}

// Blinking cells are shown and hidden in turns of this length.
inline constexpr std::chrono::milliseconds blink_half_period{450};

}  // namespace tarvik
