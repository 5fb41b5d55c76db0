#pragma once
// The services' Windows contract: checks written against the Win32 calls alone, built into the Linux test of
// our stand-in and into the Windows test run under Wine, so that both answer them the same.
//
// Only the fixture's setting up differs by system (ContractPosix.cpp, ContractWindows.cpp): a fresh folder
// per test with "folder", "folder.pck" (a folder named like a package) and "file.pck" (ten bytes), a
// temporary folder and a registry of the test's own where the system allows it.

#include "win32/Win32.h"

#include <gtest/gtest.h>

#include <string>

class TContractTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the test's folder in the launcher's style, with backslashes.
    std::string Path(const std::string& Name) const;
    void WriteText(const std::string& Name, const std::string& Text);
    std::string ReadText(const std::string& Name);
    HANDLE Open(const std::string& Name, DWORD Access, DWORD Share, DWORD Disposition);

    // The data of a value under HKEY_CURRENT_USER, read back through the system's own registry; false when
    // there is none.
    static bool ReadValue(const char* Key, const char* Name, DWORD& Type, std::string& Data);
    // Removes what a test wrote under HKEY_CURRENT_USER\Software\SetupContractTest.
    static void RemoveTestKeys();

    std::string FFolder; // the system's own spelling

  private:
    void MakeFolder();
    void RemoveFolder();
};
