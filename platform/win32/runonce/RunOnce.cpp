// What Windows does with the run-once lists when the user logs on, for the stand-in's registry store, as a
// program of its own; a program that writes a run-once value carries the same runner to the next log-on
// itself (win32/posix/RunOnceLists.h).

#include "win32/posix/RunOnceLists.h"

int main() {
    return Posix::RunOnceLists();
}
