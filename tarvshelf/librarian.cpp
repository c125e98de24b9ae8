#include "tarvshelf/librarian.h"

#include "tarvshelf/librarian_state.h"
#include "tarvshelf/record_library.h"
#include "tarvshelf/start_screen.h"

namespace tarvshelf {

void run_librarian() {
  librarian_state state;
  for (;;) {
    start_screen(state);
    record_library(state);
  }
}

}  // namespace tarvshelf
