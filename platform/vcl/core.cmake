# The component core: the object model, controls, forms, the application and the layout binding. It calls a
# window system only through backend/Backend.h; the program links one back-end library beside it.
add_library(vcl STATIC
    Classes.cpp ClassRegistry.cpp StandardClasses.cpp LayoutBuilder.cpp Controls.cpp Painter.cpp
    Bevel.cpp Image.cpp Panel.cpp Label.cpp Button.cpp ProgressBar.cpp FormHost.cpp Form.cpp Screen.cpp
    Timers.cpp HintWindow.cpp HintDisplay.cpp Dialogs.cpp Application.cpp KeyFocus.cpp Registry.cpp)
target_link_libraries(vcl PUBLIC vcl_base win32)
