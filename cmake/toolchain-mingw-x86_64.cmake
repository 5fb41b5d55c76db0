# Cross build for Windows with MinGW-w64 (x86_64-w64-mingw32, the posix thread variant). The runtime is linked
# statically, so the programs need no DLL beyond those that Windows itself ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SETUP_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
