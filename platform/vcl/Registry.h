#pragma once
// The registry accessor: one open key below a root key, written through the Windows services.

#include "vcl/SysUtils.h"
#include "win32/Win32.h"

class TRegistry {
  public:
    explicit TRegistry(REGSAM Access = KEY_ALL_ACCESS) : FAccess(Access) {}
    ~TRegistry() { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Key);
    HKEY CurrentKey() const { return FCurrentKey; }

    // Opens Key below the root key with the accessor's rights, creating it when it is missing. False when the
    // key can be neither opened nor created; nothing is raised.
    bool OpenKey(const AnsiString& Key);
    // Releases the current key. The root key is predefined and never closed.
    void CloseKey();
    // Writes a REG_SZ value with its terminating zero; raises ERegistryException
    // "Failed to set data for '<Name>'" when the system refuses.
    void WriteString(const AnsiString& Name, const AnsiString& Value);
    // Removes a value of the open key; false when it is not there or the system refuses.
    bool DeleteValue(const AnsiString& Name);

  private:
    REGSAM FAccess;
    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
};
