#pragma once
// What the fault tests share: a folder per test with a medium, a private temporary folder and a registry
// store, and the launcher run in a child process (FaultDriver) with them, optionally with a fault preloaded.

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fs = std::filesystem;

struct TRun {
    int Status = -1; // the exit code, or 128 + the signal
    std::string Out, Err;
    std::vector<std::string> Boxes;                               // "icon text" of each message box
    std::vector<std::string> Lines(const std::string& Tag) const; // the rest of each "Tag ..." line
    std::string Last(const std::string& Tag) const;               // the last of them, or ""
};

// A child started by Start, with its standard output on a pipe and its error output in a file.
struct TChild {
    pid_t Pid = -1;
    int OutFd = -1;
    std::string ErrFile;
};

class TFaultTest : public ::testing::Test {
  protected:
    fs::path Root, Temp, Medium, Registry;

    void SetUp() override;
    void TearDown() override;

    // The environment of the launcher: the private folders, and no preload.
    std::map<std::string, std::string> LauncherEnv() const;
    TChild Start(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Env,
                 const fs::path& Cwd);
    TRun Wait(TChild& Child);
    // The driver (FaultDriver) with Args, in the medium, with the launcher's environment and Extra.
    TRun Driver(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Extra = {});
    TRun Program(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Env,
                 const fs::path& Cwd);

    fs::path Staging() const { return Temp / "Rix7ins.tmp"; }
    // The temporary folder as the launcher writes it, with its trailing separator.
    std::string TempAnsi() const { return Temp.string() + "/"; }
};

// The program's own texts are Windows-1250: written here in UTF-8, and converted as the services convert.
std::string Ansi(const std::string& Utf8);
std::string ReadAll(const fs::path& P);
void WriteAll(const fs::path& P, const std::string& Data, fs::perms Perms = fs::perms(0644));
std::string Pattern(size_t Size);
// Every name below Folder, links not followed, relative to it: to show that nothing changed there.
std::vector<std::string> Listing(const fs::path& Folder);
