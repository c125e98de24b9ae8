#pragma once
// The names Windows itself keeps for its devices, in any folder and with any
// extension: such a name is never opened as a file.
#include <string_view>

namespace tarvik {

// `path` is a drive path ("C:\DIR\NUL.TXT"); true when any component is one.
bool names_reserved_device(std::string_view path);

}  // namespace tarvik
