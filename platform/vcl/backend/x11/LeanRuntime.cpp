// Linked into the portable Linux programs only, ahead of their static C++ runtime, to keep parts of that
// runtime out of a program that starts from slow media.

#include <cstddef>

// The runtime's answer to an uncaught exception names the exception's type, demangled, on standard error; the
// demangler behind it is a third of the program's code (some 100 KB). RunProgram catches every exception, so
// that answer never runs; where it would, it names the type as the compiler spelt it.
extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* Status) {
    if (Status) *Status = -2; // not a name the demangler takes
    return nullptr;
}

// The only two functions of the maths library that the program calls (the layout's scaling, the font sizes
// and the runtime's hash tables): here, the library is not loaded at every start for them. Both as the C
// standard has them.
extern "C" long lround(double X) {
    long Whole = static_cast<long>(X); // toward zero; X - Whole is then exact
    const double Rest = X - static_cast<double>(Whole);
    return Rest >= 0.5 ? Whole + 1 : Rest <= -0.5 ? Whole - 1 : Whole;
}

extern "C" float ceilf(float X) {
    // NaN, the infinities and every float from 2^23 on are whole already.
    if (!(__builtin_fabsf(X) < 8388608.0f)) return X;
    const float Whole = static_cast<float>(static_cast<long>(X)); // toward zero
    return Whole < X ? Whole + 1.0f : __builtin_copysignf(Whole, X);
}
