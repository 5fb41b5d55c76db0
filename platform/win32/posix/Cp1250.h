#pragma once
// Windows-1250, the program's own code page, with its table built in: the system's converters may lack it
// (glibc's gconv module for it is split off on some distributions).

#include <string>
#include <string_view>

namespace Cp1250 {

// The Unicode code point of a byte; U+FFFD for the five bytes the code page leaves undefined.
char32_t ToUnicode(unsigned char C);
// The byte for a code point, or -1 when the code page has no such character.
int FromUnicode(char32_t U);

// Windows-1250 text as UTF-8. An undefined byte becomes U+FFFD and clears Exact (when given).
std::string ToUtf8(std::string_view Text, bool* Exact = nullptr);
// UTF-8 text as Windows-1250. A character the code page lacks, or a sequence that is not UTF-8, becomes one
// '?', as Windows marks a loss, and clears Exact (when given).
std::string FromUtf8(std::string_view Text, bool* Exact = nullptr);

} // namespace Cp1250
