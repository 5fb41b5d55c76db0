// Handles are small numbers in a table so that callers see opaque values, as on Windows.

#include "Handles.h"
#include "Sharing.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An entry with the descriptors it names; an empty one once its handle is closed.
struct TRecord {
    bool InUse = false;
    Posix::THandleEntry Entry;
    Posix::TFd Fd, LockFd;
};

// Multiples of four from 0x100, as Windows hands them out, and never reused, so that a stale handle stays
// invalid: the table is an array, a handle's place in it found by arithmetic.
constexpr std::uintptr_t FirstHandle = 0x100;

// A flag, not a mutex: a copy looks up two handles for every 4 KiB, the program has one thread, and a mutex
// costs a call into the C library and two atomic operations each time.
class TTableLock {
  public:
    void lock() {
        while (FBusy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { FBusy.clear(std::memory_order_release); }

  private:
    std::atomic_flag FBusy;
};

// The lock beside the records, constant-initialized: a chunk of a copy reaches them without a guard.
struct {
    TTableLock Lock;
    std::vector<TRecord> Records;
} Table;

TRecord* Lookup(const void* Handle, Posix::THandleKind Kind) {
    const auto Value = reinterpret_cast<std::uintptr_t>(Handle);
    if (Value < FirstHandle || Value % 4 != 0) return nullptr;
    const std::size_t Index = (Value - FirstHandle) / 4;
    if (Index >= Table.Records.size()) return nullptr;
    TRecord& R = Table.Records[Index];
    return R.InUse && R.Entry.Kind == Kind ? &R : nullptr;
}

} // namespace

namespace Posix {

void* AddHandle(THandleEntry Entry, TFd Fd, TFd LockFd) {
    Entry.Fd = Fd.Get();
    Entry.LockFd = LockFd.Get();
    std::lock_guard<TTableLock> Guard(Table.Lock);
    const std::uintptr_t Value = FirstHandle + 4 * Table.Records.size();
    Table.Records.push_back(TRecord{true, std::move(Entry), std::move(Fd), std::move(LockFd)});
    return reinterpret_cast<void*>(Value);
}

bool FindHandle(const void* Handle, THandleKind Kind, THandleEntry& Entry) {
    std::lock_guard<TTableLock> Guard(Table.Lock);
    const TRecord* R = Lookup(Handle, Kind);
    if (!R) return false;
    Entry = R->Entry;
    return true;
}

bool FindFile(const void* Handle, int& Fd, DWORD& Access) {
    std::lock_guard<TTableLock> Guard(Table.Lock);
    const TRecord* R = Lookup(Handle, THandleKind::File);
    if (!R) return false;
    Fd = R->Entry.Fd;
    Access = R->Entry.Access;
    return true;
}

bool RemoveHandle(const void* Handle, THandleKind Kind) {
    TRecord Removed; // its descriptors close outside the lock, a file's through CloseFile
    {
        std::lock_guard<TTableLock> Guard(Table.Lock);
        TRecord* R = Lookup(Handle, Kind);
        if (!R) return false;
        Removed = std::move(*R);
        *R = TRecord{};
    }
    if (Kind == THandleKind::File) {
        CloseFile(Removed.LockFd);
        CloseFile(Removed.Fd);
    }
    return true;
}

} // namespace Posix
