#pragma once
// What the tests ask of the open file table that no program asks.

namespace tarvik::testing {

// How many files the installed run has open; none when no run is
// installed, as the table ends with its run.
int open_file_count();

}  // namespace tarvik::testing
