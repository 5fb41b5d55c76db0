# Cross build for Windows with MinGW-w64 (i686-w64-mingw32, the posix thread variant). The runtime is linked
# statically, so the programs need no DLL beyond those that Windows itself ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SETUP_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
