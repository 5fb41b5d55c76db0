#pragma once
// Errors that carry the message the user sees, word for word, and text formatting.

#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// 8-bit text in the system's ANSI code page (Windows-1250 for the program's own texts).
using AnsiString = std::string;

class Exception : public std::exception {
  public:
    explicit Exception(AnsiString Message) : FMessage(std::move(Message)) {}
    const AnsiString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

  private:
    AnsiString FMessage;
};

// The silent error: it ends what is running like any other, and the general error display shows nothing.
class EAbort : public Exception {
    using Exception::Exception;
};
[[noreturn]] void Abort();

// An operating-system failure with its code; the message is chosen by the code (InOutErrorMessage).
class EInOutError : public Exception {
  public:
    explicit EInOutError(int Code);
    int ErrorCode;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
}; // "Cannot open file %s"
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
}; // "Cannot create file %s"
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
}; // "Stream write error"
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
}; // "Stream read error"
class ERegistryException : public Exception {
    using Exception::Exception;
};
class EInvalidOperation : public Exception {
    using Exception::Exception;
};

// One argument of Format: "%d" takes a number, "%s" a text.
using TFormatArg = std::variant<long long, AnsiString>;
struct TFormatValue : TFormatArg {
    TFormatValue(int V) : TFormatArg(static_cast<long long>(V)) {}
    TFormatValue(long long V) : TFormatArg(V) {}
    TFormatValue(const char* V) : TFormatArg(AnsiString(V)) {}
    TFormatValue(AnsiString V) : TFormatArg(std::move(V)) {}
};

// Replaces each "%d" and "%s" in turn with the next argument; "%%" is one "%". A placeholder without an
// argument of its kind raises an Exception naming the format.
AnsiString Format(std::string_view Fmt, const std::vector<TFormatValue>& Args);

// The message of the in-out error for a system error code: 2 "File not found", 3 "Invalid filename",
// 4 "Too many open files", 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full",
// 106 "Invalid numeric input", any other "I/O error %d".
AnsiString InOutErrorMessage(int Code);

// The system's own description of a Windows error code, e.g. 2 "The system cannot find the file specified.".
// Some descriptions name the file concerned by an insert ("%1 is not a valid Win32 application."): Subject
// fills it. A description with an insert that nothing fills is not shown half-made: "System error %d" is.
AnsiString SysErrorMessage(unsigned Code, const AnsiString& Subject = AnsiString());

// A text from the system (a path, the system's words) to be put into a message: it is in the system's ANSI
// code page, which need not be the program's. Where the two differ, it is marked (SystemTextStart, the text,
// SystemTextEnd) for the back end to convert as the system's; elsewhere, and in plain ASCII, it is left as it
// is.
AnsiString SystemText(const AnsiString& Text);
constexpr char SystemTextStart = '\x0E', SystemTextEnd = '\x0F'; // shift out, shift in
// Hands each part of a text to Part in turn, with whether it is the system's; the marks are no part of any.
template <typename F> void ForEachTextPart(std::string_view Text, F Part) {
    bool System = false;
    size_t Start = 0;
    for (size_t I = 0; I <= Text.size(); ++I) {
        if (I < Text.size() && Text[I] != SystemTextStart && Text[I] != SystemTextEnd) continue;
        if (I > Start) Part(Text.substr(Start, I - Start), System);
        if (I < Text.size()) System = Text[I] == SystemTextStart;
        Start = I + 1;
    }
}
