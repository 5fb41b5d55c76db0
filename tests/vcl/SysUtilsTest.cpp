#include "vcl/SysUtils.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>

TEST(InOutError, MessageIsChosenByCode) {
    const struct {
        int Code;
        const char* Message;
    } Cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {183, "I/O error 183"},
        {0, "I/O error 0"},
        {32, "I/O error 32"},
        {-1, "I/O error -1"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(InOutErrorMessage(C.Code), C.Message) << C.Code;
        const EInOutError E(C.Code);
        EXPECT_EQ(E.ErrorCode, C.Code);
        EXPECT_EQ(E.Message(), C.Message);
        EXPECT_STREQ(E.what(), C.Message);
    }
}

// The system's text of a program that is no program names it by an insert (Windows: "%1 is not a valid Win32
// application.", Wine: "Bad EXE format for %1."): filled with the program's name, or not shown half-made.
TEST(SysErrorMessage, FillsTheInsertWithTheSubjectOrShowsTheCode) {
    const std::string Program = "C:\\Temp\\Rix7ins.tmp\\kvrx10d.exe";
    const std::string Named = SysErrorMessage(ERROR_BAD_EXE_FORMAT, Program);
    EXPECT_NE(Named.find(Program), std::string::npos) << Named;
    EXPECT_EQ(Named.find('%'), std::string::npos) << Named;
    EXPECT_EQ(SysErrorMessage(ERROR_BAD_EXE_FORMAT), "System error 193");
    const std::string Plain = SysErrorMessage(ERROR_ACCESS_DENIED, Program);
    EXPECT_EQ(Plain.find(Program), std::string::npos) << "a text without an insert stays as it is: " << Plain;
    EXPECT_EQ(Plain, SysErrorMessage(ERROR_ACCESS_DENIED));
    EXPECT_NE(Plain.find("ccess"), std::string::npos) << Plain;
    EXPECT_EQ(SysErrorMessage(0x20000001), "System error 536870913") << "no text at all";
}

TEST(InOutError, IsCaughtAsException) {
    try {
        throw EInOutError(183);
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "I/O error 183");
    }
}

TEST(Format, FillsPlaceholdersInTurn) {
    const struct {
        const char* Fmt;
        std::vector<TFormatValue> Args;
        const char* Expected;
    } Cases[] = {
        {"%s [ErrorCode: #%d, %s]",
         {"Chyba instalace", 3, "SetupDat\\kvrx10d.pck"},
         "Chyba instalace [ErrorCode: #3, SetupDat\\kvrx10d.pck]"},
        {"ErrorCode: #%d", {0}, "ErrorCode: #0"},
        {"Failed to set data for '%s'", {"ClearRix7ins.tmp"}, "Failed to set data for 'ClearRix7ins.tmp'"},
        {"Cannot open file %s",
         {"C:\\TEMP\\Rix7ins.tmp\\DelTemp.exe"},
         "Cannot open file C:\\TEMP\\Rix7ins.tmp\\DelTemp.exe"},
        {"Value must be between %d and %d", {0, 65535}, "Value must be between 0 and 65535"},
        {"%d %d", {-2147483647 - 1, 4294967296LL}, "-2147483648 4294967296"},
        // An argument is inserted as it is: its own "%" is not read again.
        {"[%s]", {"100%d %s"}, "[100%d %s]"},
        {"100%% of %d%%", {7}, "100% of 7%"},
        {"Ukon\xE8it", {}, "Ukon\xE8it"},
        {"%s", {""}, ""},
        {"", {}, ""},
        // Arguments left over are ignored, as Delphi's Format does.
        {"%d", {1, 2}, "1"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Format(C.Fmt, C.Args), C.Expected) << C.Fmt;
}

TEST(Format, BadPlaceholderRaisesNamingTheFormat) {
    const struct {
        const char* Fmt;
        std::vector<TFormatValue> Args;
    } Cases[] = {
        {"ErrorCode: #%d", {}},    // no argument
        {"%s and %s", {"one"}},    // too few
        {"ErrorCode: #%d", {"3"}}, // a text for a number
        {"Cannot open %s", {5}},   // a number for a text
        {"%x", {1}},               // not a placeholder we know
        {"50%", {}},               // a lone "%" at the end
    };
    for (const auto& C : Cases) {
        try {
            Format(C.Fmt, C.Args);
            ADD_FAILURE() << "no error for " << C.Fmt;
        } catch (const Exception& E) {
            EXPECT_NE(E.Message().find(std::string("'") + C.Fmt + "'"), std::string::npos) << E.Message();
        }
    }
}
