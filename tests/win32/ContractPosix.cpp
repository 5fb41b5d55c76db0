// The contract's fixture on Linux: a folder from mkdtemp, with a private temporary folder and a registry
// store inside it, named to the stand-in through its environment variables.

#include "Contract.h"
#include "win32/posix/RegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

std::optional<std::string> SavedTmpdir, SavedRegistry;

std::optional<std::string> Swap(const char* Name, const std::optional<std::string>& Value) {
    const char* Old = getenv(Name);
    std::optional<std::string> Saved = Old ? std::optional<std::string>(Old) : std::nullopt;
    if (Value)
        setenv(Name, Value->c_str(), 1);
    else
        unsetenv(Name);
    return Saved;
}

} // namespace

void TContractTest::MakeFolder() {
    char Template[] = "/tmp/win32-contract-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    FFolder = Template;
    ASSERT_EQ(mkdir((FFolder + "/temp").c_str(), 0700), 0);
    SavedTmpdir = Swap("TMPDIR", FFolder + "/temp");
    SavedRegistry = Swap("WIN32_REGISTRY_ROOT", FFolder + "/registry");
}

void TContractTest::RemoveFolder() {
    Swap("TMPDIR", SavedTmpdir);
    Swap("WIN32_REGISTRY_ROOT", SavedRegistry);
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
}

bool TContractTest::ReadValue(const char* Key, const char* Name, DWORD& Type, std::string& Data) {
    RegistryStore::TValue Value;
    if (!RegistryStore::QueryValue(std::string("HKEY_CURRENT_USER\\") + Key, Name, Value)) return false;
    Type = Value.Type;
    Data = Value.Data;
    return true;
}

void TContractTest::RemoveTestKeys() {
    // The store lies in the test's folder and goes with it.
}
