# The component core: the object model, controls, forms, the application and the layout binding. It calls a
# window system only through backend/Backend.h; the program links one back-end library beside it.
add_library(vcl STATIC
    Classes.cpp Binding.cpp LayoutClasses.cpp Controls.cpp WinControl.cpp Painter.cpp ExtCtrls.cpp Image.cpp
    Panel.cpp StdCtrls.cpp Button.cpp ComCtrls.cpp Form.cpp FormLayout.cpp FormInput.cpp Application.cpp
    ModalRun.cpp Hints.cpp Screen.cpp Dialogs.cpp Program.cpp Registry.cpp KeyFocus.cpp backend/Backend.cpp)
target_link_libraries(vcl PUBLIC vcl_base win32)
