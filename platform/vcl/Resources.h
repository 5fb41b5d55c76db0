#pragma once
// Files compiled into the program (layouts and pictures), found by name. The CMake function
// setup_embed_resources() in cmake/Embed.cmake puts them into an executable.

#include <cstdint>
#include <span>
#include <string_view>

namespace Resources {
// The bytes of the embedded file of that name (compared exactly), or an empty span when there is none.
std::span<const std::uint8_t> Find(std::string_view Name);
} // namespace Resources
