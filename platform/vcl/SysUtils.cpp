#include "vcl/SysUtils.h"

#include <string>

AnsiString InOutErrorMessage(int Code) {
    switch (Code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return Format("I/O error %d", {Code});
    }
}

void Abort() {
    throw EAbort("Operation aborted");
}

EInOutError::EInOutError(int Code) : Exception(InOutErrorMessage(Code)), ErrorCode(Code) {}

namespace {
[[noreturn]] void FormatError(std::string_view Fmt) {
    throw Exception("Format '" + AnsiString(Fmt) + "' invalid or incompatible with argument");
}
} // namespace

AnsiString Format(std::string_view Fmt, const std::vector<TFormatValue>& Args) {
    AnsiString Result;
    Result.reserve(Fmt.size() + 16);
    size_t Next = 0;
    for (size_t I = 0; I < Fmt.size(); ++I) {
        if (Fmt[I] != '%') {
            Result += Fmt[I];
            continue;
        }
        if (++I == Fmt.size()) FormatError(Fmt);
        const char Kind = Fmt[I];
        if (Kind == '%') {
            Result += '%';
            continue;
        }
        if ((Kind != 'd' && Kind != 's') || Next == Args.size()) FormatError(Fmt);
        const TFormatArg& Arg = Args[Next++];
        if (Kind == 'd' && std::holds_alternative<long long>(Arg))
            Result += std::to_string(std::get<long long>(Arg));
        else if (Kind == 's' && std::holds_alternative<AnsiString>(Arg))
            Result += std::get<AnsiString>(Arg);
        else
            FormatError(Fmt);
    }
    return Result;
}
