// Handles are small numbers in a table so that callers see opaque values, as on Windows.

#include "Handles.h"

#include <cstdint>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace {

std::mutex TableLock;
std::unordered_map<std::uintptr_t, Posix::THandleEntry>& Table() {
    static std::unordered_map<std::uintptr_t, Posix::THandleEntry> Entries;
    return Entries;
}
// Multiples of four, as Windows hands them out; never reused, so a stale handle stays invalid.
std::uintptr_t NextHandle = 0x100;

} // namespace

namespace Posix {

void* AddHandle(THandleEntry Entry) {
    std::lock_guard<std::mutex> Guard(TableLock);
    std::uintptr_t Value = NextHandle;
    NextHandle += 4;
    Table().emplace(Value, std::move(Entry));
    return reinterpret_cast<void*>(Value);
}

bool FindHandle(const void* Handle, THandleKind Kind, THandleEntry& Entry) {
    std::lock_guard<std::mutex> Guard(TableLock);
    auto It = Table().find(reinterpret_cast<std::uintptr_t>(Handle));
    if (It == Table().end() || It->second.Kind != Kind) return false;
    Entry = It->second;
    return true;
}

bool RemoveHandle(const void* Handle, THandleKind Kind) {
    int Fd = -1, LockFd = -1;
    {
        std::lock_guard<std::mutex> Guard(TableLock);
        auto It = Table().find(reinterpret_cast<std::uintptr_t>(Handle));
        if (It == Table().end() || It->second.Kind != Kind) return false;
        Fd = It->second.Fd;
        LockFd = It->second.LockFd;
        Table().erase(It);
    }
    if (Fd >= 0) close(Fd);
    if (LockFd >= 0) close(LockFd);
    return true;
}

} // namespace Posix
