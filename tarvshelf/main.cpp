#include "support/runtime/host_program.h"
#include "tarvshelf/librarian.h"

// The librarian takes no arguments: anything on the command line is ignored.
int main() { return tarvik::run_on_host("tarvshelf", tarvshelf::run_librarian); }
