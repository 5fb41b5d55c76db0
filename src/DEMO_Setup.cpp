#include "DEMO_Setup.h"

#include "DEMO_InitForm.h"
#include "DEMO_Texts.h"
#include "vcl/AbruptEnd.h"
#include "vcl/KeyFocus.h"
#include "vcl/Registry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>

namespace {

const char* const StagingFolderName = "Rix7ins.tmp";
const char* const RunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const RunOnceValue = "ClearRix7ins.tmp";
constexpr DWORD ChunkSize = 4096;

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

bool FileExists(const AnsiString& Path) {
    WIN32_FIND_DATAA Found;
    HANDLE Search = FindFirstFileA(Path.c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE) return false;
    FindClose(Search);
    return !(Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file-name part of a stem: what follows its last "\" or ":".
AnsiString FileNamePart(const AnsiString& Stem) {
    size_t Separator = Stem.find_last_of("\\:");
    return Separator == AnsiString::npos ? Stem : Stem.substr(Separator + 1);
}

// A file handle that is closed on every way out of the copy.
class TFileHandle {
  public:
    explicit TFileHandle(HANDLE H) : FHandle(H) {}
    ~TFileHandle() { Close(); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    explicit operator bool() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return FHandle; }
    void Close() {
        if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE FHandle;
};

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

// What tells a source's contents apart without reading them: which file it is, its size, and when it was last
// written and changed. A source rewritten in place while it is copied, even at the same size, differs in
// these afterwards, and what was copied is then neither the old package nor the new one.
struct TSourceMark {
    BY_HANDLE_FILE_INFORMATION File;
    FILE_BASIC_INFO Times;
};

bool MarkSource(HANDLE Source, TSourceMark& Mark) {
    return GetFileInformationByHandle(Source, &Mark.File) &&
           GetFileInformationByHandleEx(Source, FileBasicInfo, &Mark.Times, sizeof Mark.Times);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
    return A.dwVolumeSerialNumber == B.dwVolumeSerialNumber && A.nFileIndexHigh == B.nFileIndexHigh &&
           A.nFileIndexLow == B.nFileIndexLow;
}

bool SameFileTime(const FILETIME& A, const FILETIME& B) {
    return A.dwLowDateTime == B.dwLowDateTime && A.dwHighDateTime == B.dwHighDateTime;
}

} // namespace

// The very file as one writer left it. A file's index alone is not enough: once the file is deleted, the
// next file made may get its index (Linux file systems and FAT reuse them), and another launcher's copy of
// the same name would pass for this one but for its later creation time. The last-write time is no part of
// it: the copy's is taken while its handle is open, and Windows settles a file's times only when the handles
// that wrote it are closed.
bool SameWrite(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
    return SameFile(A, B) && A.nFileSizeHigh == B.nFileSizeHigh && A.nFileSizeLow == B.nFileSizeLow &&
           SameFileTime(A.ftCreationTime, B.ftCreationTime);
}

namespace {

// A name of the file removed (or added) moves its change time too, but not its contents: an open source whose
// name is deleted reads on to its end, whole.
bool SameSource(const TSourceMark& A, const TSourceMark& B) {
    return SameFile(A.File, B.File) && A.File.nFileSizeHigh == B.File.nFileSizeHigh &&
           A.File.nFileSizeLow == B.File.nFileSizeLow &&
           SameFileTime(A.File.ftLastWriteTime, B.File.ftLastWriteTime) &&
           A.Times.LastWriteTime.QuadPart == B.Times.LastWriteTime.QuadPart &&
           (A.Times.ChangeTime.QuadPart == B.Times.ChangeTime.QuadPart ||
            A.File.nNumberOfLinks != B.File.nNumberOfLinks);
}

enum class TCopyEnd { Complete, Failed, Stopped };

// Copies the open source into a new target under the progress window, then closes both, and tells how the
// copy ended. A copy that ends early (an error in the loop, a source that delivered less or more than its
// size, a stop request) has its incomplete target deleted, so that no truncated program is ever started;
// Kept tells when that deletion failed. Errors are shown; a stop is not.
TCopyEnd CopyContents(TComponent* Owner, TFileHandle& Source, const TSourceMark& Mark, std::int64_t Size,
                      const AnsiString& Target, bool& Kept, BY_HANDLE_FILE_INFORMATION& Made) {
    // The bar counts in signed 32 bits; larger sources advance it in coarser steps.
    int Shift = 0;
    while ((Size >> Shift) > INT32_MAX)
        ++Shift;

    std::unique_ptr<TInitForm> Progress(new TInitForm(Owner, static_cast<int>(Size >> Shift)));
    Progress->Show();
    Progress->Update();

    TFileHandle TargetFile(CreateFileA(Target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!TargetFile) throw EFCreateError(Format("Cannot create file %s", {SystemText(Target)}));
    // Should the program be ended before the copy is whole, without coming back here, the copy goes first, as
    // on a stop: no truncated program is left to be started.
    bool Whole = false;
    TUndoAtAbruptEnd Incomplete([&] {
        if (Whole) return;
        TargetFile.Close();
        DeleteFileA(Target.c_str());
    });
    // The blocks of the whole copy are reserved before its first byte: the file system lays it out in one
    // piece, and each write only fills blocks that are there. The size grows with the copy as before, and
    // where nothing can be reserved (a file system without it, a disk too full) the copy goes on as before.
    FILE_ALLOCATION_INFO Reserve{};
    Reserve.AllocationSize.QuadPart = Size;
    SetFileInformationByHandle(TargetFile.Get(), FileAllocationInfo, &Reserve, sizeof Reserve);

    TCopyEnd End = TCopyEnd::Complete;
    AnsiString Error;
    try {
        // On a page of its own: the system copies each chunk between whole pages, not across two.
        alignas(ChunkSize) std::array<char, ChunkSize> Buffer;
        std::int64_t Copied = 0;
        for (;;) {
            if (Application->StopRequested()) {
                End = TCopyEnd::Stopped;
                break;
            }
            // Never more than the size measured at the start, and then one read that must find the end: a
            // source that goes on (a file that grows, a device without end) is not the package.
            const DWORD Wanted = Copied < Size
                                     ? static_cast<DWORD>(std::min<std::int64_t>(ChunkSize, Size - Copied))
                                     : ChunkSize;
            DWORD Read = 0;
            if (!ReadFile(Source.Get(), Buffer.data(), Wanted, &Read, nullptr) ||
                (Copied == Size && Read > 0))
                throw EReadError("Stream read error");
            if (Read > 0) {
                DWORD Written = 0;
                if (!WriteFile(TargetFile.Get(), Buffer.data(), Read, &Written, nullptr) || Written != Read)
                    throw EWriteError("Stream write error");
            }
            Copied += Read;
            Progress->ProgressBar1->SetPosition(static_cast<int>(Copied >> Shift));
            if (Read == 0) break;
        }
        // A source that was cut short, or written to while it was read: what was copied is not the package.
        TSourceMark After;
        if (End == TCopyEnd::Complete &&
            (Copied != Size || !MarkSource(Source.Get(), After) || !SameSource(Mark, After)))
            throw EReadError("Stream read error");
    } catch (const Exception& E) {
        Error = E.Message();
        End = TCopyEnd::Failed;
    }
    Whole = End == TCopyEnd::Complete;
    // Keys and clicks made while the copy took no input waited in the queue; acted on now, they would answer
    // the next message box or press an area unseen.
    Application->DiscardInput();
    if (End == TCopyEnd::Failed) ShowPlainMessage(Error);
    if (End != TCopyEnd::Complete || !GetFileInformationByHandle(TargetFile.Get(), &Made)) Made = {};
    TargetFile.Close();
    Source.Close();
    Kept = End != TCopyEnd::Complete && !DeleteFileA(Target.c_str());
    return End;
}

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

void TDEMOAutorunF::MakeTemp() {
    AnsiString Folder = GetTempDir() + StagingFolderName;
    if (StagingFolderExists(Folder)) return;
    if (!CreateDirectoryA(Folder.c_str(), nullptr)) throw EInOutError(static_cast<int>(GetLastError()));
    FMadeStagingFolder = true;
}

bool TDEMOAutorunF::CopyPackage(const AnsiString& SourceStem, const AnsiString& SourceExt,
                                const AnsiString& TargetExt) {
    TBusyPointer Busy;
    AnsiString Folder = GetTempDir() + StagingFolderName;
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

    bool Kept = false;
    BY_HANDLE_FILE_INFORMATION Made;
    TCopyEnd Ending = CopyContents(this, SourceFile, Mark, Size, Target, Kept, Made);
    Repaint();

    // Asked to stop: quietly, and nothing after this copy runs (nothing registered, nothing started).
    if (Ending == TCopyEnd::Stopped || (Ending == TCopyEnd::Failed && Application->StopRequested())) Abort();
    // The copy's own end decides, not whether a file of that name is there afterwards.
    if (Ending != TCopyEnd::Complete || !FileExists(Target)) {
        ShowInstallError(0, Kept ? Format(Texts::IncompleteCopyKept, {SystemText(Target)}) : "");
        return false;
    }
    FInstallDir = Folder + "\\";
    FCopiesMade.emplace_back(Target, Made);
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
            AnsiString Data = "\"" + GetTempDir() + StagingFolderName + "\\" + "DelTemp" + ".exe" + "\"" +
                              " CanDeleteTempDir=yes";
            AbortWhenStopped();
            Registry.WriteString(RunOnceValue, Data);
            RunOnceRoot = Registry.RootKey();
            Registry.CloseKey();
        } else {
            // Not an error that stops the install: the setup program is started all the same.
            ShowPlainMessage(
                Format(Texts::CleanerNotRegistered, {SystemText(GetTempDir() + StagingFolderName)}));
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
