// Linked into the portable launcher only, whose linker lays out what the first frame needs in two stretches
// (src/CMakeLists.txt): from the program's start to __setup_front_end, and from __setup_back_start to the end
// of its code.
//
// A start from a CD waits mostly for what is read from it. Each page of the program touched for the first
// time would otherwise bring in 128 KB around it, most of it code that the first frame never runs: the two
// stretches are asked for at once, a read each, and the rest of the program then comes page by page as it
// is touched (code, on newer kernels, up to 128 KB from the page on). The first stretch counts too: the
// read-ahead that brought it in has marked its first page after the header, whose first touch would
// otherwise read the next 128 KB.

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

extern "C" const char __ehdr_start[];
extern "C" const char __setup_front_end[] __attribute__((weak));
extern "C" const char __setup_back_start[] __attribute__((weak));
extern "C" const char etext[];

namespace {

void Advise(std::uintptr_t From, std::uintptr_t To, int Advice) {
    if (To > From) madvise(reinterpret_cast<void*>(From), To - From, Advice);
}

// Before the other initializers, which run code of their own; placed with them, in the first stretch.
__attribute__((constructor(101), section(".text.startup.first_pages"))) void ReadFirstPagesOnly() {
    if (__setup_front_end == nullptr || __setup_back_start == nullptr) return;
    const auto Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto Start = reinterpret_cast<std::uintptr_t>(__ehdr_start);
    const auto FrontEnd = (reinterpret_cast<std::uintptr_t>(__setup_front_end) + Page - 1) & ~(Page - 1);
    const auto BackStart = reinterpret_cast<std::uintptr_t>(__setup_back_start) & ~(Page - 1);
    const auto End = reinterpret_cast<std::uintptr_t>(etext);
    Advise(Start, FrontEnd, MADV_WILLNEED);
    Advise(BackStart, End, MADV_WILLNEED);
    Advise(Start, BackStart, MADV_RANDOM);
}

} // namespace
