# The portable build for 64-bit ARM Linux (glibc 2.17 and later, as on x86-64): a cross build with the same Zig.
# The sysroot beside SETUP_DEPS_PREFIX holds the arm64 libX11 and headers; SETUP_ARM64_ROOT names Debian's
# arm64 userland (tools/arm64-root), in which qemu's user-mode emulation runs the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SETUP_PORTABLE_TARGET aarch64-linux-gnu.2.17)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-portable.cmake)

if(NOT SETUP_ARM64_ROOT)
    set(SETUP_ARM64_ROOT "$ENV{SETUP_ARM64_ROOT}" CACHE PATH "The arm64 userland the emulated tests run in")
endif()
find_program(SETUP_QEMU_AARCH64 qemu-aarch64-static PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH)
# The root is named in the environment, not on qemu's command line: the programs that a test starts run through
# the kernel's binfmt_misc entry, each in a qemu of its own that reads it from there.
if(SETUP_QEMU_AARCH64 AND SETUP_ARM64_ROOT)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env QEMU_LD_PREFIX=${SETUP_ARM64_ROOT} ${SETUP_QEMU_AARCH64})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SETUP_ARM64_ROOT)
# The arm64 packages' own pkg-config files, their paths taken into the sysroot as on x86-64.
if(SETUP_ARM64_ROOT)
    set(ENV{PKG_CONFIG_LIBDIR}
        "${SETUP_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${SETUP_ARM64_ROOT}/usr/share/pkgconfig")
endif()
