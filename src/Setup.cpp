// The program entry: the launcher window, run modally until it is closed. The window is not the application's
// main form and the application's own loop never runs; its modal run is the program's only message loop.

#include "DEMO_Setup.h"

#include <memory>

int main() {
    return RunProgram([] {
        Application->Initialize();
        std::unique_ptr<TDEMOAutorunF> Form(new TDEMOAutorunF(nullptr));
        Form->ShowModal();
    });
}
