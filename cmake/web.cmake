# The web build (emcmake cmake ...): the same programs as WebAssembly on the
# POSIX host and the terminal code, for the page in web/. The key waits sleep
# through ASYNCIFY, so the page needs no special headers; the program ends
# through its main, which the page calls as an async ccall for the status.
set(TARVIK_TESTS OFF CACHE BOOL "" FORCE)
set(TARVIK_BENCHMARKS OFF CACHE BOOL "" FORCE)

# What the toolchain's old libc++ lacks, for this build only (the fuzz build
# shares the folder's stand-in for <source_location>).
add_compile_options(-isystem ${PROJECT_SOURCE_DIR}/cmake/toolchain_shims)
# The ends of a program unwind with a thrown object.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(tarvik_web_library ${PROJECT_SOURCE_DIR}/support/platform/web/host_library.js)
function(tarvik_web_program name)
  set_target_properties(${name} PROPERTIES SUFFIX ".js" LINK_DEPENDS ${tarvik_web_library})
  target_link_options(${name} PRIVATE
    -Os
    --js-library ${tarvik_web_library}
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=['__syscall_poll','__syscall_openat','tarvik_web_flock','wasi_snapshot_preview1.fd_read','wasi_snapshot_preview1.fd_close']"
    -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=web
    -sINVOKE_RUN=0
    "-sEXPORTED_FUNCTIONS=['_main']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
    -sSUPPORT_LONGJMP=0)
endfunction()

# The page's pc_screen.js (scripts/web-build.sh): the screen's size and
# colours as the programs have them, printed by a program run under node.
add_executable(page_constants ${PROJECT_SOURCE_DIR}/web/page_constants.cpp)
target_include_directories(page_constants PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(page_constants PRIVATE tarvik_warnings)
target_link_options(page_constants PRIVATE -sENVIRONMENT=node -sSINGLE_FILE)
