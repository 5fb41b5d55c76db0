# Tests of the component core's own controls on the headless back end (the forms, hints and modal runs are
# tested with the launcher's hot areas, in tests/launcher).
setup_test(vcl_core_test unit ProgressBarTest.cpp)
target_link_libraries(vcl_core_test PRIVATE vcl vcl_headless)
setup_embed_resources(vcl_core_test BarForm coredata/BarForm.layout)
