// The launcher's flows on the headless window system, with real files in a temporary folder, the real
// registry store and real child processes.

#include "DEMO_Files.h"
#include "DEMO_Setup.h"
#include "HoverBevel.h"
#include "support/StartReport.h"
#include "support/WaitFor.h"
#include "vcl/Dialogs.h"
#include "vcl/StandardClasses.h"
#include "vcl/backend/headless/Headless.h"
#include "win32/posix/Posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Each start the launcher made through the services' CreateProcessA, as told: "<1|0> <command line>".
std::vector<std::string> Starts;
void TellStart(const std::string& Report) {
    Starts.push_back(Report);
}

namespace {

std::string ReadAll(const fs::path& P) {
    std::ifstream F(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

void WriteAll(const fs::path& P, const std::string& Data, fs::perms Perms = fs::perms(0644)) {
    fs::create_directories(P.parent_path());
    std::ofstream(P, std::ios::binary) << Data;
    fs::permissions(P, Perms);
}

bool WaitForFile(const fs::path& P) {
    return WaitFor([&] { return fs::exists(P); });
}

// Waits until the file holds whole lines: its writer has finished its line.
bool WaitForLines(const fs::path& P) {
    return WaitFor([&] {
        const std::string Text = ReadAll(P);
        return !Text.empty() && Text.back() == '\n';
    });
}

// The program's own texts are Windows-1250: written here in UTF-8, and converted as the services convert.
std::string Ansi(const std::string& Utf8) {
    return Posix::Utf8ToAnsi(Utf8);
}

std::string Pattern(size_t Size) {
    std::string S(Size, '\0');
    for (size_t I = 0; I < Size; ++I)
        S[I] = static_cast<char>(I * 7 + I / 4096);
    return S;
}

} // namespace

class TDEMOAutorunFTest : public ::testing::Test {
  protected:
    fs::path Root, Temp, Medium, Registry;
    fs::path OldCwd = fs::current_path();
    THeadlessBackend* H = nullptr;
    std::unique_ptr<TDEMOAutorunF> Form;
    std::vector<TCursor> CursorAtBox; // the screen pointer while each message box was open

    void SetUp() override {
        char Pattern[] = "/tmp/launcher-test-XXXXXX";
        Root = mkdtemp(Pattern);
        Temp = Root / "temp";
        Medium = Root / "medium";
        Registry = Root / "registry";
        fs::create_directories(Temp);
        fs::create_directories(Medium);
        setenv("TMPDIR", Temp.c_str(), 1);
        setenv("WIN32_REGISTRY_ROOT", Registry.c_str(), 1);
        fs::current_path(Medium);

        auto B = std::make_unique<THeadlessBackend>();
        H = B.get();
        H->SetScreenSize(1024, 768);
        H->OnMessageBox = [this](const THeadlessBackend::TMessageBoxRecord&) {
            CursorAtBox.push_back(Screen->Cursor());
        };
        Application->Initialize(std::move(B));
        RegisterStandardClasses();
        RegisterHoverBevel();
        Form.reset(new TDEMOAutorunF(nullptr));
    }

    void TearDown() override {
        Form.reset();
        fs::current_path(OldCwd);
        fs::remove_all(Root);
    }

    bool CopyPackage(const std::string& Stem) { return Form->CopyPackage(Stem, ".pck", ".exe"); }
    std::string GetTempDir() { return Form->GetTempDir(); }
    std::string InstallDir() { return Form->InstallDir(); }

    fs::path Staging() const { return Temp / "Rix7ins.tmp"; }
    std::string TempAnsi() const { return Temp.string() + "/"; }
    fs::path RunOnceValue(const std::string& RootKey = "HKEY_LOCAL_MACHINE") const {
        return Registry / RootKey / "SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce/ClearRix7ins.tmp";
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> Texts;
        for (const auto& B : H->MessageBoxes())
            Texts.push_back(B.Text);
        return Texts;
    }

    // A package that, once started, writes its arguments into a file beside the medium.
    void WriteScriptPackage(const std::string& Name) {
        WriteAll(Medium / "SetupDat" / (Name + ".pck"),
                 "#!/bin/sh\necho \"$@\" > '" + (Root / (Name + ".started")).string() + "'\n");
    }

    // Runs the window modally; on its first wait the pointer presses at (X, Y) of the window. Afterwards the
    // run is ended by a close request if the press left the window open. Returns whether the press closed it.
    bool PressAndRun(int X, int Y) {
        int Waits = 0;
        bool ClosedByPress = true;
        H->Advance(1000); // a press soon after the last one would be a double click
        H->OnWait = [&] {
            if (Waits++ == 0) {
                TRect B = H->Window(Form->Handle())->Bounds;
                H->MovePointer(B.Left + X, B.Top + Y);
                H->PressButton();
                H->ReleaseButton();
            } else {
                ClosedByPress = false;
                H->RequestClose(Form->Handle());
            }
        };
        Form->ShowModal();
        H->OnWait = nullptr;
        return ClosedByPress;
    }
    bool PressInstall() { return PressAndRun(200, 138); }

    // Runs the window modally; on its first wait the keys are pressed, as PressAndRun presses the pointer.
    bool KeysAndRun(std::initializer_list<std::pair<unsigned, bool>> Keys) {
        int Waits = 0;
        bool ClosedByKeys = true;
        H->OnWait = [&] {
            if (Waits++ == 0) {
                for (auto [Code, Shift] : Keys)
                    H->PressKey(Code, Shift);
            } else {
                ClosedByKeys = false;
                H->RequestClose(Form->Handle());
            }
        };
        Form->ShowModal();
        H->OnWait = nullptr;
        return ClosedByKeys;
    }
};

TEST_F(TDEMOAutorunFTest, MakeTempCreatesTheStagingFolderOnceAndKeepsItsContents) {
    Form->MakeTemp();
    ASSERT_TRUE(fs::is_directory(Staging()));
    WriteAll(Staging() / "keep.txt", "x");
    Form->MakeTemp();
    EXPECT_EQ(ReadAll(Staging() / "keep.txt"), "x");
}

TEST_F(TDEMOAutorunFTest, MakeTempFailuresRaiseTheInOutErrorOfTheCode) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        int Code;
        const char* Message;
    } Cases[] = {
        {"a file of that name", [this] { WriteAll(Staging(), "file"); }, 183, "I/O error 183"},
        {"a missing temporary folder", [this] { fs::remove_all(Temp); }, 3, "Invalid filename"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Arrange();
        try {
            Form->MakeTemp();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& E) {
            EXPECT_EQ(E.ErrorCode, C.Code);
            EXPECT_EQ(E.Message(), C.Message);
        }
        fs::remove_all(Temp);
        fs::create_directories(Temp);
    }
    EXPECT_FALSE(fs::exists(Staging()));
}

TEST_F(TDEMOAutorunFTest, GetTempDirAnswersPathsLongerThanTheBuffer) {
    fs::path Long = Temp / std::string(200, 'a') / std::string(100, 'b');
    fs::create_directories(Long);
    setenv("TMPDIR", Long.c_str(), 1);
    EXPECT_EQ(GetTempDir(), Long.string() + "/");
}

TEST_F(TDEMOAutorunFTest, CopiesPackagesOfEverySizeByteForByte) {
    for (size_t Size : {0, 1, 4095, 4096, 4097, 3 * 4096 + 5}) {
        SCOPED_TRACE(Size);
        std::string Data = Pattern(Size);
        WriteAll(Medium / "SetupDat/pkg.pck", Data);
        ASSERT_TRUE(CopyPackage("SetupDat\\pkg"));
        EXPECT_EQ(ReadAll(Staging() / "pkg.exe"), Data);
        EXPECT_EQ(InstallDir(), TempAnsi() + "Rix7ins.tmp\\");
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(Screen->FormCount(), 1) << "the progress window is freed";
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(fs::status(Staging() / "pkg.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(TDEMOAutorunFTest, MissingSourceReportsCodeThreeAfterDeletingTheOldTarget) {
    WriteAll(Staging() / "kvrx10d.exe", "old");
    EXPECT_FALSE(CopyPackage("SetupDat\\kvrx10d"));
    EXPECT_FALSE(fs::exists(Staging() / "kvrx10d.exe"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Chyba instalace [ErrorCode: #3, SetupDat\\kvrx10d.pck]"});
    EXPECT_EQ(H->MessageBoxes()[0].Caption, Application->Title());
    EXPECT_EQ(H->MessageBoxes()[0].Icon, 0u);
    EXPECT_EQ(CursorAtBox, std::vector<TCursor>{crDefault}) << "the pointer is put back before the message";
    EXPECT_EQ(InstallDir(), "");

    fs::create_directories(Medium / "SetupDat/kvrx10d.pck"); // a folder does not count as the source
    EXPECT_FALSE(CopyPackage("SetupDat\\kvrx10d"));
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(TDEMOAutorunFTest, ATargetThatCannotBeCreatedLeavesNothingBehind) {
    WriteAll(Medium / "SetupDat/kvrx10d.pck", "data");
    fs::create_directories(Staging() / "kvrx10d.exe"); // cannot be deleted as a file, nor replaced
    try {
        CopyPackage("SetupDat\\kvrx10d");
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file " + TempAnsi() + "Rix7ins.tmp\\kvrx10d.exe");
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Screen->FormCount(), 1) << "the progress window is freed";
    // The source was closed: an exclusive open succeeds again.
    HANDLE Again = CreateFileA("SetupDat\\kvrx10d.pck", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(Again, INVALID_HANDLE_VALUE);
    CloseHandle(Again);
}

TEST_F(TDEMOAutorunFTest, AFullDiskShowsTheWriteErrorAndKeepsNoTruncatedCopy) {
    WriteAll(Medium / "SetupDat/kvrx10d.pck", Pattern(64 * 1024));
    rlimit Old;
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Small = Old;
    Small.rlim_cur = 10000;
    auto OldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &Small);
    bool Result = CopyPackage("SetupDat\\kvrx10d");
    setrlimit(RLIMIT_FSIZE, &Old);
    signal(SIGXFSZ, OldHandler);

    EXPECT_FALSE(Result);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Stream write error", "ErrorCode: #0"}));
    EXPECT_EQ(CursorAtBox, (std::vector<TCursor>{crHourGlass, crHourGlass}));
    EXPECT_FALSE(fs::exists(Staging() / "kvrx10d.exe"));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(TDEMOAutorunFTest, InstallStagesBothRegistersTheCleanerStartsSetupAndCloses) {
    WriteScriptPackage("kvrx10d");
    WriteScriptPackage("DelTemp");
    WriteAll(RunOnceValue(), "1\nold"); // an entry of an earlier run is replaced
    EXPECT_TRUE(PressInstall());
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_TRUE(Boxes().empty());

    std::string Data = "\"" + TempAnsi() + "Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes";
    EXPECT_EQ(ReadAll(RunOnceValue()), "1\n" + Data + std::string(1, '\0')) << "n characters, n + 1 bytes";
    ASSERT_TRUE(WaitForFile(Root / "kvrx10d.started")) << "the staged setup program was started";
    EXPECT_FALSE(fs::exists(Root / "DelTemp.started")) << "the cleaner waits for the next start";
    EXPECT_TRUE(fs::exists(Staging() / "DelTemp.exe"));
}

// A user who may not write the machine's list gets the cleaner into the user's own, with the same bytes.
TEST_F(TDEMOAutorunFTest, WithoutTheMachineListTheCleanerGoesIntoTheUsersList) {
    WriteScriptPackage("kvrx10d");
    WriteScriptPackage("DelTemp");
    WriteAll(Registry / "HKEY_LOCAL_MACHINE/SOFTWARE", "a file where the key should be");
    WriteAll(RunOnceValue("HKEY_CURRENT_USER"), "1\nold");
    EXPECT_TRUE(PressInstall());
    EXPECT_TRUE(Boxes().empty());

    std::string Data = "\"" + TempAnsi() + "Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes";
    EXPECT_EQ(ReadAll(RunOnceValue("HKEY_CURRENT_USER")), "1\n" + Data + std::string(1, '\0'));
    EXPECT_FALSE(fs::exists(RunOnceValue()));
    EXPECT_TRUE(WaitForFile(Root / "kvrx10d.started"));
}

TEST_F(TDEMOAutorunFTest, InstallFailuresTable) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        bool Closes, SetupStarts, Registered;
        std::vector<std::string> Boxes;
        // The boxes' texts are their beginnings (the system's text of the error follows), shown with this
        // icon.
        bool Beginnings = false;
        unsigned Icon = 0; // 0: any
    } Cases[] = {
        {"setup package missing",
         [this] { WriteScriptPackage("DelTemp"); },
         false,
         false,
         false,
         {"Chyba instalace [ErrorCode: #3, SetupDat\\kvrx10d.pck]"}},
        {"cleaner missing",
         [this] { WriteScriptPackage("kvrx10d"); },
         true,
         true,
         false,
         {"Chyba instalace [ErrorCode: #3, SetupDat\\DelTemp.pck]"}},
        {"neither run-once list can be opened",
         [this] {
             WriteScriptPackage("kvrx10d");
             WriteScriptPackage("DelTemp");
             WriteAll(Registry / "HKEY_LOCAL_MACHINE/SOFTWARE", "a file where the key should be");
             WriteAll(Registry / "HKEY_CURRENT_USER/SOFTWARE", "a file where the key should be");
         },
         true,
         true,
         false,
         {Ansi("Program pro úklid nelze zapsat do seznamu programů spouštěných při příštím startu, dočasné "
               "kopie ve složce " +
               TempAnsi() + "Rix7ins.tmp proto zůstanou na disku.")}},
        {"value cannot be written",
         [this] {
             WriteScriptPackage("kvrx10d");
             WriteScriptPackage("DelTemp");
             // Folders where the value's file would go under either of its spellings (the second one is
             // taken beside a subkey of the value's name).
             fs::create_directories(RunOnceValue() / "in-the-way");
             fs::create_directories(RunOnceValue().parent_path() / "%43learRix7ins.tmp/in-the-way");
         },
         false,
         false,
         false,
         {"Failed to set data for 'ClearRix7ins.tmp'"}},
        {"setup cannot be started (not a program)",
         [this] {
             WriteAll(Medium / "SetupDat/kvrx10d.pck", "no program at all");
             WriteScriptPackage("DelTemp");
         },
         false,
         false,
         false,
         {Ansi("Instalační program " + TempAnsi() + "Rix7ins.tmp\\kvrx10d.exe nelze spustit: ")},
         true,
         0x10},
    };
    for (auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Medium / "SetupDat");
        fs::remove_all(Registry);
        fs::remove_all(Staging());
        fs::remove(Root / "kvrx10d.started");
        Starts.clear();
        H->OnMessageBox = nullptr;
        Form.reset();
        auto B = std::make_unique<THeadlessBackend>();
        H = B.get();
        Application->Initialize(std::move(B));
        Form.reset(new TDEMOAutorunF(nullptr));
        C.Arrange();

        EXPECT_EQ(PressInstall(), C.Closes);
        auto Shown = Boxes();
        if (C.Beginnings) {
            ASSERT_EQ(Shown.size(), C.Boxes.size());
            for (size_t I = 0; I < Shown.size(); ++I)
                EXPECT_EQ(Shown[I].rfind(C.Boxes[I], 0), 0u) << Shown[I];
        } else {
            EXPECT_EQ(Shown, C.Boxes);
        }
        if (C.Icon != 0) {
            for (const auto& Box : H->MessageBoxes())
                EXPECT_EQ(Box.Icon, C.Icon);
        }
        EXPECT_EQ(fs::is_regular_file(RunOnceValue()), C.Registered);
        const auto Started = std::count_if(Starts.begin(), Starts.end(),
                                           [](const std::string& S) { return S.starts_with("1 "); });
        EXPECT_EQ(Started, C.SetupStarts ? 1 : 0) << "what the launcher started";
        if (C.SetupStarts)
            EXPECT_TRUE(WaitForFile(Root / "kvrx10d.started"));
        else
            EXPECT_FALSE(fs::exists(Root / "kvrx10d.started"));
    }
}

// A setup program that cannot be started (here an empty package: no program at all) leaves nothing behind
// but what was there before: its cleaner's entry is taken out again, the copies are deleted, and the staging
// folder goes when this install made it and it is empty. One message names the program in full, with the
// system's reason and no placeholder left in it; the next press starts from the beginning.
TEST_F(TDEMOAutorunFTest, ASetupProgramThatCannotStartLeavesNothingBehind) {
    const std::string Program = TempAnsi() + "Rix7ins.tmp\\kvrx10d.exe";
    const std::string Refused = Ansi("Instalační program " + Program + " nelze spustit: " + Program +
                                     " is not a valid Win32 application.");
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        const char* RunOnceRoot;       // where the cleaner's entry goes
        std::vector<std::string> Left; // what stays in the staging folder
        bool FolderStays;
    } Cases[] = {
        {"a staging folder this install made", [] {}, "HKEY_LOCAL_MACHINE", {}, false},
        {"a staging folder that was there, with a file of the user's",
         [this] { WriteAll(Staging() / "notes.txt", "keep"); },
         "HKEY_LOCAL_MACHINE",
         {"notes.txt"},
         true},
        {"the cleaner in the user's own list",
         [this] { WriteAll(Registry / "HKEY_LOCAL_MACHINE/SOFTWARE", "a file where the key should be"); },
         "HKEY_CURRENT_USER",
         {},
         false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Registry);
        fs::remove_all(Staging());
        WriteAll(Medium / "SetupDat/kvrx10d.pck", "");
        WriteScriptPackage("DelTemp");
        C.Arrange();

        const auto Before = Boxes().size();
        EXPECT_FALSE(PressInstall()) << "the launcher stays open";
        const auto Shown = Boxes();
        EXPECT_EQ(std::vector<std::string>(Shown.begin() + Before, Shown.end()),
                  std::vector<std::string>{Refused});
        EXPECT_EQ(H->MessageBoxes().back().Icon, 0x10u);
        EXPECT_FALSE(fs::exists(RunOnceValue(C.RunOnceRoot))) << "the entry is taken out again";
        EXPECT_TRUE(fs::is_directory(RunOnceValue(C.RunOnceRoot).parent_path())) << "it was written";
        ASSERT_EQ(fs::exists(Staging()), C.FolderStays);
        if (C.FolderStays) {
            std::vector<std::string> Names;
            for (const auto& Entry : fs::directory_iterator(Staging()))
                Names.push_back(Entry.path().filename().string());
            EXPECT_EQ(Names, C.Left);
        }
        EXPECT_FALSE(fs::exists(Root / "DelTemp.started"));
    }

    // With a setup program that starts, the next press installs as if nothing had gone before.
    const auto Before = Boxes().size();
    WriteScriptPackage("kvrx10d");
    EXPECT_TRUE(PressInstall());
    EXPECT_EQ(Boxes().size(), Before);
    EXPECT_TRUE(fs::is_regular_file(RunOnceValue("HKEY_CURRENT_USER")));
    EXPECT_TRUE(WaitForFile(Root / "kvrx10d.started"));
}

// A copy is still the install's own when only its last-write time moved (Windows settles it when the copy's
// handle closes, after it was noted); another file is never taken for it, even one at the same index.
TEST(SameWriteTest, OnlyAnotherFileOrContentsTellACopyApart) {
    const BY_HANDLE_FILE_INFORMATION Made{
        FILE_ATTRIBUTE_NORMAL, {100, 7}, {300, 7}, {200, 7}, 0xABCD, 0, 4096, 1, 0, 42};
    struct TCase {
        const char* Name;
        std::function<void(BY_HANDLE_FILE_INFORMATION&)> Change;
        bool Same;
    } Cases[] = {
        {"as noted", [](auto&) {}, true},
        {"its last-write time settled at the close", [](auto& F) { F.ftLastWriteTime.dwLowDateTime += 5000; },
         true},
        {"read since", [](auto& F) { F.ftLastAccessTime.dwHighDateTime += 1; }, true},
        {"another file of the same size", [](auto& F) { F.nFileIndexLow = 43; }, false},
        {"another file, its index reused", [](auto& F) { F.ftCreationTime.dwLowDateTime += 1; }, false},
        {"a file on another volume", [](auto& F) { F.dwVolumeSerialNumber = 0xABCE; }, false},
        {"cut short", [](auto& F) { F.nFileSizeLow = 4095; }, false},
        {"4 GiB longer", [](auto& F) { F.nFileSizeHigh = 1; }, false},
    };
    for (const TCase& C : Cases) {
        BY_HANDLE_FILE_INFORMATION Now = Made;
        C.Change(Now);
        EXPECT_EQ(SameWrite(Now, Made), C.Same) << C.Name;
    }
}

// The same on real files: a file deleted and made again under its name, at the same size, is another.
TEST_F(TDEMOAutorunFTest, AFileReplacedAtTheSameSizeIsAnotherWrite) {
    const fs::path Path = Root / "copy.exe";
    const auto Mark = [&] {
        WriteAll(Path, std::string(4096, 'x'));
        HANDLE F = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION Info{};
        EXPECT_TRUE(GetFileInformationByHandle(F, &Info));
        CloseHandle(F);
        return Info;
    };
    const BY_HANDLE_FILE_INFORMATION First = Mark();
    fs::remove(Path);
    const BY_HANDLE_FILE_INFORMATION Second = Mark();
    EXPECT_TRUE(SameWrite(First, First));
    EXPECT_FALSE(SameWrite(Second, First));
}

// A stop request (a signal, the display lost, the session ending) while a box of the install is open ends the
// box and the launcher's run, and the sequence registers and starts nothing after it: for the system's box
// and for the toolkit's own, which the X11 back end shows.
TEST_F(TDEMOAutorunFTest, AStopWhileABoxIsOpenEndsTheRunAndNothingIsRegisteredOrStarted) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        std::string Box;
    } Cases[] = {
        {"cleaner missing", [this] { WriteScriptPackage("kvrx10d"); },
         "Chyba instalace [ErrorCode: #3, SetupDat\\DelTemp.pck]"},
        {"neither run-once list can be opened",
         [this] {
             WriteScriptPackage("kvrx10d");
             WriteScriptPackage("DelTemp");
             WriteAll(Registry / "HKEY_LOCAL_MACHINE/SOFTWARE", "a file where the key should be");
             WriteAll(Registry / "HKEY_CURRENT_USER/SOFTWARE", "a file where the key should be");
         },
         Ansi("Program pro úklid nelze zapsat do seznamu programů spouštěných při příštím startu, dočasné "
              "kopie ve složce " +
              TempAnsi() + "Rix7ins.tmp proto zůstanou na disku.")},
    };
    for (const auto& C : Cases)
        for (bool Native : {true, false}) {
            SCOPED_TRACE(std::string(C.Name) + (Native ? ", the system's box" : ", the toolkit's box"));
            fs::remove_all(Medium / "SetupDat");
            fs::remove_all(Registry);
            fs::remove_all(Staging());
            Starts.clear();
            Form.reset();
            auto B = std::make_unique<THeadlessBackend>();
            H = B.get();
            Application->Initialize(std::move(B));
            Form.reset(new TDEMOAutorunF(nullptr));
            C.Arrange();

            std::vector<std::string> Shown;
            H->NativeMessageBoxes = Native;
            H->OnMessageBox = [&](const THeadlessBackend::TMessageBoxRecord& Box) {
                Shown.push_back(Box.Text);
                H->RequestTerminate();
            };
            int Waits = 0;
            bool StayedOpen = false;
            H->OnWait = [&] {
                if (Waits++ == 0) {
                    TRect R = H->Window(Form->Handle())->Bounds;
                    H->MovePointer(R.Left + 200, R.Top + 138);
                    H->PressButton();
                    H->ReleaseButton();
                } else if (auto* Box = dynamic_cast<TMessageForm*>(
                               Screen->FindForm(H->TopWindow(TWindowKind::Dialog)))) {
                    Shown.push_back(Box->Text());
                    H->RequestTerminate();
                } else {
                    StayedOpen = true;
                    H->RequestClose(Form->Handle());
                }
            };
            Form->ShowModal();
            H->OnWait = nullptr;
            H->OnMessageBox = nullptr;

            EXPECT_EQ(Shown, std::vector<std::string>{C.Box});
            EXPECT_FALSE(StayedOpen);
            EXPECT_TRUE(Application->Terminated());
            EXPECT_FALSE(fs::exists(RunOnceValue()));
            EXPECT_FALSE(fs::exists(RunOnceValue("HKEY_CURRENT_USER")));
            EXPECT_EQ(Starts, std::vector<std::string>{}) << "nothing started";
        }
}

TEST_F(TDEMOAutorunFTest, PresentationIsHandedToTheOpenerAndQuitCloses) {
    fs::path Bin = Root / "bin";
    WriteAll(Bin / "xdg-open", "#!/bin/sh\necho \"$@\" >> '" + (Root / "opened").string() + "'\n",
             fs::perms(0755));
    std::string OldPath = getenv("PATH");
    setenv("PATH", (Bin.string() + ":" + OldPath).c_str(), 1);

    EXPECT_FALSE(PressAndRun(200, 82)) << "a missing page changes nothing";
    EXPECT_TRUE(Boxes().empty());
    WriteAll(Medium / "Profil/Default.htm", "<html></html>");
    EXPECT_FALSE(PressAndRun(200, 82));
    // The refused press started no opener; had it done so, that opener's line would come first or make two.
    EXPECT_TRUE(WaitForLines(Root / "opened"));
    EXPECT_EQ(ReadAll(Root / "opened"), (Medium / "Profil/Default.htm").string() + "\n");

    EXPECT_TRUE(PressAndRun(335, 176)) << "quit";
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    setenv("PATH", OldPath.c_str(), 1);
}

TEST_F(TDEMOAutorunFTest, AStagingFolderThatIsALinkIsRefused) {
    fs::create_directories(Root / "elsewhere");
    fs::create_directory_symlink(Root / "elsewhere", Staging());
    WriteScriptPackage("kvrx10d");
    for (auto Step : std::initializer_list<std::function<void()>>{
             [this] { Form->MakeTemp(); }, [this] { CopyPackage("SetupDat\\kvrx10d"); }}) {
        try {
            Step();
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Ansi("Pracovní složka " + TempAnsi() +
                                        "Rix7ins.tmp je odkazem na jiné místo, a proto nebyla použita"));
        }
    }
    EXPECT_TRUE(fs::is_empty(Root / "elsewhere"));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The keyboard alone: Tab to the install area and Enter installs; Esc quits.
TEST_F(TDEMOAutorunFTest, TabToTheInstallAreaAndEnterInstalls) {
    WriteScriptPackage("kvrx10d");
    WriteScriptPackage("DelTemp");
    EXPECT_TRUE(KeysAndRun({{9, false}, {9, false}, {13, false}}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(fs::is_regular_file(RunOnceValue()));
    EXPECT_TRUE(WaitForFile(Root / "kvrx10d.started"));
}

TEST_F(TDEMOAutorunFTest, EscQuits) {
    EXPECT_TRUE(KeysAndRun({{27, false}}));
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_TRUE(Boxes().empty());
}

// Keys typed while the progress window is up do nothing, also when the launcher stays open afterwards (here
// the staged setup program cannot be started): one install, one error, the focus where it was.
TEST_F(TDEMOAutorunFTest, KeysDoNothingDuringTheCopy) {
    WriteAll(Medium / "SetupDat/kvrx10d.pck", "no program at all");
    WriteScriptPackage("DelTemp");
    int Typed = 0;
    H->OnPresent = [&](TNativeWindow W) {
        if (W == Form->Handle() || Typed++ > 0) return;
        for (unsigned Code : {9u, 13u, 32u, 27u, 40u, 13u})
            H->PressKey(Code);
    };
    EXPECT_FALSE(KeysAndRun({{9, true}, {9, true}, {13, false}})) << "Shift+Tab twice: the install area";
    H->OnPresent = nullptr;
    EXPECT_GT(Typed, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind(Ansi("Instalační program "), 0), 0u) << Boxes()[0];
    EXPECT_TRUE(Form->HoverBevel1->FocusMark());
    EXPECT_EQ(H->Window(Form->Handle())->AccessibleFocus, 1);
}

// Keys and clicks that reach the launcher window while a package is copied (the window manager left it the
// focus, or the click landed on it) are dropped when the copy ends, not acted on afterwards: neither Esc nor
// a click on the quit area closes the launcher that stays open after the setup program could not start.
TEST_F(TDEMOAutorunFTest, InputMadeDuringTheCopyIsDropped) {
    WriteAll(Medium / "SetupDat/kvrx10d.pck", "no program at all");
    WriteScriptPackage("DelTemp");
    auto Event = [&](TBackendEvent::TKind Kind, unsigned Key) {
        TBackendEvent E;
        E.Kind = Kind;
        E.KeyCode = Key;
        E.Button = 1;
        E.Pos = {335, 176};
        return E;
    };
    const std::vector<std::vector<TBackendEvent>> Cases = {
        {Event(TBackendEvent::Key, 27)},
        {Event(TBackendEvent::ButtonDown, 0), Event(TBackendEvent::ButtonUp, 0)},
    };
    for (const auto& Input : Cases) {
        SCOPED_TRACE(Input.size());
        const size_t Before = Boxes().size();
        int Copies = 0;
        H->OnPresent = [&](TNativeWindow W) {
            if (W == Form->Handle() || Copies++ > 0) return;
            for (TBackendEvent E : Input) {
                E.Window = Form->Handle();
                H->Queue(E);
            }
        };
        EXPECT_FALSE(PressInstall()) << "the launcher stays open";
        H->OnPresent = nullptr;
        EXPECT_GT(Copies, 0);
        ASSERT_EQ(Boxes().size(), Before + 1);
        EXPECT_EQ(Boxes().back().rfind(Ansi("Instalační program "), 0), 0u) << Boxes().back();
    }
}
