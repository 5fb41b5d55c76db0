#include "vcl/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {
std::vector<std::uint8_t> ReadFile(const std::string& Name) {
    std::ifstream F(std::string(VCL_TEST_DATA) + "/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(Resources, EmbeddedFilesKeepEveryByte) {
    for (const char* Name : {"quarters.jpg", "gray.jpg"}) {
        const auto Bytes = Resources::Find(Name);
        const auto File = ReadFile(Name);
        ASSERT_FALSE(File.empty()) << Name;
        EXPECT_EQ(std::vector<std::uint8_t>(Bytes.begin(), Bytes.end()), File) << Name;
    }
    EXPECT_TRUE(Resources::Find("empty.bin").empty());
}

TEST(Resources, NamesCompareExactly) {
    EXPECT_TRUE(Resources::Find("Quarters.jpg").empty());
    EXPECT_TRUE(Resources::Find("quarters").empty());
    EXPECT_TRUE(Resources::Find("").empty());
    EXPECT_TRUE(Resources::Find("data/quarters.jpg").empty());
}
