#include "DEMO_Files.h"

#include "DEMO_InitForm.h"
#include "vcl/AbruptEnd.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr DWORD ChunkSize = 4096;

bool SameFile(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
    return A.dwVolumeSerialNumber == B.dwVolumeSerialNumber && A.nFileIndexHigh == B.nFileIndexHigh &&
           A.nFileIndexLow == B.nFileIndexLow;
}

bool SameFileTime(const FILETIME& A, const FILETIME& B) {
    return A.dwLowDateTime == B.dwLowDateTime && A.dwHighDateTime == B.dwHighDateTime;
}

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

} // namespace

bool FileExists(const AnsiString& Path) {
    WIN32_FIND_DATAA Found;
    HANDLE Search = FindFirstFileA(Path.c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE) return false;
    FindClose(Search);
    return !(Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

AnsiString FileNamePart(const AnsiString& Stem) {
    size_t Separator = Stem.find_last_of("\\:");
    return Separator == AnsiString::npos ? Stem : Stem.substr(Separator + 1);
}

bool MarkSource(HANDLE Source, TSourceMark& Mark) {
    return GetFileInformationByHandle(Source, &Mark.File) &&
           GetFileInformationByHandleEx(Source, FileBasicInfo, &Mark.Times, sizeof Mark.Times);
}

// The very file as one writer left it. A file's index alone is not enough: once the file is deleted, the
// next file made may get its index (Linux file systems and FAT reuse them), and another launcher's copy of
// the same name would pass for this one but for its later creation time. The last-write time is no part of
// it: the copy's is taken while its handle is open, and Windows settles a file's times only when the handles
// that wrote it are closed.
bool SameWrite(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
    return SameFile(A, B) && A.nFileSizeHigh == B.nFileSizeHigh && A.nFileSizeLow == B.nFileSizeLow &&
           SameFileTime(A.ftCreationTime, B.ftCreationTime);
}

TCopyResult CopyContents(TComponent* Owner, const TCopySource& Source, const AnsiString& Target) {
    const std::int64_t Size = Source.Size;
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
            if (!ReadFile(Source.File.Get(), Buffer.data(), Wanted, &Read, nullptr) ||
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
            (Copied != Size || !MarkSource(Source.File.Get(), After) || !SameSource(Source.Mark, After)))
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
    TCopyResult Result;
    Result.End = End;
    if (End != TCopyEnd::Complete || !GetFileInformationByHandle(TargetFile.Get(), &Result.Made))
        Result.Made = {};
    TargetFile.Close();
    Source.File.Close();
    Result.Kept = End != TCopyEnd::Complete && !DeleteFileA(Target.c_str());
    return Result;
}
