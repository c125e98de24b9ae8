# What `cmake --install` puts beside the two programs, and the Debian
# package that `cpack` (or `make package`) builds from the same rules.
include(GNUInstallDirs)

set(tarvik_man_pages
  ${PROJECT_SOURCE_DIR}/docs/man/tarvgen.1
  ${PROJECT_SOURCE_DIR}/docs/man/tarvshelf.1)

# Debian wants manual pages gzipped, without a name or time stamp in the
# header so that two builds give the same bytes. Without gzip they go in
# plain, which man reads as well.
find_program(TARVIK_GZIP gzip)
set(tarvik_installed_man_pages)
if(TARVIK_GZIP)
  foreach(page ${tarvik_man_pages})
    get_filename_component(page_name ${page} NAME)
    set(copy ${PROJECT_BINARY_DIR}/man/${page_name})
    set(packed ${copy}.gz)
    add_custom_command(
      OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
      COMMAND ${TARVIK_GZIP} -9 -n -f ${copy}
      DEPENDS ${page}
      COMMENT "Compressing ${page_name}"
      VERBATIM)
    list(APPEND tarvik_installed_man_pages ${packed})
  endforeach()
  set(TARVIK_MAN_SUFFIX ".gz")
else()
  set(tarvik_installed_man_pages ${tarvik_man_pages})
  set(TARVIK_MAN_SUFFIX "")
endif()
add_custom_target(man_pages ALL DEPENDS ${tarvik_installed_man_pages})

install(FILES ${tarvik_installed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/tvk.txt
  ${PROJECT_SOURCE_DIR}/examples/HELLO.TVK
  ${PROJECT_SOURCE_DIR}/examples/walkthrough.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvik kit developers <tarvik@localhost>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvik kit developers <tarvik@localhost>")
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
