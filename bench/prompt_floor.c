/* The floor for tarvgen's start-up and echo in a terminal: a C program that
 * takes raw mode, draws the same first screen up to "File name? " in one
 * write, then echoes every byte typed (one byte each) until Enter, and puts
 * the mode back. It asks the terminal nothing. */
#include <termios.h>
#include <unistd.h>

static const char first_screen[] =
    "\033[0;37;40m\033[H\033[2J"
    "Tarvik_1 compiler version 0.72\r\n"
    "BASIC source generator: type a command word, or system to leave\r\n"
    "\r\n"
    "File name?\033[4 q\033[?25h";

int main(void) {
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 2;
  raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(0, TCSADRAIN, &raw) != 0) return 2;
  if (write(1, first_screen, sizeof first_screen - 1) < 0) return 1;
  for (;;) {
    char byte;
    if (read(0, &byte, 1) != 1 || byte == '\r') break;
    if (write(1, &byte, 1) != 1) break;
  }
  tcsetattr(0, TCSAFLUSH, &saved);
  return 0;
}
