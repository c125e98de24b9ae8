# The hardening flags that Debian builds its packages with: checked buffer
# functions where the compiler can tell the size, and the relocations made
# read-only once the program is loaded (full RELRO, bind now). Optimized
# Linux builds only: the checks need optimization, and the sanitizer builds
# and fuzz builds check more themselves.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT TARVIK_SANITIZE AND NOT TARVIK_FUZZ)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro,-z,now)
endif()
