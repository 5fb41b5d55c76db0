# The Linux programs for every distribution since RHEL 7: Zig's C and C++ driver (clang) links against glibc
# 2.17's symbol lists and its own libc++, libc++abi and unwinder, statically. SETUP_ZIG names the zig program
# (./dev installs it). The third-party headers and libX11 come from a folder of the build's own, the sysroot
# beside SETUP_DEPS_PREFIX that ./dev copies from the installed Debian packages, and libjpeg and GoogleTest
# from SETUP_DEPS_PREFIX, so that nothing is found in /usr/include, whose C library headers are newer.
# The programs are for this very kind of system, so the build runs them (the tests, the benchmarks): no cross
# build. toolchain-linux-portable-aarch64.cmake builds them for 64-bit ARM with this file.

if(NOT SETUP_ZIG)
    set(SETUP_ZIG "$ENV{SETUP_ZIG}" CACHE FILEPATH "The zig program of the portable build")
endif()
if(NOT SETUP_ZIG OR NOT EXISTS "${SETUP_ZIG}")
    message(FATAL_ERROR "The portable build needs SETUP_ZIG, the zig program that ./dev installs")
endif()
# The sysroot lies beside the prefix: <build>/_deps/sysroot.
get_filename_component(SETUP_PORTABLE_SYSROOT "${SETUP_DEPS_PREFIX}/../sysroot" ABSOLUTE)
set(SETUP_PORTABLE ON)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SETUP_ZIG SETUP_DEPS_PREFIX)

if(NOT SETUP_PORTABLE_TARGET)
    set(SETUP_PORTABLE_TARGET x86_64-linux-gnu.2.17)
endif()
set(CMAKE_C_COMPILER ${SETUP_ZIG} cc -target ${SETUP_PORTABLE_TARGET})
set(CMAKE_CXX_COMPILER ${SETUP_ZIG} c++ -target ${SETUP_PORTABLE_TARGET})

set(CMAKE_FIND_ROOT_PATH ${SETUP_PORTABLE_SYSROOT} ${SETUP_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the system's files, and its paths are taken into the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${SETUP_PORTABLE_SYSROOT})
# The sysroot's libX11 is only linked against: the programs find the system's by its soname, and a search path
# into the build folder must not reach the medium.
set(CMAKE_SKIP_BUILD_RPATH ON)
