#pragma once
// The registry on disk, for the Win32 registry functions and for programs that read what they wrote (a
// run-once runner, tests).
//
// The store's root is the folder named by WIN32_REGISTRY_ROOT, else $XDG_DATA_HOME/win32-registry, else
// ~/.local/share/win32-registry. A key is a folder below it named by its path, one folder per part:
// HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce. Each value is one file in its key's
// folder, named by the value name with '%', '/', control characters and a leading '.' written as %XX (the
// empty default name is "%00"), holding the type as a decimal number and a newline, then the data bytes
// exactly as passed. Names compare without regard to ASCII case. Key paths and names given here are 8-bit
// Windows-1250 texts; key paths separate their parts with '\' and start with the root key's name. A value
// whose key has a subkey of the same name, which Windows allows, lies under a second spelling of its name:
// its first plain ASCII byte escaped too ("%43lear" for "Clear").

#include "Fd.h"
#include "win32/Win32.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RegistryStore {

// The most data a value may hold to be read. Windows keeps large data out of the registry too (its
// documentation asks for files beyond a few kilobytes; the older hive format ends values at 1 MB), and a
// reader that held any size would take whatever memory the file asks for: a text value larger than this is no
// command line or setting of ours.
constexpr size_t MaxValueSize = 1 << 20;

struct TValue {
    // A value file is read only when it is the user's own and within MaxValueSize; else it is listed with
    // its name and no data.
    enum class TRefusal { None, NotOwn, TooLarge };
    std::string Name;
    DWORD Type = 0;
    std::string Data;
    std::string FileName; // the file it was read from
    TRefusal Refused = TRefusal::None;
};

// The store's root folder (UTF-8 file-system path); not created here.
std::string Root();

// Opens the folder of a key for *at() calls and returns its descriptor; with Create, missing parts are made,
// private to the user (Created tells whether the last one was). The root and each folder on the way must be
// the user's own, writable by no one else and no link, or the key is refused with ERROR_ACCESS_DENIED, as
// Windows refuses a key whose access list does not let the user in: a store that others may write could hold
// their values for the user's programs to run. Returns no descriptor, with a Windows error code in Error.
Posix::TFd OpenKey(std::string_view KeyPath, bool Create, bool* Created, LONG& Error);

// Writes a value whole or not at all: a temporary file, synced, renamed over the old one.
LONG SetValue(int KeyFd, std::string_view Name, DWORD Type, const void* Data, size_t Size);
LONG SetValue(std::string_view KeyPath, std::string_view Name, DWORD Type, std::string_view Data);

// False also for a value that is refused (TValue::Refused).
bool QueryValue(std::string_view KeyPath, std::string_view Name, TValue& Value);
// Every value file of a key, the refused ones among them; Error, when given, says why a key could not be
// read.
std::vector<TValue> ListValues(std::string_view KeyPath, LONG* Error = nullptr);
// The text values (REG_SZ) of a key as name and text, the text without its terminating zero.
std::vector<std::pair<std::string, std::string>> ListStringValues(std::string_view KeyPath);
// Removes a value; false when there was none or it could not be removed.
bool DeleteValue(std::string_view KeyPath, std::string_view Name);
// Takes the value of one file out of a key: the file is claimed by renaming it, read and removed, so that
// what is returned is exactly what was removed, even if a writer replaces the value meanwhile. False when
// the file is gone or could not be read; a refused file is removed all the same and comes back with its
// refusal.
bool TakeValue(std::string_view KeyPath, const std::string& FileName, TValue& Value);
// Whether a file of the key is where the value of its decoded name lies: its plain name, or the second
// spelling beside a subkey of that name. Two files may decode to one name; only this one is the value.
bool IsValueFile(std::string_view KeyPath, const std::string& FileName);

// The file name of a value or key part, and back.
std::string EncodeName(std::string_view Name);
std::string DecodeName(std::string_view FileName);

} // namespace RegistryStore
