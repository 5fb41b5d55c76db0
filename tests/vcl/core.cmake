# Tests of the component core's own controls on the headless back end.
setup_test(vcl_core_test unit ProgressBarTest.cpp)
target_link_libraries(vcl_core_test PRIVATE vcl vcl_headless)
setup_embed_resources(vcl_core_test BarForm coredata/BarForm.layout)

# The forms, hints, modal runs, message boxes, key focus, layout binding, bevel looks and what screen readers
# are shown, on the headless back end: looks, routing, capture and timing, pixel by pixel. Their controls are
# the launcher's hot areas (tests/support/HoverFixture.h), bevels with hover looks, hints and key focus.
setup_test(vcl_forms_test unit BevelPixelsTest.cpp HintTest.cpp FormTest.cpp LayoutBindingTest.cpp
           MessageBoxTest.cpp KeyFocusTest.cpp AccessibleTreeTest.cpp)
target_link_libraries(vcl_forms_test PRIVATE launcher vcl vcl_headless)
setup_embed_resources(vcl_forms_test
    HoverForm ${PROJECT_SOURCE_DIR}/tests/support/HoverForm.layout
    background.jpg ${PROJECT_SOURCE_DIR}/assets/background.jpg)
