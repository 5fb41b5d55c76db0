// Holds a file open as a program of the user's would, sharing it with no one, so that it cannot be deleted,
// for the cleaner's test: says "held" once it has the file, and keeps it until it is ended.
//   wine_hold FILE

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: wine_hold FILE\n", stderr);
        return 2;
    }
    HANDLE File =
        CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "wine_hold: %s cannot be opened (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    Sleep(INFINITE);
}
