#pragma once
// A terminal emulator for tests (libvterm): bytes go in, and the cells, the
// cursor and the bells it shows can be read back; keys come out encoded as a
// terminal sends them. Rows and columns are counted from 1.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vterm.h>

namespace tarvik::testing {

// Palette indexes as a terminal shows the PC colours: ANSI orders red before
// blue, so PC 1 blue is 4, PC 4 red is 1, PC 12 light red is 9, PC 14 yellow 11.
namespace palette {
inline constexpr int black = 0;
inline constexpr int red = 1;
inline constexpr int blue = 4;
inline constexpr int light_red = 9;
inline constexpr int light_green = 10;
inline constexpr int yellow = 11;
inline constexpr int light_magenta = 13;

// The PC's sixteen colours as 24-bit values (the VGA palette), PC order, as
// a terminal given them shows them; and a PC colour's ANSI palette index.
inline constexpr int vga_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int ansi_index(int pc_colour) {
  constexpr int ansi[8] = {black, blue, 2, 6, red, 5, 3, 7};
  return ansi[pc_colour & 7] + (pc_colour & 8);
}
}  // namespace palette

class emulator {
 public:
  explicit emulator(int rows = 25, int columns = 80);
  ~emulator();
  emulator(const emulator&) = delete;
  emulator& operator=(const emulator&) = delete;

  void feed(std::string_view bytes);
  // What the emulator answered to the bytes fed (replies to queries), to go
  // back to the program as a terminal would send them.
  std::string take_replies() { return std::exchange(replies_, {}); }
  void resize(int rows, int columns);

  // The bytes a terminal sends for a key or a character with modifiers.
  std::string encode_key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  std::string encode_character(char32_t character, VTermModifier modifiers = VTERM_MOD_NONE);

  // The cell's text as UTF-8; an erased cell reads as a blank.
  std::string text(int row, int column) const;
  // A whole row, erased cells as blanks, trailing blanks kept.
  std::string row_text(int row) const;
  // The palette index of the colours (0-15), or -1 for the terminal's default.
  int foreground(int row, int column) const;
  int background(int row, int column) const;
  bool blink(int row, int column) const;
  // The colours as 0xRRGGBB where they were given as 24-bit colour, else -1.
  int foreground_rgb(int row, int column) const;
  int background_rgb(int row, int column) const;
  // Erased and not written since: a terminal without background colour
  // erase shows such a cell in its own colours, not the program's.
  bool erased(int row, int column) const;

  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool cursor_blinks() const { return cursor_blink_; }
  int bells() const { return bells_; }
  bool used_alternate_screen() const { return used_alternate_screen_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  VTermScreenCell cell_at(int row, int column) const;
  static int on_settermprop(VTermProp prop, VTermValue* value, void* self);
  static int on_bell(void* self);
  static void on_output(const char* bytes, std::size_t length, void* self);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int rows_;
  int columns_;
  std::string encoded_;
  std::string replies_;
  bool cursor_visible_ = true;
  bool cursor_blink_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
  bool used_alternate_screen_ = false;
};

// The UTF-8 of one code point.
std::string utf8_of(char32_t code_point);

}  // namespace tarvik::testing
