#include "support/runtime/host_program.h"
#include "tarvgen/start_up.h"

// The generator takes no arguments: anything on the command line is ignored.
int main() { return tarvik::run_on_host("tarvgen", tarvgen::start_up); }
