# What `cmake --install` puts beside the two programs, and the Debian
# package that `cpack` (or `make package`) builds from the same rules.
include(GNUInstallDirs)

set(tarvik_man_pages
  ${PROJECT_SOURCE_DIR}/docs/man/tarvgen.1
  ${PROJECT_SOURCE_DIR}/docs/man/tarvshelf.1)

# Debian wants manual pages and the changelog gzipped, without a name or
# time stamp in the header so that two builds give the same bytes. Without
# gzip they go in plain, which man reads as well.
find_program(TARVIK_GZIP gzip)
# Sets <out_var> to the file to install for <source>, copied to
# <build_name> in the build folder and gzipped where gzip is found.
function(tarvik_packed_file out_var source build_name)
  if(NOT TARVIK_GZIP)
    set(${out_var} ${source} PARENT_SCOPE)
    return()
  endif()
  set(copy ${PROJECT_BINARY_DIR}/${build_name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${TARVIK_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${build_name}"
    VERBATIM)
  set(${out_var} ${copy}.gz PARENT_SCOPE)
endfunction()

set(tarvik_installed_man_pages)
foreach(page ${tarvik_man_pages})
  get_filename_component(page_name ${page} NAME)
  tarvik_packed_file(packed ${page} man/${page_name})
  list(APPEND tarvik_installed_man_pages ${packed})
endforeach()
# A native package's changelog is changelog.gz (no ".Debian").
tarvik_packed_file(tarvik_installed_changelog
  ${PROJECT_SOURCE_DIR}/packaging/debian/changelog doc/changelog)
add_custom_target(man_pages ALL DEPENDS ${tarvik_installed_man_pages} ${tarvik_installed_changelog})

# One maintainer for the package's control file, its copyright and changelog.
set(TARVIK_MAINTAINER "Tarvik kit developers <tarvik@example.org>")

# The copyright file in Debian's machine-readable form, its licence text
# taken from LICENSE (the terms without the title and copyright line), so
# the two never differ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tarvik_licence)
string(FIND "${tarvik_licence}" "Permission is hereby granted" tarvik_terms_start)
if(tarvik_terms_start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT licence's terms")
endif()
string(SUBSTRING "${tarvik_licence}" ${tarvik_terms_start} -1 tarvik_terms)
string(STRIP "${tarvik_terms}" tarvik_terms)
# Continuation lines start with a blank; an empty line is a lone point.
string(REPLACE "\n\n" "\n.\n" tarvik_terms "${tarvik_terms}")
string(REPLACE "\n" "\n " TARVIK_LICENCE_TERMS " ${tarvik_terms}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
  ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)

install(FILES ${tarvik_installed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/tvk.txt
  ${PROJECT_SOURCE_DIR}/examples/HELLO.TVK
  ${PROJECT_SOURCE_DIR}/examples/walkthrough.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures where its links point, relative to it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.svg" PATTERN "*.png")
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${tarvik_installed_changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARVIK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-console tools that write BASIC source through a dialogue")
# Lines of at most 80 characters: each line break becomes a continuation
# line of the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Two small programs for an 80 x 25 colour text console: tarvgen writes a"
  "BASIC source file from command words and the answers to its questions,"
  "and tarvshelf records the ten-line libraries that the include command of"
  "tarvgen copies into its output. Both also run from scripts, with lines on"
  "standard input and plain text on standard output.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# A cross build (cmake/aarch64-linux-gnu.cmake, ...) packages for the
# architecture it builds for, not the one cpack runs on.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -q DEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE tarvik_arch_status)
  if(NOT tarvik_arch_status EQUAL 0 OR NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "dpkg-architecture (Debian: dpkg-dev) does not know ${CMAKE_LIBRARY_ARCHITECTURE}")
  endif()
endif()

find_program(TARVIK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TARVIK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libtinfo6")
endif()

# `make package_source`: the sources without build folders or the history.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/")

include(CPack)
