#include "vcl/Forms.h"

#include "win32/Win32.h"

#include <cstdio>

AnsiString TitleFromPath(const AnsiString& Path) {
    const size_t Slash = Path.find_last_of("\\/");
    AnsiString Name = Slash == AnsiString::npos ? Path : Path.substr(Slash + 1);
    Name = Name.substr(0, Name.find('.'));
    for (size_t I = 1; I < Name.size(); ++I)
        if (Name[I] >= 'A' && Name[I] <= 'Z') Name[I] = static_cast<char>(Name[I] - 'A' + 'a');
    return Name;
}

AnsiString TApplication::Title() const {
    char Path[256] = {};
    const DWORD Length = GetModuleFileNameA(nullptr, Path, sizeof Path - 1);
    return TitleFromPath(AnsiString(Path, Length < sizeof Path ? Length : 0));
}

AnsiString ErrorDisplayText(const AnsiString& Message) {
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') return Message + ".";
    return Message;
}

void TApplication::HandleException(const std::exception& E) {
    if (dynamic_cast<const EAbort*>(&E)) return;
    const auto* X = dynamic_cast<const Exception*>(&E);
    MessageBox(ErrorDisplayText(X ? X->Message() : AnsiString(E.what())), Title(), MB_OK | MB_ICONSTOP);
}

void ShowPlainMessage(const AnsiString& Text) {
    Application->MessageBox(Text, Application->Title(), MB_OK);
}

// The last-resort handler. When even the message box fails (no window system at all), the message goes to
// the standard error stream instead.
int RunProgram(const std::function<void()>& Body) {
    try {
        Body();
        return 0;
    } catch (const std::exception& E) {
        try {
            Application->HandleException(E);
        } catch (const std::exception&) {
            // Most often the same failure again (no window system): the one sentence says it all.
            std::fputs(E.what(), stderr);
            std::fputc('\n', stderr);
        }
        return 1;
    }
}
