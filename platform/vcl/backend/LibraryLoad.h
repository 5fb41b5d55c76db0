#pragma once
// A library opened at run time is described by one list that names each of its functions once: a macro
// SETUP_FOO_CALLS(X) that calls X for every function. Its table of pointers and its loading are both made
// from that list, so the two cannot disagree.

// A pointer to a function whose header we have, under the function's own name.
#define SETUP_DECLARE_CALL(Library, Name) decltype(&::Name) Name = nullptr;

// Sets Call to Symbol as Find (dlsym or GetProcAddress) finds it in Library; false where it is missing.
#define SETUP_LOAD_CALL(Find, Library, Call, Symbol)                                                         \
    ((Call = reinterpret_cast<decltype(Call)>(reinterpret_cast<void*>(Find(Library, #Symbol)))) != nullptr)
