#include "DEMO_Setup.h"

#include "DEMO_Files.h"
#include "DEMO_Texts.h"
#include "vcl/KeyFocus.h"
#include "vcl/Registry.h"

#include <initializer_list>
#include <memory>

namespace {

const char* const StagingFolderName = "Rix7ins.tmp";
const char* const RunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const RunOnceValue = "ClearRix7ins.tmp";

// Whether the staging folder exists. A link there (a symbolic link, a junction) would send the copies and the
// cleaner somewhere else, and a folder that someone else owns or may change would let them swap the copies
// before they are started: both are refused rather than used.
bool StagingFolderExists(const AnsiString& Path) {
    DWORD Attributes = GetFileAttributesA(Path.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES || !(Attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw Exception(Format(Texts::StagingFolderIsLink, {SystemText(Path)}));
    if (!FolderIsUsersOwn(Path.c_str()))
        throw Exception(Format(Texts::StagingFolderNotOwn, {SystemText(Path)}));
    return true;
}

// Opens the run-once list that the cleaner goes into: the machine's first, else the user's own. Only an
// administrator may write the machine's, and the launcher runs with the user's rights; Windows runs the
// user's list at that user's next log-on, which is all the cleaner needs for a folder in the user's own
// temporary folder. False when neither can be opened.
bool OpenRunOnceKey(TRegistry& Registry) {
    for (HKEY Root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        Registry.SetRootKey(Root);
        if (Registry.OpenKey(RunOnceKey)) return true;
    }
    return false;
}

// A stop request (a signal, the display lost, the session ending) also ends a message box that is open; the
// sequence goes on from there and must then neither register nor start anything.
void AbortWhenStopped() {
    if (Application->StopRequested()) Abort();
}

// The hourglass for the whole application while a package is copied; the earlier pointer comes back on
// every way out, also when an error leaves the copy.
class TBusyPointer {
  public:
    TBusyPointer() : FSaved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~TBusyPointer() { Restore(); }
    TBusyPointer(const TBusyPointer&) = delete;
    TBusyPointer& operator=(const TBusyPointer&) = delete;
    void Restore() {
        if (FRestored) return;
        Screen->SetCursor(FSaved);
        FRestored = true;
    }

  private:
    TCursor FSaved;
    bool FRestored = false;
};

} // namespace

AnsiString InstallErrorTitle() {
    return Texts::InstallError;
}

TDEMOAutorunF::TDEMOAutorunF(TComponent* AOwner) : TForm(AOwner) {
    LoadLayout("DEMOAutorunF", {Field("Image1", Image1), Field("HoverBevel1", HoverBevel1),
                                Field("HoverBevel5", HoverBevel5), Field("HoverBevel0", HoverBevel0),
                                Method("HoverBevel1Click", this, &TDEMOAutorunF::HoverBevel1Click),
                                Method("HoverBevel5Click", this, &TDEMOAutorunF::HoverBevel5Click),
                                Method("HoverBevel0Click", this, &TDEMOAutorunF::HoverBevel0Click),
                                Method("FormCreate", this, &TDEMOAutorunF::FormCreate)});
    // The three areas from the keyboard as well; Esc quits, as the quit area does.
    SetKeyFocus(std::make_unique<TKeyFocus>(
        *this, std::vector<TControl*>{HoverBevel0, HoverBevel1, HoverBevel5}, HoverBevel5));
}

void TDEMOAutorunF::FormCreate(TObject*) {
    SetDoubleBuffered(true);
}

void TDEMOAutorunF::HoverBevel0Click(TObject*) {
    ShellExecuteA(nullptr, "Open", "Profil/Default.htm", nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void TDEMOAutorunF::HoverBevel5Click(TObject*) {
    Close();
}

void TDEMOAutorunF::HoverBevel1Click(TObject*) {
    FPackageName = "kvrx10d";
    InstallDemo();
}

AnsiString TDEMOAutorunF::GetTempDir() {
    // A path longer than the buffer is answered with the size it needs; ask again with that size. Without a
    // temporary folder the copies would land beside the launcher, on the medium: refuse instead.
    AnsiString Path(MAX_PATH, '\0');
    for (;;) {
        DWORD Length = GetTempPathAnsi(static_cast<DWORD>(Path.size()), Path.data());
        if (Length == 0) throw Exception(Format(Texts::NoTemporaryFolder, {SysErrorMessage(GetLastError())}));
        bool Fits = Length < Path.size();
        Path.resize(Length);
        if (Fits) return Path;
    }
}

AnsiString TDEMOAutorunF::StagingFolder() {
    return GetTempDir() + StagingFolderName;
}

void TDEMOAutorunF::MakeTemp() {
    AnsiString Folder = StagingFolder();
    if (StagingFolderExists(Folder)) return;
    if (!CreateDirectoryA(Folder.c_str(), nullptr)) throw EInOutError(static_cast<int>(GetLastError()));
    FMadeStagingFolder = true;
}

bool TDEMOAutorunF::CopyPackage(const AnsiString& SourceStem, const AnsiString& SourceExt,
                                const AnsiString& TargetExt) {
    TBusyPointer Busy;
    AnsiString Folder = StagingFolder();
    AnsiString Target = Folder + "\\" + FileNamePart(SourceStem) + TargetExt;

    if (StagingFolderExists(Folder))
        DeleteFileA(Target.c_str());
    else if (CreateDirectoryA(Folder.c_str(), nullptr))
        FMadeStagingFolder = true;
    else
        throw EInOutError(static_cast<int>(GetLastError()));

    AnsiString Source = SourceStem + SourceExt;
    if (!FileExists(Source)) {
        Busy.Restore();
        ShowInstallError(3, SystemText(Source));
        return false;
    }

    // Only a file on a disk: a pipe or a device could keep the copy waiting, or never end.
    TFileHandle SourceFile(
        CreateFileA(Source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    TSourceMark Mark;
    if (!SourceFile || GetFileType(SourceFile.Get()) != FILE_TYPE_DISK || !MarkSource(SourceFile.Get(), Mark))
        throw EFOpenError(Format("Cannot open file %s", {SystemText(Source)}));

    // The size in full: the high part tells sources of 4 GiB and more apart.
    LONG StartHigh = 0, EndHigh = 0;
    DWORD Start = SetFilePointer(SourceFile.Get(), 0, &StartHigh, FILE_CURRENT);
    DWORD End = SetFilePointer(SourceFile.Get(), 0, &EndHigh, FILE_END);
    SetFilePointer(SourceFile.Get(), static_cast<LONG>(Start), &StartHigh, FILE_BEGIN);
    std::int64_t Size = (static_cast<std::int64_t>(EndHigh) << 32 | End) -
                        (static_cast<std::int64_t>(StartHigh) << 32 | Start);

    const TCopyResult Copy = CopyContents(this, {SourceFile, Mark, Size}, Target);
    Repaint();

    // Asked to stop: quietly, and nothing after this copy runs (nothing registered, nothing started).
    if (Copy.End == TCopyEnd::Stopped || (Copy.End == TCopyEnd::Failed && Application->StopRequested()))
        Abort();
    // The copy's own end decides, not whether a file of that name is there afterwards.
    if (Copy.End != TCopyEnd::Complete || !FileExists(Target)) {
        ShowInstallError(0, Copy.Kept ? Format(Texts::IncompleteCopyKept, {SystemText(Target)}) : "");
        return false;
    }
    FInstallDir = Folder + "\\";
    FCopiesMade.emplace_back(Target, Copy.Made);
    return true;
}

void TDEMOAutorunF::ShowInstallError(int Code, const AnsiString& Detail) {
    AnsiString Text = Detail.empty() ? Format("ErrorCode: #%d", {Code})
                                     : Format("%s [ErrorCode: #%d, %s]", {InstallErrorTitle(), Code, Detail});
    ShowPlainMessage(Text);
}

void TDEMOAutorunF::InstallDemo() {
    FMadeStagingFolder = false;
    FCopiesMade.clear();
    MakeTemp();
    if (!CopyPackage("SetupDat\\" + FPackageName, ".pck", ".exe")) return;
    HKEY RunOnceRoot = nullptr; // the list the cleaner went into
    if (CopyPackage("SetupDat\\DelTemp", ".pck", ".exe")) {
        TRegistry Registry;
        if (OpenRunOnceKey(Registry)) {
            AnsiString Data =
                "\"" + StagingFolder() + "\\" + "DelTemp" + ".exe" + "\"" + " CanDeleteTempDir=yes";
            AbortWhenStopped();
            Registry.WriteString(RunOnceValue, Data);
            RunOnceRoot = Registry.RootKey();
            Registry.CloseKey();
        } else {
            // Not an error that stops the install: the setup program is started all the same.
            ShowPlainMessage(Format(Texts::CleanerNotRegistered, {SystemText(StagingFolder())}));
        }
    }
    AnsiString CommandLine = "\"" + FInstallDir + FPackageName + "\"";
    AbortWhenStopped();
    if (!RunSetup(CommandLine)) {
        DWORD Reason = GetLastError();
        AnsiString Program = FInstallDir + FPackageName + ".exe";
        WithdrawInstall(RunOnceRoot);
        throw Exception(Format(Texts::CannotStart, {SystemText(Program), SysErrorMessage(Reason, Program)}));
    }
    Close();
}

// A setup program that cannot be started leaves nothing behind: not the cleaner's entry, which could not run
// from there either, nor the copies, nor the staging folder when this install made it and nothing else is in
// it. A press after that starts from the beginning.
void TDEMOAutorunF::WithdrawInstall(HKEY RunOnceRoot) {
    if (RunOnceRoot != nullptr) {
        TRegistry Registry;
        Registry.SetRootKey(RunOnceRoot);
        if (Registry.OpenKey(RunOnceKey)) Registry.DeleteValue(RunOnceValue);
    }
    // Only a copy that is still the file this install wrote: another launcher's copy of the same name, or one
    // it is writing now (which no one else may open), is left to it.
    for (const auto& [Path, Made] : FCopiesMade) {
        BY_HANDLE_FILE_INFORMATION Now;
        TFileHandle Copy(CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        const bool Ours = Copy && GetFileInformationByHandle(Copy.Get(), &Now) && SameWrite(Now, Made);
        Copy.Close();
        if (Ours) DeleteFileA(Path.c_str());
    }
    // Windows removes only an empty folder: anything someone else put there keeps it.
    if (FMadeStagingFolder) RemoveDirectoryA(FInstallDir.substr(0, FInstallDir.size() - 1).c_str());
}

bool TDEMOAutorunF::RunSetup(const AnsiString& CommandLine) {
    STARTUPINFOA StartupInfo{};
    PROCESS_INFORMATION ProcessInfo{};
    StartupInfo.cb = sizeof StartupInfo;
    StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    StartupInfo.wShowWindow = SW_SHOW;
    AnsiString Line = CommandLine; // the system may write into the command line it is given
    if (!CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &StartupInfo,
                        &ProcessInfo))
        return false;
    CloseHandle(ProcessInfo.hThread);
    CloseHandle(ProcessInfo.hProcess);
    return true;
}
