#pragma once
// What the services tests share: a temporary folder per test, files in it, environment changes undone at the
// end, and the probe program run in another process, as an unprivileged user when asked.

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class TWin32Test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the test's folder (UTF-8, '/'-separated).
    std::string Path(const std::string& Name) const { return FFolder + "/" + Name; }
    void WriteText(const std::string& Path, const std::string& Text, int Mode = 0644);
    std::string ReadText(const std::string& Path);
    bool Exists(const std::string& Path);
    // Sets (or with nullopt, removes) an environment variable until the test ends.
    void SetEnv(const std::string& Name, std::optional<std::string> Value);

    struct TProbeResult {
        int Status = -1;
        std::string Output; // without the trailing newline
    };
    TProbeResult RunProbe(const std::vector<std::string>& Args, bool Unprivileged = false);
    // Whether RunProbe can drop to an unprivileged user (we are root and setpriv is there).
    static bool CanDropPrivileges();

    std::string FFolder;

  private:
    std::map<std::string, std::optional<std::string>> FSavedEnv;
    std::string FSavedCwd;
};

// Waits up to a few seconds for a file to appear with content ending in a newline.
bool WaitForFile(const std::string& Path);
