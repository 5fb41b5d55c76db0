// Sets who may do what with a key below HKEY_LOCAL_MACHINE, for the end-to-end test: it takes the machine's
// run-once list away from the launcher as Windows does for a user without administrator rights, and gives it
// back afterwards.
//   wine_key_rights read-only KEY    lets everyone read KEY and no one write it; prints the rights it had
//   wine_key_rights set KEY RIGHTS   gives KEY those rights (as printed) back

#include "win32/Win32.h"

#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr SECURITY_INFORMATION Dacl = DACL_SECURITY_INFORMATION;

bool SetRights(HKEY Key, const char* Sddl) {
    PSECURITY_DESCRIPTOR Descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(Sddl, SDDL_REVISION_1, &Descriptor, nullptr))
        return false;
    LONG Result = RegSetKeySecurity(Key, Dacl, Descriptor);
    LocalFree(Descriptor);
    return Result == ERROR_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    bool ReadOnly = argc == 3 && std::strcmp(argv[1], "read-only") == 0;
    bool Set = argc == 4 && std::strcmp(argv[1], "set") == 0;
    if (!ReadOnly && !Set) {
        std::fprintf(stderr, "usage: wine_key_rights read-only KEY | set KEY RIGHTS\n");
        return 2;
    }
    HKEY Key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, nullptr, REG_OPTION_NON_VOLATILE,
                        READ_CONTROL | WRITE_DAC, nullptr, &Key, nullptr) != ERROR_SUCCESS) {
        std::fprintf(stderr, "wine_key_rights: %s cannot be opened\n", argv[2]);
        return 1;
    }
    bool Done = false;
    if (Set) {
        Done = SetRights(Key, argv[3]);
    } else {
        DWORD Size = 0;
        RegGetKeySecurity(Key, Dacl, nullptr, &Size);
        std::vector<char> Old(Size);
        char* Text = nullptr;
        if (RegGetKeySecurity(Key, Dacl, Old.data(), &Size) == ERROR_SUCCESS &&
            ConvertSecurityDescriptorToStringSecurityDescriptorA(Old.data(), SDDL_REVISION_1, Dacl, &Text,
                                                                 nullptr)) {
            std::printf("%s\n", Text);
            std::fflush(stdout);
            LocalFree(Text);
            Done = SetRights(Key, "D:P(A;;KR;;;WD)");
        }
    }
    RegCloseKey(Key);
    if (!Done) std::fprintf(stderr, "wine_key_rights: the rights of %s cannot be set\n", argv[2]);
    return Done ? 0 : 1;
}
