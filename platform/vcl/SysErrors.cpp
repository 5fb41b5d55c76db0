#include "vcl/SysUtils.h"

#ifdef _WIN32
#include <windows.h>

AnsiString SysErrorMessage(unsigned Code) {
    char Text[512];
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code,
                                  0, Text, sizeof Text, nullptr);
    while (Length > 0 && (Text[Length - 1] == '\r' || Text[Length - 1] == '\n'))
        --Length;
    return Length ? AnsiString(Text, Length) : Format("System error %d", {static_cast<long long>(Code)});
}

#else

// Windows' own words for the codes the services report.
AnsiString SysErrorMessage(unsigned Code) {
    switch (Code) {
    case 2:
        return "The system cannot find the file specified.";
    case 3:
        return "The system cannot find the path specified.";
    case 5:
        return "Access is denied.";
    case 8:
        return "Not enough memory resources are available to process this command.";
    case 32:
        return "The process cannot access the file because it is being used by another process.";
    case 80:
        return "The file exists.";
    case 112:
        return "There is not enough space on the disk.";
    case 183:
        return "Cannot create a file when that file already exists.";
    case 193:
        return "The file is not a valid application.";
    default:
        return Format("System error %d", {static_cast<long long>(Code)});
    }
}
#endif
