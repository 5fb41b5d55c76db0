// The temporary folder in a form the ANSI code page can spell (Win32.h).

#include "win32/Win32.h"

#include <string>

namespace {

// The wide text in the ANSI code page, and whether it spells the same text: a character the code page lacks
// comes out as "?" or as a similar letter, and back it is another character.
bool ToAnsi(const std::wstring& Wide, std::string& Ansi) {
    const int Size = static_cast<int>(Wide.size());
    const int N = WideCharToMultiByte(CP_ACP, 0, Wide.data(), Size, nullptr, 0, nullptr, nullptr);
    if (N <= 0) return false;
    Ansi.assign(static_cast<size_t>(N), '\0');
    WideCharToMultiByte(CP_ACP, 0, Wide.data(), Size, Ansi.data(), N, nullptr, nullptr);
    const int Back = MultiByteToWideChar(CP_ACP, 0, Ansi.data(), N, nullptr, 0);
    std::wstring Again(static_cast<size_t>(Back > 0 ? Back : 0), L'\0');
    if (Back > 0) MultiByteToWideChar(CP_ACP, 0, Ansi.data(), N, Again.data(), Back);
    return Again == Wide;
}

// Asks a "length or size needed" call until its answer fits; empty when it fails.
template <class TCall> std::wstring AskWide(TCall Call) {
    std::wstring Text(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD N = Call(static_cast<DWORD>(Text.size()), Text.data());
        if (N == 0) return std::wstring();
        const bool Fits = N < Text.size();
        Text.resize(Fits ? N : N + 1);
        if (Fits) return Text;
    }
}

} // namespace

DWORD GetTempPathAnsi(DWORD nBufferLength, LPSTR lpBuffer) {
    const std::wstring Long = AskWide([](DWORD Size, LPWSTR Buffer) { return GetTempPathW(Size, Buffer); });
    if (Long.empty()) return 0;
    std::string Ansi;
    if (!ToAnsi(Long, Ansi)) {
        const std::wstring Short =
            AskWide([&](DWORD Size, LPWSTR Buffer) { return GetShortPathNameW(Long.c_str(), Buffer, Size); });
        if (Short.empty() || !ToAnsi(Short, Ansi)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        if (Ansi.empty() || Ansi.back() != '\\') Ansi += '\\';
    }
    // By GetTempPathA's rule: the length when it fits with its terminating zero, else the size it needs.
    if (lpBuffer == nullptr || Ansi.size() + 1 > nBufferLength) return static_cast<DWORD>(Ansi.size() + 1);
    Ansi.copy(lpBuffer, Ansi.size());
    lpBuffer[Ansi.size()] = '\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(Ansi.size());
}
