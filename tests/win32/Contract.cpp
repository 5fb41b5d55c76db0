#include "Contract.h"

void TContractTest::SetUp() {
    MakeFolder();
    ASSERT_TRUE(CreateDirectoryA(Path("folder").c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryA(Path("folder.pck").c_str(), nullptr)) << GetLastError();
    WriteText("file.pck", "0123456789");
}

void TContractTest::TearDown() {
    RemoveTestKeys();
    RemoveFolder();
}

std::string TContractTest::Path(const std::string& Name) const {
    std::string P = FFolder + "\\" + Name;
    for (char& C : P)
        if (C == '/') C = '\\';
    return P;
}

void TContractTest::WriteText(const std::string& Name, const std::string& Text) {
    HANDLE H = Open(Name, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(H, INVALID_HANDLE_VALUE) << Name;
    DWORD Written = 0;
    EXPECT_TRUE(WriteFile(H, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr));
    CloseHandle(H);
}

std::string TContractTest::ReadText(const std::string& Name) {
    HANDLE H = Open(Name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (H == INVALID_HANDLE_VALUE) return "(cannot open " + Name + ")";
    std::string Text;
    char Buffer[4096];
    DWORD Read = 0;
    while (ReadFile(H, Buffer, sizeof Buffer, &Read, nullptr) && Read > 0)
        Text.append(Buffer, Read);
    CloseHandle(H);
    return Text;
}

HANDLE TContractTest::Open(const std::string& Name, DWORD Access, DWORD Share, DWORD Disposition) {
    return CreateFileA(Path(Name).c_str(), Access, Share, nullptr, Disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}
