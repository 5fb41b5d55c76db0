#pragma once
// The files of an install: finding a package, telling one file's contents apart from another's, and copying a
// package into the staging folder under the progress window.

#include "vcl/Classes.h"
#include "win32/Win32.h"

#include <cstdint>

// Whether a file (not a folder) of that path is there.
bool FileExists(const AnsiString& Path);

// The file-name part of a stem: what follows its last "\" or ":".
AnsiString FileNamePart(const AnsiString& Stem);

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

// What tells a source's contents apart without reading them: which file it is, its size, and when it was last
// written and changed. A source rewritten in place while it is copied, even at the same size, differs in
// these afterwards, and what was copied is then neither the old package nor the new one.
struct TSourceMark {
    BY_HANDLE_FILE_INFORMATION File;
    FILE_BASIC_INFO Times;
};

// Takes the open source's mark; false when the system cannot tell it.
bool MarkSource(HANDLE Source, TSourceMark& Mark);

// Whether a file is still the one that a writer left (A and B as GetFileInformationByHandle tells them).
bool SameWrite(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B);

// An open source to be copied, as it was when it was opened.
struct TCopySource {
    TFileHandle& File;
    const TSourceMark& Mark;
    std::int64_t Size;
};

enum class TCopyEnd { Complete, Failed, Stopped };

struct TCopyResult {
    TCopyEnd End = TCopyEnd::Failed;
    bool Kept = false;                 // an incomplete copy that could not be deleted
    BY_HANDLE_FILE_INFORMATION Made{}; // the complete copy as it was written; zeros for any other end
};

// Copies the open source into a new target under the progress window, then closes both, and tells how the
// copy ended. A copy that ends early (an error in the loop, a source that delivered less or more than its
// size, a stop request) has its incomplete target deleted, so that no truncated program is ever started.
// Errors are shown; a stop is not.
TCopyResult CopyContents(TComponent* Owner, const TCopySource& Source, const AnsiString& Target);
