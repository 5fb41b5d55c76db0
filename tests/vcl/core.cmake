# Tests of the component core on the headless back end: looks, routing, capture, hints, modal runs, pixels.
if(TARGET vcl AND TARGET vcl_headless AND TARGET launcher)
    setup_test(vcl_core_test unit HoverBevelTest.cpp)
    foreach(test BevelPixelsTest HintTest FormTest ProgressBarTest LayoutBindingTest MessageBoxTest)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp)
            target_sources(vcl_core_test PRIVATE ${test}.cpp)
        endif()
    endforeach()
    target_link_libraries(vcl_core_test PRIVATE launcher vcl vcl_headless)
    setup_embed_resources(vcl_core_test
        HoverForm coredata/HoverForm.layout
        BarForm coredata/BarForm.layout
        background.jpg ${PROJECT_SOURCE_DIR}/assets/background.jpg)
endif()
