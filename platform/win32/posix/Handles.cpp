// Handles are small numbers in a table so that callers see opaque values, as on Windows.

#include "Handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

// An entry with the descriptors it names.
struct TRecord {
    Posix::THandleEntry Entry;
    Posix::TFd Fd, LockFd;
};

std::mutex TableLock;
std::unordered_map<std::uintptr_t, TRecord>& Table() {
    static std::unordered_map<std::uintptr_t, TRecord> Records;
    return Records;
}
// Multiples of four, as Windows hands them out; never reused, so a stale handle stays invalid.
std::uintptr_t NextHandle = 0x100;

} // namespace

namespace Posix {

void* AddHandle(THandleEntry Entry, TFd Fd, TFd LockFd) {
    Entry.Fd = Fd.Get();
    Entry.LockFd = LockFd.Get();
    std::lock_guard<std::mutex> Guard(TableLock);
    std::uintptr_t Value = NextHandle;
    NextHandle += 4;
    Table().emplace(Value, TRecord{std::move(Entry), std::move(Fd), std::move(LockFd)});
    return reinterpret_cast<void*>(Value);
}

bool FindHandle(const void* Handle, THandleKind Kind, THandleEntry& Entry) {
    std::lock_guard<std::mutex> Guard(TableLock);
    auto It = Table().find(reinterpret_cast<std::uintptr_t>(Handle));
    if (It == Table().end() || It->second.Entry.Kind != Kind) return false;
    Entry = It->second.Entry;
    return true;
}

bool RemoveHandle(const void* Handle, THandleKind Kind) {
    TRecord Removed; // its descriptors close when it goes, outside the lock
    std::lock_guard<std::mutex> Guard(TableLock);
    auto It = Table().find(reinterpret_cast<std::uintptr_t>(Handle));
    if (It == Table().end() || It->second.Entry.Kind != Kind) return false;
    Removed = std::move(It->second);
    Table().erase(It);
    return true;
}

} // namespace Posix
