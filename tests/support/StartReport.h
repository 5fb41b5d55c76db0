#pragma once
// Every start through the services' CreateProcessA, told by a test program linked with setup_report_starts()
// (tests/CMakeLists.txt): a test that must see that nothing was started reads what was told, instead of
// waiting for a sign that never comes.

#include <string>

// "<1|0> <command line>", once CreateProcessA has answered (the stand-in answers after the program's exec).
// By default a line "started <1|0> <command line>" on standard output; a test program may define its own.
void TellStart(const std::string& Report);
