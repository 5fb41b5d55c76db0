# The component core: the object model, controls, forms, the application and the layout binding. It calls a
# window system only through backend/Backend.h; the program links one back-end library beside it.
set(vcl_core_sources)
foreach(unit Classes Binding LayoutClasses Controls WinControl Painter ExtCtrls Image Panel StdCtrls Button
        ComCtrls Form FormLayout FormInput Application ModalRun Hints Screen Dialogs Program Registry
        backend/Backend)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${unit}.cpp)
        list(APPEND vcl_core_sources ${CMAKE_CURRENT_SOURCE_DIR}/${unit}.cpp)
    endif()
endforeach()

if(vcl_core_sources AND TARGET vcl_base)
    add_library(vcl STATIC ${vcl_core_sources})
    target_link_libraries(vcl PUBLIC vcl_base)
    if(TARGET win32)
        target_link_libraries(vcl PUBLIC win32)
    endif()
endif()
