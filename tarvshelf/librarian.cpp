#include "tarvshelf/librarian.h"

#include "tarvshelf/record_library.h"
#include "tarvshelf/start_screen.h"

namespace tarvshelf {

void run_librarian() {
  for (;;) {
    start_screen();
    record_library();
  }
}

}  // namespace tarvshelf
