/*
 * Wraps a libvterm terminal so that tests can feed it a program's output and read back what a user
 * would see. Fed bytes change libvterm's cells, which the readers query afresh on each call, while
 * cursor properties and bells arrive through static callbacks that find their object in the user
 * pointer. Replies to queries and encoded keys leave libvterm by the same output callback and
 * share one buffer, which feed and the encoders each empty before returning.
 */
#include "end_to_end/emulator.h"

#include <stdexcept>

#include "support/platform/cp437.h"

namespace tarvik::testing {

std::string utf8_of(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

emulator::emulator(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &emulator::on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &emulator::on_settermprop;
  callbacks_.bell = &emulator::on_bell;
  // libvterm keeps the pointer, not a copy, so the table is a member and lives as long as the
  // terminal. The reset below comes last, so that the properties it sets already reach
  // on_settermprop.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without an alternate buffer libvterm refuses the switch, and on_settermprop would not hear of
  // it.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

emulator::~emulator() { vterm_free(vt_); }

void emulator::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
  // Whatever was output during the write is an answer to the program; moving it out keeps it apart
  // from the next key's bytes.
  replies_ += std::exchange(encoded_, {});
}

void emulator::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

std::string emulator::encode_key(VTermKey key, VTermModifier modifiers) {
  encoded_.clear();
  vterm_keyboard_key(vt_, key, modifiers);
  return std::exchange(encoded_, {});
}

std::string emulator::encode_character(char32_t character, VTermModifier modifiers) {
  encoded_.clear();
  vterm_keyboard_unichar(vt_, character, modifiers);
  return std::exchange(encoded_, {});
}

VTermScreenCell emulator::cell_at(int row, int column) const {
  VTermScreenCell cell{};
  // Callers count from 1, libvterm from 0: row 1, column 1 is {0, 0}. Outside the screen the cell
  // stays zeroed and reads as a blank.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

std::string emulator::text(int row, int column) const {
  const VTermScreenCell cell = cell_at(row, column);
  if (cell.chars[0] == 0) return " ";
  std::string out;
  // A cell may hold a base character and combining ones; a zero ends the list unless it is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    out += utf8_of(cell.chars[i]);
  }
  return out;
}

std::string emulator::row_text(int row) const {
  std::string out;
  for (int column = 1; column <= columns_; ++column) out += text(row, column);
  return out;
}

namespace {
int index_of(const VTermColor& colour, bool foreground) {
  // The default flag is tested first, since a default colour also carries an ordinary colour type.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}


// 0xRRGGBB of a colour given as RGB (24-bit colour), or -1.
int rgb_of(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_RGB(&colour)) return -1;
  // Red 0x12, green 0x34 and blue 0x56 give 0x123456.
  return (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}
}  // namespace

int emulator::foreground_rgb(int row, int column) const { return rgb_of(cell_at(row, column).fg); }
int emulator::background_rgb(int row, int column) const { return rgb_of(cell_at(row, column).bg); }
// A written blank holds a space, not 0, so this tells apart two cells that text() shows alike.
bool emulator::erased(int row, int column) const { return cell_at(row, column).chars[0] == 0; }

int emulator::foreground(int row, int column) const {
  return index_of(cell_at(row, column).fg, true);
}
int emulator::background(int row, int column) const {
  return index_of(cell_at(row, column).bg, false);
}
bool emulator::blink(int row, int column) const { return cell_at(row, column).attrs.blink; }

int emulator::cursor_row() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.row + 1;
}

int emulator::cursor_column() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return position.col + 1;
}

int emulator::on_settermprop(VTermProp prop, VTermValue* value, void* self) {
  auto* me = static_cast<emulator*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      me->cursor_visible_ = value->boolean;
      break;
    case VTERM_PROP_CURSORBLINK:
      me->cursor_blink_ = value->boolean;
      break;
    case VTERM_PROP_CURSORSHAPE:
      me->cursor_shape_ = value->number;
      break;
    case VTERM_PROP_ALTSCREEN:
      // Set once and not cleared on leaving, so a test can ask after the program has ended.
      if (value->boolean) me->used_alternate_screen_ = true;
      break;
    default:
      break;
  }
  // 1 accepts the change; on 0 libvterm would drop it.
  return 1;
}

int emulator::on_bell(void* self) {
  ++static_cast<emulator*>(self)->bells_;
  return 1;
}

void emulator::on_output(const char* bytes, std::size_t length, void* self) {
  static_cast<emulator*>(self)->encoded_.append(bytes, length);
}

}  // namespace tarvik::testing
