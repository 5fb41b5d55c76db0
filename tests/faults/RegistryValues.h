#pragma once
// The values the registry fault test writes and checks: each generation of each value has its own length and
// content, so a value that is cut short or mixed from two writes is told from every whole one.

#include <string>

namespace FaultRegistry {

inline const char* const Key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// A name with "../" must stay a value of this key like any other.
inline const char* const Names[] = {"ClearRix7ins.tmp", "Plain", "../../../escaped", "..\\..\\up"};
constexpr int Count = 4;

inline std::string Data(int Index, unsigned Generation) {
    std::string Text = "value " + std::to_string(Index) + " generation " + std::to_string(Generation) + ";";
    size_t Length = (Generation * 7919u + Index * 104729u) % 50000u;
    for (size_t I = 0; I < Length; ++I)
        Text += static_cast<char>('a' + (Generation + I) % 26);
    return Text;
}

} // namespace FaultRegistry
