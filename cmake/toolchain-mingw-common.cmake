# The part of the MinGW-w64 toolchain files that is the same for both processors; SETUP_MINGW_TRIPLE names one.
set(CMAKE_C_COMPILER ${SETUP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SETUP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SETUP_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${SETUP_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SETUP_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries built for the target (libjpeg-turbo, GoogleTest) are installed under SETUP_DEPS_PREFIX.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SETUP_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${SETUP_MINGW_TRIPLE} ${SETUP_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The release builds ship without symbols.
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# In the project itself (not in the libraries built for it), every C++ source sees windows.h first, with the
# names that the toolkit shares with it taken back: platform/vcl/backend/win32/Win32Headers.h.
get_filename_component(SETUP_WINDOWS_HEADERS ${CMAKE_CURRENT_LIST_DIR}/../platform/vcl/backend/win32/Win32Headers.h
                       ABSOLUTE)
if(DEFINED SETUP_DEPS_PREFIX AND NOT CMAKE_CXX_FLAGS_INIT MATCHES "Win32Headers")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -include ${SETUP_WINDOWS_HEADERS}")
endif()
