// Reads the system's message box that a program of the session shows, as its user sees it, and answers it
// with OK: its caption on one line, then its text, both in UTF-8, then the name of the window that owns it
// ("none" when none does) and whether the box lies above it ("above" or "below"). Ends with 1 when no box
// shows within 60 s.
//   wine_box_text                     the box
//   wine_box_text reason CODE SUBJECT the system's own words for the error code, its insert filled with
//                                     SUBJECT, in UTF-8: what the box is to say
//   wine_box_text code-page           the system's ANSI code page

#include <windows.h>
// (after windows.h, which it needs)
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

BOOL CALLBACK FindBox(HWND Candidate, LPARAM Found) {
    wchar_t Class[16] = {};
    GetClassNameW(Candidate, Class, 16);
    if (std::wstring(Class) != L"#32770" || !IsWindowVisible(Candidate)) return TRUE;
    *reinterpret_cast<HWND*>(Found) = Candidate;
    return FALSE;
}

void PutLine(const wchar_t* Text) {
    char Bytes[2048] = {};
    const int N = WideCharToMultiByte(CP_UTF8, 0, Text, -1, Bytes, sizeof Bytes, nullptr, nullptr);
    std::fwrite(Bytes, 1, N > 0 ? static_cast<size_t>(N - 1) : 0, stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main() {
    // The arguments as given, in full: the 8-bit ones hold only what the ANSI code page spells.
    int Count = 0;
    wchar_t** Args = CommandLineToArgvW(GetCommandLineW(), &Count);
    if (Args && Count == 2 && std::wstring(Args[1]) == L"code-page") {
        std::printf("%u\n", GetACP());
        return 0;
    }
    if (Args && Count == 4 && std::wstring(Args[1]) == L"reason") {
        wchar_t Text[1024] = {};
        DWORD_PTR Inserts[] = {reinterpret_cast<DWORD_PTR>(Args[3])};
        DWORD Length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                                      static_cast<DWORD>(std::wcstoul(Args[2], nullptr, 10)), 0, Text, 1024,
                                      reinterpret_cast<va_list*>(Inserts));
        while (Length > 0 &&
               (Text[Length - 1] == L'\r' || Text[Length - 1] == L'\n' || Text[Length - 1] == L' '))
            Text[--Length] = L'\0';
        PutLine(Text);
        return Length > 0 ? 0 : 1;
    }
    HWND Box = nullptr;
    for (int I = 0; I < 600 && !Box; ++I) {
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&Box));
        if (!Box) Sleep(100);
    }
    if (!Box) {
        std::puts("no box");
        return 1;
    }
    wchar_t Text[1024] = {};
    GetWindowTextW(Box, Text, 1024);
    PutLine(Text);
    GetDlgItemTextW(Box, 0xFFFF, Text, 1024); // the box's text
    PutLine(Text);
    const HWND Owner = GetWindow(Box, GW_OWNER);
    bool Above = false;
    for (HWND W = GetWindow(Box, GW_HWNDNEXT); W && Owner && !Above; W = GetWindow(W, GW_HWNDNEXT))
        Above = W == Owner;
    Text[0] = L'\0';
    if (Owner) GetWindowTextW(Owner, Text, 1024);
    PutLine(Owner ? Text : L"none");
    std::puts(Above ? "above" : "below");
    std::fflush(stdout);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    return 0;
}
