# Cross-compiling for 32-bit ARM Linux with hardware floating point
# (Debian's armhf) with Debian's g++-arm-linux-gnueabihf, as
# aarch64-linux-gnu.cmake does for arm64.
set(TARVIK_TARGET_TRIPLET arm-linux-gnueabihf)
set(TARVIK_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_SYSTEM_PROCESSOR arm)
# A 64-bit time_t and file offsets, as Debian's own armhf packages are moving
# to: identification numbers and file times stay right after 2038, and files
# past 2 GiB can be read. No library interface that the programs use passes
# either type.
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
