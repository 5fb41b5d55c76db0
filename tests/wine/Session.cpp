// Holds a Wine session open. While one program runs in it, Wine's own services stay up between the tests'
// programs, so each of them starts in a fraction of a second instead of a second or more.

#include <windows.h>

int main() {
    Sleep(INFINITE);
}
