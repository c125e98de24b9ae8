#pragma once
// A file of the cross build that the tests run against, by its path inside
// that build ("emulated/tarvgen"): the build is the folder that the
// environment's TARVIK_EMULATED_BUILD names. Without it the tests stop at
// once rather than run the host's programs unnoticed.
const char* tarvik_emulated_path(const char* inside_build);
