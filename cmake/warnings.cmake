# The project's own code compiles without a warning. Every target of the
# project links tarvik_warnings (PRIVATE), so code that is not ours (the
# GoogleTest sources of the Windows build) keeps its own flags. A warning
# fails the build only with TARVIK_WERROR, which `make test` turns on: a
# newer compiler than the one the code was checked with may warn anew, and
# must not break the build of a package.
option(TARVIK_WERROR "Fail the build on a compiler warning" OFF)
add_library(tarvik_warnings INTERFACE)
target_compile_options(tarvik_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TARVIK_WERROR)
  target_compile_options(tarvik_warnings INTERFACE -Werror)
endif()
