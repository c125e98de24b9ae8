#pragma once
// The real program's start: pick the devices that fit where standard input
// and output go, run the program, and hand back its exit status.
#include <string_view>

namespace tarvik {

// Drive C: is the folder the program was started in.
int run_on_host(std::string_view module_name, void (*body)());

}  // namespace tarvik
