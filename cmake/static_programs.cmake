# The two programs linked wholly statically as well (the C and C++
# run-times and libtinfo inside), in bin/static/ of the build: the Linux
# tarball's programs (scripts/linux-tarball.sh), which run on any Linux of
# their architecture. Nothing in them asks the name service (no user or
# host look-up), so a static glibc serves.
option(TARVIK_STATIC_PROGRAMS "Also link the programs statically into bin/static/" OFF)
if(NOT TARVIK_STATIC_PROGRAMS)
  return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR EMSCRIPTEN OR TARVIK_SANITIZE)
  message(FATAL_ERROR "TARVIK_STATIC_PROGRAMS is for Linux builds without sanitizers")
endif()

find_library(TARVIK_TINFO_STATIC NAMES libtinfo.a)
if(NOT TARVIK_TINFO_STATIC)
  message(FATAL_ERROR "libtinfo.a not found (Debian: libncurses-dev)")
endif()
# The shared libtinfo gives way to libtinfo.a in a program whose property
# TARVIK_STATIC is on; every other target links as before.
get_target_property(tarvik_tinfo_shared tarvik_tinfo INTERFACE_LINK_LIBRARIES)
set_target_properties(tarvik_tinfo PROPERTIES INTERFACE_LINK_LIBRARIES
  "$<IF:$<BOOL:$<TARGET_PROPERTY:TARVIK_STATIC>>,${TARVIK_TINFO_STATIC},${tarvik_tinfo_shared}>")

foreach(program tarvgen tarvshelf)
  add_executable(${program}_static ${PROJECT_SOURCE_DIR}/${program}/main.cpp)
  target_link_libraries(${program}_static PRIVATE ${program}_program tarvik_warnings)
  target_link_options(${program}_static PRIVATE -static)
  set_target_properties(${program}_static PROPERTIES
    TARVIK_STATIC ON OUTPUT_NAME ${program} RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin/static)
endforeach()
