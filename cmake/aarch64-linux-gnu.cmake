# Cross-compiling for 64-bit ARM Linux (Debian's arm64) with Debian's
# g++-aarch64-linux-gnu; the libraries (libtinfo, GoogleTest) are Debian's
# multiarch packages of that architecture (libncurses-dev:arm64). The tests
# run under qemu-user with the cross C library as its root.
set(TARVIK_TARGET_TRIPLET aarch64-linux-gnu)
set(TARVIK_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
