# Tests of the component core on the headless back end: looks, routing, capture, hints, modal runs, pixels.
setup_test(vcl_core_test unit HoverBevelTest.cpp BevelPixelsTest.cpp HintTest.cpp FormTest.cpp ProgressBarTest.cpp
           LayoutBindingTest.cpp MessageBoxTest.cpp KeyFocusTest.cpp)
target_link_libraries(vcl_core_test PRIVATE launcher vcl vcl_headless)
setup_embed_resources(vcl_core_test
    HoverForm coredata/HoverForm.layout
    BarForm coredata/BarForm.layout
    background.jpg ${PROJECT_SOURCE_DIR}/assets/background.jpg)
