#pragma once
// The actions of the keyword table. Each asks its own questions, appends its
// own lines to the output file, and returns to the head of the loop.
#include "tarvgen/keyword_table.h"
#include "tarvgen/program_state.h"

namespace tarvgen {

void run_command(const program_state& state, const keyword_entry& entry);
void answer_syntax_error();

}  // namespace tarvgen
