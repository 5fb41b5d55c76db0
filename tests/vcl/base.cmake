# Tests of the toolkit's base units: no back end and no display needed.
setup_test(vcl_base_test unit SysUtilsTest.cpp GraphicsTest.cpp JpegTest.cpp LayoutTest.cpp ResourcesTest.cpp)
target_link_libraries(vcl_base_test PRIVATE vcl_base)
target_compile_definitions(vcl_base_test PRIVATE VCL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
setup_embed_resources(vcl_base_test
    quarters.jpg data/quarters.jpg
    gray.jpg data/gray.jpg
    empty.bin data/empty.bin)

# A program that embeds nothing still links, and finds nothing.
setup_test(vcl_resources_empty_test unit ResourcesEmptyTest.cpp)
target_link_libraries(vcl_resources_empty_test PRIVATE vcl_base)
setup_embed_resources(vcl_resources_empty_test)
# The runtime pieces that the portable Linux programs link in place of the C++ and maths libraries' own.
if(NOT WIN32)
    setup_test(lean_runtime_test unit LeanRuntimeTest.cpp ${PROJECT_SOURCE_DIR}/platform/vcl/backend/x11/LeanRuntime.cpp)
    # Which bus addresses the X11 back end's screen-reader path will connect to, and a connect that waits.
    setup_test(dbus_address_test unit DBusAddressTest.cpp DBusConnectTest.cpp
               ${PROJECT_SOURCE_DIR}/platform/vcl/backend/x11/X11DBus.cpp)
    target_include_directories(dbus_address_test PRIVATE ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(dbus_address_test PRIVATE ${CMAKE_DL_LIBS})
endif()
