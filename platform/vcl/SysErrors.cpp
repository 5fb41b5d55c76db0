#include "vcl/SysUtils.h"
#include "win32/Win32.h"

#include <algorithm>

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// Fills each insert "%1" (also with its format, "%1!s!") with Subject; false for any other insert, or for
// "%1" without a subject.
bool FillInserts(const AnsiString& Text, const AnsiString& Subject, AnsiString& Filled) {
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '%' || I + 1 == Text.size() || !IsDigit(Text[I + 1])) {
            Filled += Text[I];
            continue;
        }
        size_t End = I + 1;
        while (End < Text.size() && IsDigit(Text[End]))
            ++End;
        if (Text.compare(I + 1, End - I - 1, "1") != 0 || Subject.empty()) return false;
        if (End < Text.size() && Text[End] == '!') {
            const size_t Close = Text.find('!', End + 1);
            if (Close == AnsiString::npos) return false;
            End = Close + 1;
        }
        Filled += Subject;
        I = End - 1;
    }
    return true;
}

} // namespace

AnsiString SysErrorMessage(unsigned Code, const AnsiString& Subject) {
    char Text[512];
    // The inserts are left in the text, to be filled here: the system would read arguments for every one.
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code,
                                  0, Text, sizeof Text, nullptr);
    while (Length > 0 && (Text[Length - 1] == '\r' || Text[Length - 1] == '\n' || Text[Length - 1] == ' '))
        --Length;
    AnsiString Filled;
    if (Length > 0 && FillInserts(AnsiString(Text, Length), Subject, Filled)) return SystemText(Filled);
    return Format("System error %d", {static_cast<long long>(Code)});
}

AnsiString SystemText(const AnsiString& Text) {
    static const bool Differs = GetACP() != 1250;
    if (!Differs ||
        std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
        return Text;
    AnsiString Marked(1, SystemTextStart);
    for (char C : Text)
        if (C != SystemTextStart && C != SystemTextEnd) Marked += C;
    return Marked + SystemTextEnd;
}
