/*
 * Converts text between Windows-1250 and UTF-8 one character at a time, with Unicode code points
 * as the middle step. Bytes below 0x80 stand for themselves in both directions; the rest go
 * through one table, indexed directly towards Unicode and searched on the way back. Both string
 * conversions run to the end of the text whatever they meet, putting a substitute for what cannot
 * be converted and reporting the loss through the optional flag.
 */
#include "Cp1250.h"

namespace {

// From 0x80 up; 0xFFFD marks the bytes the code page leaves undefined.
constexpr char16_t High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Three bytes are the longest form needed, since every table entry lies below U+10000: 0x20AC
// gives E2 82 AC.
void AppendUtf8(std::string& Out, char32_t U) {
    if (U < 0x80) {
        Out += static_cast<char>(U);
    } else if (U < 0x800) {
        Out += static_cast<char>(0xC0 | (U >> 6));
        Out += static_cast<char>(0x80 | (U & 0x3F));
    } else {
        Out += static_cast<char>(0xE0 | (U >> 12));
        Out += static_cast<char>(0x80 | ((U >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (U & 0x3F));
    }
}

// The code point that starts at Text[At], and its length; 0 for a sequence that is not UTF-8 (a stray or
// missing continuation, an overlong form, a surrogate, past U+10FFFF).
char32_t DecodeUtf8(std::string_view Text, size_t At, size_t& Length) {
    const unsigned char Lead = static_cast<unsigned char>(Text[At]);
    // Stays 1 on every failure, so the caller can always step forward.
    Length = 1;
    if (Lead < 0x80) return Lead;
    size_t Extra;
    // Least is the smallest value that needs this many bytes; C1 81 decodes to 0x41, below 0x80,
    // and is refused as overlong.
    char32_t U, Least;
    if ((Lead & 0xE0) == 0xC0) {
        Extra = 1, U = Lead & 0x1F, Least = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        Extra = 2, U = Lead & 0x0F, Least = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        Extra = 3, U = Lead & 0x07, Least = 0x10000;
    } else {
        return 0;
    }
    // The count left includes the lead byte, so it must exceed Extra; this keeps the loop inside
    // the text.
    if (Text.size() - At <= Extra) return 0;
    for (size_t I = 1; I <= Extra; ++I) {
        const unsigned char Next = static_cast<unsigned char>(Text[At + I]);
        if ((Next & 0xC0) != 0x80) return 0;
        U = (U << 6) | (Next & 0x3F);
    }
    if (U < Least || U > 0x10FFFF || (U >= 0xD800 && U <= 0xDFFF)) return 0;
    Length = 1 + Extra;
    return U;
}

} // namespace

namespace Cp1250 {

char32_t ToUnicode(unsigned char C) {
    return C < 0x80 ? C : High[C - 0x80];
}

int FromUnicode(char32_t U) {
    if (U < 0x80) return static_cast<int>(U);
    // Without this test the search would match an undefined slot and answer 0x81.
    if (U == 0xFFFD) return -1;
    for (int I = 0; I < 128; ++I)
        if (High[I] == U) return 0x80 + I;
    return -1;
}

std::string ToUtf8(std::string_view Text, bool* Exact) {
    std::string Out;
    Out.reserve(Text.size());
    if (Exact != nullptr) *Exact = true;
    // The unsigned type matters: a negative char would not index the table correctly.
    for (unsigned char C : Text) {
        const char32_t U = ToUnicode(C);
        if (U == 0xFFFD && Exact != nullptr) *Exact = false;
        AppendUtf8(Out, U);
    }
    return Out;
}

std::string FromUtf8(std::string_view Text, bool* Exact) {
    std::string Out;
    Out.reserve(Text.size());
    if (Exact != nullptr) *Exact = true;
    for (size_t At = 0; At < Text.size();) {
        size_t Length;
        const char32_t U = DecodeUtf8(Text, At, Length);
        // DecodeUtf8 answers 0 both for a failure and for a real NUL; the byte itself tells them
        // apart, so a NUL is kept.
        const int Byte = U == 0 && Text[At] != '\0' ? -1 : FromUnicode(U);
        if (Byte >= 0) {
            Out += static_cast<char>(Byte);
            At += Length;
            continue;
        }
        Out += '?';
        if (Exact != nullptr) *Exact = false;
        // One mark for the whole character, or for a broken sequence with its continuation bytes.
        At += Length;
        // Length 1 here means a broken sequence: in E2 82 41 the E2 gives "?", 82 is skipped and
        // 41 is read as "A". A valid character the code page lacks has a greater Length, so
        // nothing after it is swallowed.
        while (Length == 1 && At < Text.size() && (static_cast<unsigned char>(Text[At]) & 0xC0) == 0x80)
            ++At;
    }
    return Out;
}

} // namespace Cp1250
