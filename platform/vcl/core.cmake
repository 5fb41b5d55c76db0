# The component core: the object model, controls, forms, the application and the layout binding. It calls a
# window system only through backend/Backend.h; the program links one back-end library beside it.
add_library(vcl STATIC
    Classes.cpp Binding.cpp LayoutClasses.cpp LayoutBinder.cpp Controls.cpp WinControl.cpp Painter.cpp
    ExtCtrls.cpp Image.cpp Panel.cpp StdCtrls.cpp Button.cpp ComCtrls.cpp FormHost.cpp Form.cpp Screen.cpp
    Timers.cpp HintWindow.cpp HintDisplay.cpp Dialogs.cpp Application.cpp KeyFocus.cpp Registry.cpp)
target_link_libraries(vcl PUBLIC vcl_base win32)
