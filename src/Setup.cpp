// The program entry: the launcher window, run modally until it is closed. The window is not the application's
// main form and the application's own loop never runs; its modal run is the program's only message loop.

#include "DEMO_Setup.h"
#include "HoverBevel.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StandardClasses.h"

#include <iterator>
#include <memory>

namespace {

// The folders that mark the medium's root.
const char* const MediumFolders[] = {"SetupDat", "Profil"};

bool HasMediumFolders(const AnsiString& Folder) {
    for (const char* Name : MediumFolders) {
        DWORD Attributes = GetFileAttributesA((Folder + Name).c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    }
    return false;
}

// The launcher names the medium's files relative to the current folder, which autostart makes the medium's
// root. Started by its full path from elsewhere (the Run dialog, a prompt), it would find none of them: when
// the medium's folders are not here but beside the program, the program's folder becomes the current one,
// entered by the system's own name for it, which the ANSI code page may not spell. Where they are here
// (autostart, or a copy of the program run with the medium as its current folder), the current folder stays.
void EnterMediumFolder() {
    if (!HasMediumFolders(""))
        EnterProgramFolderWith(MediumFolders, static_cast<DWORD>(std::size(MediumFolders)));
}

} // namespace

int main() {
    PrepareProcess();
    EnterMediumFolder();
    return RunProgram([] {
        // The picture is most of the first frame's work: decoded while the display's connection is made.
        TImage::DecodePictureAhead("background.jpg");
        Application->Initialize(CreateBackend());
        // The classes the launcher's layouts are made of.
        RegisterStandardClasses();
        RegisterHoverBevel();
        std::unique_ptr<TDEMOAutorunF> Form(new TDEMOAutorunF(nullptr));
        Form->ShowModal();
    });
}
