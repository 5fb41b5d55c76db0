#include "vcl/SysUtils.h"
#include "win32/Win32.h"

AnsiString SysErrorMessage(unsigned Code) {
    char Text[512];
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code,
                                  0, Text, sizeof Text, nullptr);
    while (Length > 0 && (Text[Length - 1] == '\r' || Text[Length - 1] == '\n'))
        --Length;
    return Length ? AnsiString(Text, Length) : Format("System error %d", {static_cast<long long>(Code)});
}
