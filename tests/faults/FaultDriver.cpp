// The launcher in a process of its own, on the headless window system, for the fault tests: they start it
// with a private temporary folder, registry store and medium, sometimes with a fault preloaded, and kill it
// at will. It tells on standard output what the user saw:
// SIGTERM, SIGINT and SIGHUP are a stop request, as the X11 back end makes them.
//   box <icon> <text>        each message box, as it opens
//   bar <position> <max>     the progress bar as last presented, after a copy
//   result <0|1>             what the copy answered
//   closed <0|1>             whether the install press closed the launcher
//
//   FaultDriver copy <stem>        CopyPackage(<stem>, ".pck", ".exe")
//   FaultDriver install            a press on the install area of the launcher window, in its modal run
//   FaultDriver registry <from>    writes the test values again and again from generation <from>, telling
//                                  "<value> <generation>" after each write, until it is killed
//   FaultDriver leak               leaks a block on purpose, to show that leaks are reported

#include "DEMO_InitForm.h"
#include "DEMO_Setup.h"
#include "HoverBevel.h"
#include "RegistryValues.h"
#include "vcl/StandardClasses.h"
#include "vcl/backend/headless/Headless.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void Say(const std::string& Line) {
    std::string Text = Line + "\n";
    if (write(1, Text.data(), Text.size()) < 0) _exit(3);
}

volatile std::sig_atomic_t StopSignal = 0;

void OnStopSignal(int) {
    StopSignal = 1;
}

// Notes the progress bar each time the progress window is presented: what the user last saw of it. A stop
// signal becomes the window system's stop request.
class TWatchingBackend : public THeadlessBackend {
  public:
    int Position = -1, Max = -1;
    bool StopRequested() override {
        if (StopSignal) {
            StopSignal = 0;
            RequestTerminate();
        }
        return THeadlessBackend::StopRequested();
    }
    void Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) override {
        THeadlessBackend::Present(W, Pixels, Region);
        if (auto* Progress = dynamic_cast<TInitForm*>(Screen->FindForm(W))) {
            Position = Progress->ProgressBar1->Position();
            Max = Progress->ProgressBar1->Max();
        }
    }
};

int Launcher(const std::string& Mode, const std::string& Stem) {
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(Signal, OnStopSignal);
    auto Owned = std::make_unique<TWatchingBackend>();
    TWatchingBackend* H = Owned.get();
    H->SetScreenSize(1024, 768);
    H->OnMessageBox = [](const THeadlessBackend::TMessageBoxRecord& Box) {
        Say("box " + std::to_string(Box.Icon) + " " + Box.Text);
    };
    Application->Initialize(std::move(Owned));
    RegisterStandardClasses();
    RegisterHoverBevel();
    auto Form = std::make_unique<TDEMOAutorunF>(nullptr);

    if (Mode == "copy") {
        bool Result = Form->CopyPackage(Stem, ".pck", ".exe");
        Say("bar " + std::to_string(H->Position) + " " + std::to_string(H->Max));
        Say(std::string("result ") + (Result ? "1" : "0"));
        return 0;
    }
    // The press on the install area; a second wait means the press left the window open.
    int Waits = 0;
    bool Closed = true;
    H->OnWait = [&] {
        if (Waits++ == 0) {
            TRect B = H->Window(Form->Handle())->Bounds;
            H->MovePointer(B.Left + 200, B.Top + 138);
            H->PressButton();
            H->ReleaseButton();
        } else {
            Closed = false;
            H->RequestClose(Form->Handle());
        }
    };
    Form->ShowModal();
    H->OnWait = nullptr;
    Say(std::string("closed ") + (Closed ? "1" : "0"));
    return 0;
}

int RegistryWriter(unsigned From) {
    HKEY Key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, FaultRegistry::Key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key,
                        nullptr) != ERROR_SUCCESS)
        return 1;
    for (unsigned Generation = From;; ++Generation) {
        for (int Index = 0; Index < FaultRegistry::Count; ++Index) {
            std::string Data = FaultRegistry::Data(Index, Generation);
            if (RegSetValueExA(Key, FaultRegistry::Names[Index], 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(Data.data()),
                               static_cast<DWORD>(Data.size())) != ERROR_SUCCESS)
                return 1;
            Say(std::to_string(Index) + " " + std::to_string(Generation));
        }
    }
}

[[gnu::noinline]] char* LeakOnPurpose() {
    char* Block = new char[4711];
    std::memset(Block, 1, 4711);
    return Block + 1; // the only pointer to the block goes with the result, which is dropped
}

} // namespace

int main(int argc, char** argv) {
    std::string Mode = argc > 1 ? argv[1] : "";
    try {
        if (Mode == "copy" && argc == 3) return Launcher(Mode, argv[2]);
        if (Mode == "install" && argc == 2) return Launcher(Mode, "");
        if (Mode == "registry" && argc == 3)
            return RegistryWriter(static_cast<unsigned>(std::stoul(argv[2])));
        if (Mode == "leak" && argc == 2) {
            LeakOnPurpose();
            return 0;
        }
    } catch (const std::exception& E) {
        Say(std::string("escaped ") + E.what());
        return 1;
    }
    std::fprintf(stderr, "usage: FaultDriver copy STEM | install | registry FROM | leak\n");
    return 2;
}
