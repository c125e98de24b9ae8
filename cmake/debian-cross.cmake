# What the Debian cross toolchain files share (TARVIK_TARGET_TRIPLET and
# TARVIK_QEMU set first): the cross compiler, the libraries of Debian's
# multiarch folders for that architecture, and the emulator that ctest runs
# the tests under.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TARVIK_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TARVIK_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TARVIK_TARGET_TRIPLET})

# The cross C library lives in /usr/<triplet>; everything else of that
# architecture in /usr/lib/<triplet> and /usr/include.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVIK_TARGET_TRIPLET} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads that architecture's .pc files only: no host library is
# ever found for the target.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TARVIK_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs run on Debian's own run-time of that architecture, installed
# beside the host's (libc6:arm64, libstdc++6:arm64, ...): qemu looks every
# path up on the host ("-L /"). Not the cross C library in /usr/<triplet>,
# which is a build of its own: its loader with the multiarch libc.so.6 that
# the loader's cache finds breaks the first thread.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVIK_QEMU} -L /)
