# libvterm (Debian: libvterm-dev), the terminal emulator that renders what
# the programs send in the terminal tests, the screenshot tool and the
# renderer's fuzz target. Looked up once, here: where it is found, the target
# tarvik_vterm stands for it; where not, there is no such target and each
# user says what it leaves out.
include_guard(GLOBAL)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET GLOBAL vterm)
endif()
if(TARGET PkgConfig::VTERM)
  add_library(tarvik_vterm INTERFACE)
  target_link_libraries(tarvik_vterm INTERFACE PkgConfig::VTERM)
else()
  find_library(VTERM_LIBRARY vterm)
  find_path(VTERM_INCLUDE_DIR vterm.h)
  if(VTERM_LIBRARY AND VTERM_INCLUDE_DIR)
    add_library(tarvik_vterm INTERFACE)
    target_link_libraries(tarvik_vterm INTERFACE ${VTERM_LIBRARY})
    target_include_directories(tarvik_vterm INTERFACE ${VTERM_INCLUDE_DIR})
  endif()
endif()
