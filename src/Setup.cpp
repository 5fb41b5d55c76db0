// The program entry: the launcher window, run modally until it is closed. The window is not the application's
// main form and the application's own loop never runs; its modal run is the program's only message loop.

#include "DEMO_Setup.h"
#include "HoverBevel.h"
#include "vcl/LayoutClasses.h"

#include <memory>

int main() {
    return RunProgram([] {
        Application->Initialize(CreateBackend());
        // The classes the launcher's layouts are made of.
        RegisterStandardClasses();
        RegisterHoverBevel();
        std::unique_ptr<TDEMOAutorunF> Form(new TDEMOAutorunF(nullptr));
        Form->ShowModal();
    });
}
