# The toolkit's base units: errors and formatting, plain types, canvas and pictures, the layout reader.
include(${PROJECT_SOURCE_DIR}/cmake/Embed.cmake)

find_package(JPEG REQUIRED)
add_library(vcl_base STATIC
    Types.cpp SysUtils.cpp SysErrors.cpp Graphics.cpp CanvasText.cpp Jpeg.cpp Layout.cpp)
target_include_directories(vcl_base PUBLIC ${PROJECT_SOURCE_DIR}/platform)
target_link_libraries(vcl_base PUBLIC JPEG::JPEG)
