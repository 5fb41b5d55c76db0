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
