// Linked into the Windows launcher only, ahead of the C++ library, to keep parts of that library out of a
// program that starts from slow media.

#include <cstdlib>
#include <exception>
#include <new>

namespace {
// The library's own exceptions for these faults carry their message in a reference-counted string type of
// their own, which brings a second string implementation (some 60 KB) into the program. This one carries the
// same message; like those, it is a std::exception, and nothing in the program catches the narrower types.
class TLibraryError : public std::exception {
  public:
    explicit TLibraryError(const char* Message) : FMessage(Message) {}
    const char* what() const noexcept override { return FMessage; }

  private:
    const char* FMessage;
};
} // namespace

namespace std {
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_length_error(const char* Message) {
    throw TLibraryError(Message);
}
void __throw_logic_error(const char* Message) {
    throw TLibraryError(Message);
}
void __throw_out_of_range(const char* Message) {
    throw TLibraryError(Message);
}
// The format's numbers are left out: the message names the fault.
void __throw_out_of_range_fmt(const char* Format, ...) {
    throw TLibraryError(Format);
}
} // namespace std

// The default answer to an uncaught exception prints its demangled type on a console this program does not
// have, and links the demangler (some 50 KB). RunProgram catches every exception, so this never runs.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx

// The C++ runtime of this tool chain guards its exception memory and the unwinder's one-time set-up with the
// POSIX thread library, which brings that library's thread machinery (some 30 KB) along. The program runs
// on one thread (no thread of its own; system DLLs call it only on that thread, through its messages), so
// the guards need no lock and a one-time set-up needs a flag.
extern "C" {
int pthread_once(long* Once, void (*Init)()) {
    if (*Once == 0) {
        *Once = 1;
        Init();
    }
    return 0;
}
int pthread_mutex_init(void*, const void*) {
    return 0;
}
int pthread_mutex_destroy(void*) {
    return 0;
}
int pthread_mutex_lock(void*) {
    return 0;
}
int pthread_mutex_unlock(void*) {
    return 0;
}
// Thread-local storage, emulated by the runtime, on its one thread.
static void* KeyValues[8];
static unsigned KeyCount = 0;
int pthread_key_create(unsigned* Key, void (*)(void*)) {
    if (KeyCount == sizeof KeyValues / sizeof KeyValues[0]) return 11; // EAGAIN
    *Key = KeyCount++;
    return 0;
}
void* pthread_getspecific(unsigned Key) {
    return Key < KeyCount ? KeyValues[Key] : nullptr;
}
int pthread_setspecific(unsigned Key, const void* Value) {
    if (Key >= KeyCount) return 22; // EINVAL
    KeyValues[Key] = const_cast<void*>(Value);
    return 0;
}
}
