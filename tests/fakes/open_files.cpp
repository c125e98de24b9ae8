#include "fakes/open_files.h"

#include "support/files/file_channel.h"

namespace tarvik::testing {

int open_file_count() {
  // The table in use, put back at once: install_file_table is the one way
  // to reach it that does not raise where no run is installed.
  open_file_table* table = install_file_table(nullptr);
  install_file_table(table);
  return table != nullptr ? static_cast<int>(table->channels.size()) : 0;
}

}  // namespace tarvik::testing
