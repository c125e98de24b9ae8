#pragma once
// The names Windows itself keeps for its devices, in any folder and with any
// extension: such a name is never opened as a file.
#include <string_view>

namespace tarvik {

// `component` is one CP437 component of a path ("NUL.TXT"): CON, PRN, AUX,
// NUL, COM1 to COM9, COM with a superscript one, two or three, the same for
// LPT, CONIN$ and CONOUT$, whatever follows the first dot.
bool is_reserved_name(std::string_view component);

// `path` is a drive path ("C:\DIR\NUL.TXT"); true when its last component is
// one: that component is the file Windows would open.
bool ends_in_reserved_name(std::string_view path);

}  // namespace tarvik
