# The toolkit's base units: errors and formatting, plain types, canvas and pictures, the layout reader.
include(${PROJECT_SOURCE_DIR}/cmake/Embed.cmake)

set(vcl_base_sources)
foreach(unit Types SysUtils SysErrors Graphics CanvasText Jpeg Layout)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${unit}.cpp)
        list(APPEND vcl_base_sources ${CMAKE_CURRENT_SOURCE_DIR}/${unit}.cpp)
    endif()
endforeach()

find_package(JPEG REQUIRED)
add_library(vcl_base STATIC ${vcl_base_sources})
target_include_directories(vcl_base PUBLIC ${PROJECT_SOURCE_DIR}/platform)
target_link_libraries(vcl_base PUBLIC JPEG::JPEG)
