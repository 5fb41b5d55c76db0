// The demo's setup program on the sample medium. The launcher stages it and starts it; it tells the user that
// the demo is installed, which is all a sample medium needs of it.

#include "vcl/Forms.h"

int main() {
    return RunProgram([] {
        Application->Initialize(CreateBackend());
        Application->MessageBox("Demoverze programu Kovirex byla \xFAsp\xEC\x9An\xEC nainstalov\xE1na.",
                                "Kovirex");
    });
}
