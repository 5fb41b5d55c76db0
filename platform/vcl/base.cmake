# The toolkit's base units: errors and formatting, plain types, canvas and pictures, the layout reader.
include(${PROJECT_SOURCE_DIR}/cmake/Embed.cmake)

find_package(JPEG REQUIRED)
# Outside the sanitizer build, libjpeg's archive is linked where there is one: a shared library fewer for the
# dynamic loader to map and bind before the first frame.
if(NOT SETUP_SANITIZE AND NOT WIN32)
    find_library(SETUP_JPEG_ARCHIVE NAMES libjpeg.a)
endif()
add_library(vcl_base STATIC
    Types.cpp SysUtils.cpp SysErrors.cpp AbruptEnd.cpp Graphics.cpp Jpeg.cpp LayoutParser.cpp backend/AccessibleTree.cpp)
# The thread that decodes a picture ahead is the system's.
if(WIN32)
    target_sources(vcl_base PRIVATE DecodeAheadWin32.cpp)
else()
    target_sources(vcl_base PRIVATE DecodeAheadPosix.cpp)
endif()
target_include_directories(vcl_base PUBLIC ${PROJECT_SOURCE_DIR}/platform)
# The system's texts of error codes come from the services.
target_link_libraries(vcl_base PUBLIC win32)
if(SETUP_JPEG_ARCHIVE)
    target_include_directories(vcl_base PUBLIC ${JPEG_INCLUDE_DIRS})
    target_link_libraries(vcl_base PUBLIC ${SETUP_JPEG_ARCHIVE})
else()
    target_link_libraries(vcl_base PUBLIC JPEG::JPEG)
endif()
