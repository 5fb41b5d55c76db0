// Holds a Wine session open. While one program runs in it, Wine's own services stay up between the tests'
// programs, so each of them starts in a fraction of a second instead of a second or more.
//
// Its main runs only once Wine has booted the session (services up, run-once entries done), and then it says
// "ready": the caller waits for that word, so that no later program of the tests is the one whose start boots
// the session and hands its output to the services, which keep it open for as long as they run.

#include <windows.h>

#include <cstdio>

int main() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    Sleep(INFINITE);
}
