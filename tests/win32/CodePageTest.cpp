// Windows-1250 and UTF-8, converted by the table built into the stand-in.

#include "win32/posix/Cp1250.h"

#include <gtest/gtest.h>

namespace {

// Exact means that nothing had to be replaced; only such a row is also converted back.
struct TCase {
    const char* What;
    std::string Utf8;
    std::string Ansi;
    bool Exact;
};

TEST(TCp1250Test, ConvertsEachWayAndMarksWhatTheCodePageCannotSpell) {
    const TCase Cases[] = {
        {"ASCII", "Setup.exe", "Setup.exe", true},
        {"Czech", "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD",
         "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD", true},
        {"the euro, quotes and the dash", "\xE2\x82\xAC \xE2\x80\x9E\xE2\x80\x9C \xE2\x80\x93",
         "\x80 \x84\x93 \x96", true},
        {"a letter outside it", "/home/\xC3\xA5se", "/home/?se", false},
        {"Cyrillic", "\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE", "????", false},
        {"a character past the BMP", "a\xF0\x9F\x98\x80z", "a?z", false},
        {"a stray continuation byte", "a\x80z", "a?z", false},
        {"a cut sequence", "a\xC5", "a?", false},
        {"an overlong slash", "a\xC0\xAFz", "a?z", false},
        {"a surrogate", "a\xED\xA0\x80z", "a?z", false},
    };
    for (const TCase& C : Cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unset
        // fails the check.
        bool Exact = !C.Exact;
        EXPECT_EQ(Cp1250::FromUtf8(C.Utf8, &Exact), C.Ansi) << C.What;
        EXPECT_EQ(Exact, C.Exact) << C.What;
        if (C.Exact) {
            EXPECT_EQ(Cp1250::ToUtf8(C.Ansi), C.Utf8) << C.What;
        }
    }
}

TEST(TCp1250Test, EveryDefinedByteRoundTripsAndTheUndefinedOnesAreMarked) {
    int Undefined = 0;
    for (int B = 0; B < 256; ++B) {
        // Built by length, so that byte 0 gives a string of one character, not an empty one.
        const std::string Byte(1, static_cast<char>(B));
        bool Exact;
        const std::string Utf8 = Cp1250::ToUtf8(Byte, &Exact);
        if (!Exact) {
            ++Undefined;
            // U+FFFD in UTF-8, the replacement character.
            EXPECT_EQ(Utf8, "\xEF\xBF\xBD") << B;
            EXPECT_EQ(Cp1250::FromUnicode(Cp1250::ToUnicode(static_cast<unsigned char>(B))), -1) << B;
            continue;
        }
        EXPECT_EQ(Cp1250::FromUtf8(Utf8), Byte) << B;
        EXPECT_EQ(Cp1250::FromUnicode(Cp1250::ToUnicode(static_cast<unsigned char>(B))), B) << B;
    }
    // Without this count, a table that wrongly marked further bytes as undefined would pass
    // through the branch above unnoticed.
    EXPECT_EQ(Undefined, 5) << "0x81, 0x83, 0x88, 0x90 and 0x98";
}

} // namespace
