// The registry store: keys as folders, values as files written whole, names without regard to case.

#include "Support.h"
#include "win32/Win32.h"
#include "win32/posix/RegistryStore.h"
#include "win32/posix/Spawn.h"

#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const RunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The same key as RunOnce, with the root spelled out: the RegistryStore functions take the whole
// path as text, the Windows calls take the root as a handle.
const char* const RunOnceKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

class TRegistryTest : public TWin32Test {
  protected:
    void SetUp() override {
        // Has to come first: Path() needs the folder that the base class creates.
        TWin32Test::SetUp();
        // A root whose parent is missing too: both are made.
        SetEnv("WIN32_REGISTRY_ROOT", Path("data/registry"));
    }
    std::string KeyFolder() const {
        return Path("data/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce");
    }
    // Lists the names without "." and "..", other hidden files included, so that leftovers are
    // noticed. The order is that of the file system, and a folder that cannot be opened gives an
    // empty list.
    std::vector<std::string> Entries(const std::string& Folder) {
        std::vector<std::string> Names;
        if (DIR* D = opendir(Folder.c_str())) {
            while (dirent* E = readdir(D))
                if (std::string(E->d_name) != "." && std::string(E->d_name) != "..")
                    Names.push_back(E->d_name);
            closedir(D);
        }
        return Names;
    }
    // Creates or opens the key, stores Text with its terminating zero (hence size + 1) and closes
    // the key. The result is that of the first call that failed; Disposition tells whether the key
    // was new.
    LONG SetString(const char* SubKey, const char* Name, const std::string& Text,
                   DWORD* Disposition = nullptr) {
        HKEY Key = nullptr;
        LONG R = RegCreateKeyExA(HKEY_LOCAL_MACHINE, SubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &Key, Disposition);
        if (R != ERROR_SUCCESS) return R;
        R = RegSetValueExA(Key, Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(Text.c_str()),
                           static_cast<DWORD>(Text.size() + 1));
        EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);
        return R;
    }
};

TEST_F(TRegistryTest, RunOnceValueIsStoredWholeAndReplaced) {
    const std::string Data = "\"/tmp/x/Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes";
    DWORD Disposition = 0;
    ASSERT_EQ(SetString(RunOnce, "ClearRix7ins.tmp", Data, &Disposition), ERROR_SUCCESS);
    EXPECT_EQ(Disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // Type, newline, then n characters and the terminating zero: n + 1 bytes of data.
    EXPECT_EQ(ReadText(KeyFolder() + "/ClearRix7ins.tmp"), "1\n" + Data + std::string(1, '\0'));

    // The second text is shorter than the first, so any rest of the old content would show at the
    // end of the file.
    ASSERT_EQ(SetString(RunOnce, "ClearRix7ins.tmp", "short", &Disposition), ERROR_SUCCESS);
    EXPECT_EQ(Disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // The length is given because the text contains a zero: 2 bytes for the type line, 5 for
    // "short" and 1 for the zero make 8.
    EXPECT_EQ(ReadText(KeyFolder() + "/ClearRix7ins.tmp"), std::string("1\nshort\0", 8));
    EXPECT_EQ(Entries(KeyFolder()).size(), 1u) << "no temporary file left behind";

    auto Strings = RegistryStore::ListStringValues(RunOnceKey);
    ASSERT_EQ(Strings.size(), 1u);
    EXPECT_EQ(Strings[0].first, "ClearRix7ins.tmp");
    // The list gives the text without the terminating zero that is stored in the file.
    EXPECT_EQ(Strings[0].second, "short");
}

TEST_F(TRegistryTest, NamesCompareWithoutRegardToCase) {
    ASSERT_EQ(SetString(RunOnce, "ClearRix7ins.tmp", "one"), ERROR_SUCCESS);
    // Differs in case in both the key's path and the value's name, so each level of the path has
    // to find the existing entry and not make a second one.
    ASSERT_EQ(SetString("software\\MICROSOFT\\windows\\CurrentVersion\\runonce", "CLEARRIX7INS.TMP", "two"),
              ERROR_SUCCESS);
    EXPECT_EQ(Entries(Path("data/registry/HKEY_LOCAL_MACHINE")), std::vector<std::string>{"SOFTWARE"});
    EXPECT_EQ(Entries(KeyFolder()), std::vector<std::string>{"ClearRix7ins.tmp"})
        << "the first spelling stays";
    RegistryStore::TValue Value;
    ASSERT_TRUE(RegistryStore::QueryValue(RunOnceKey, "clearrix7ins.TMP", Value));
    // QueryValue gives the raw data, so here the zero counts: three letters and the zero are 4
    // bytes.
    EXPECT_EQ(Value.Data, std::string("two\0", 4));
}

TEST_F(TRegistryTest, ValueNamesStayInsideTheirKey) {
    // Names that a file system would misread or refuse: path parts, a control character, an empty
    // name, and '%' for a store that might use it to escape. The last one is split after \xC8
    // because the 'e' that follows is a hex digit and would become part of the escape.
    const std::string Names[] = {"../../escape",
                                 "a/b",
                                 "100%",
                                 ".hidden",
                                 "..",
                                 "tab\there",
                                 "",
                                 "\xC8"
                                 "e\x9A"
                                 "tina"};
    // Each value holds its own name as text, so that name and content can be compared later
    // without relying on the order of the list.
    for (const std::string& Name : Names)
        ASSERT_EQ(SetString(RunOnce, Name.c_str(), Name), ERROR_SUCCESS) << Name;
    EXPECT_EQ(Entries(Path("data/registry")), std::vector<std::string>{"HKEY_LOCAL_MACHINE"});
    std::vector<std::string> Files = Entries(KeyFolder());
    // There are 8 names and so 8 files. One written outside the key's folder, or two names sharing
    // one file, would lower the count.
    EXPECT_EQ(Files.size(), std::size(Names));
    for (const std::string& File : Files) {
        EXPECT_EQ(File.find('/'), std::string::npos);
        EXPECT_NE(File[0], '.') << File;
    }
    auto Strings = RegistryStore::ListStringValues(RunOnceKey);
    ASSERT_EQ(Strings.size(), std::size(Names));
    for (auto& [Name, Text] : Strings)
        EXPECT_EQ(Name, Text) << "names come back as they were given";

    // "A/B" removes the value stored as "a/b", so deleting ignores case as well. The second call
    // then finds nothing and says so, and 7 values are left.
    EXPECT_TRUE(RegistryStore::DeleteValue(RunOnceKey, "A/B"));
    EXPECT_FALSE(RegistryStore::DeleteValue(RunOnceKey, "a/b"));
    EXPECT_EQ(RegistryStore::ListStringValues(RunOnceKey).size(), std::size(Names) - 1);
}

// Keys are opened only in a store that is the user's own: its root and every key folder the user's, writable
// by no one else, and no link; anything else is refused as Windows refuses a key the access list keeps the
// user out of. The probe is the user: as root, nobody, with the store handed to nobody.
TEST_F(TRegistryTest, KeysAreOpenedOnlyInTheUsersOwnStore) {
    if (geteuid() == 0 && !CanDropPrivileges())
        GTEST_SKIP() << "root without setpriv cannot check permissions";
    ASSERT_EQ(SetString(RunOnce, "ClearRix7ins.tmp", "x"), ERROR_SUCCESS);
    const std::string Store = Path("data/registry");
    for (std::string Folder = KeyFolder(); Folder.size() >= Store.size();
         Folder = Folder.substr(0, Folder.rfind('/'))) {
        struct stat St;
        ASSERT_EQ(stat(Folder.c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, 0700u) << Folder << " is made private";
    }
    const bool Root = geteuid() == 0;
    auto HandOver = [&](uid_t User) {
        for (std::string Folder = KeyFolder(); Folder.size() >= Path("data").size();
             Folder = Folder.substr(0, Folder.rfind('/')))
            ASSERT_EQ(chown(Folder.c_str(), User, static_cast<gid_t>(-1)), 0);
    };
    if (Root) HandOver(65534);
    struct TCase {
        const char* Name;
        std::string Folder;
        mode_t Mode;
        const char* Result;
    } Cases[] = {
        {"the store as it was made", Store, 0700, "0"},
        {"a key folder the user may not write", KeyFolder(), 0555, "5"},
        {"a key folder the group may write", KeyFolder(), 0770, "5"},
        {"a key folder everyone may write", Store + "/HKEY_LOCAL_MACHINE/SOFTWARE", 0777, "5"},
        {"a store root everyone may write", Store, 0777, "5"},
        {"a store root the group may write", Store, 0730, "5"},
    };
    for (const TCase& C : Cases) {
        ASSERT_EQ(chmod(C.Folder.c_str(), C.Mode), 0);
        EXPECT_EQ(RunProbe({"regcreate"}, true).Output, C.Result) << C.Name;
        ASSERT_EQ(chmod(C.Folder.c_str(), 0700), 0);
    }
    EXPECT_EQ(RunProbe({"regcreate"}, true).Output, "0") << "whole again";
    if (Root) {
        HandOver(0);
        EXPECT_EQ(RunProbe({"regcreate"}, true).Output, "5") << "another user's store";
        HandOver(65534);
    }
    ASSERT_EQ(rename(Store.c_str(), Path("data/real").c_str()), 0);
    ASSERT_EQ(symlink("real", Store.c_str()), 0);
    EXPECT_EQ(RunProbe({"regcreate"}, true).Output, "5") << "a store root that is a link";
}

// A run-once value written by a program that prepared its process (the probe, as the launcher) takes effect
// at the next log-on with nothing installed: the program's copy in the store, private, and an autostart entry
// for it, private too, whose Exec line quotes the copy's path by the desktop entry rules. GLib's launcher
// (gio) runs the entry as a desktop would: the entry and the copy are gone before the command starts, and the
// value with them. GLib refuses to load an entry whose program path holds a '%' (it looks for the path before
// it expands the field codes), so that home is only read.
TEST_F(TRegistryTest, ARunOnceValueTakesEffectAtTheNextLogOn) {
    SetEnv("WIN32_REGISTRY_ROOT", std::nullopt);
    SetEnv("XDG_CACHE_HOME", std::nullopt);
    const std::string Gio = Posix::SearchPath("gio");
    struct TCase {
        const char* Name;
        std::string Home;
        std::string Exec; // the Exec line's quoting of the home's part of the copy's path
        bool Launch;
    } Cases[] = {
        {"a plain home", "home", "home", true},
        {"a home with the characters that need quoting", "Jan Nov\xC3\xA1k's \"home\" \\ $HOME `x`",
         "Jan Nov\xC3\xA1k's \\\\\"home\\\\\" \\\\\\\\ \\\\$HOME \\\\`x\\\\`", true},
        {"a home with a percent sign", "100% home", "100%% home", false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Home = Path(C.Home);
        ASSERT_EQ(mkdir(Home.c_str(), 0700), 0);
        SetEnv("HOME", Home);
        SetEnv("XDG_CONFIG_HOME", Home + "/.config");
        SetEnv("XDG_DATA_HOME", Home + "/.local/share");
        const std::string Marker = Path(std::to_string(&C - Cases) + ".ran");
        WriteText(Marker + ".sh", "#!/bin/sh\ntouch '" + Marker + "'\n", 0755);
        const std::string Line = "\"" + Marker + ".sh\"";
        EXPECT_EQ(RunProbe({"runonce", "Cleaner", Line}).Output, "0");

        const std::string Store = Home + "/.local/share/win32-registry";
        const std::string Autostart = Home + "/.config/autostart";
        struct stat St;
        ASSERT_EQ(stat((Store + "/.win32-runonce").c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, 0700u);
        EXPECT_EQ(ReadText(Store + "/.win32-runonce"), ReadText(WIN32_PROBE)) << "the program itself";
        ASSERT_EQ(stat(Autostart.c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, 0700u);
        const std::vector<std::string> Entries = this->Entries(Autostart);
        ASSERT_EQ(Entries.size(), 1u);
        const std::string Entry = Autostart + "/" + Entries[0];
        ASSERT_EQ(stat(Entry.c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, 0600u);
        const std::string Text = ReadText(Entry);
        EXPECT_NE(Text.find("\nExec=\"" + FFolder + "/" + C.Exec +
                            "/.local/share/win32-registry/.win32-runonce\"\n"),
                  std::string::npos)
            << Text;
        EXPECT_EQ(Text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << Text;
        if (!C.Launch) continue;
        if (Gio.empty()) {
            ADD_FAILURE() << "gio (Debian package libglib2.0-bin) is needed to launch the entry";
            continue;
        }
        int Status = -1;
        pid_t Pid = fork();
        if (Pid == 0) {
            execl(Gio.c_str(), "gio", "launch", Entry.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
        EXPECT_EQ(Status, 0);
        EXPECT_TRUE(WaitFor([&] { return Exists(Marker); })) << "the entry's command ran";
        EXPECT_FALSE(Exists(Entry)) << "the entry goes before the command starts";
        EXPECT_FALSE(Exists(Store + "/.win32-runonce")) << "and the runner's copy";
        EXPECT_EQ(
            this->Entries(Store + "/HKEY_CURRENT_USER/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce"),
            std::vector<std::string>{})
            << "and the value";
    }
}

// An autostart folder that others may change, or a link, gets no entry: the value is written all the same,
// and the program says on its error output that the list will not run at the next log-on.
TEST_F(TRegistryTest, AnAutostartFolderOthersControlGetsNoEntry) {
    SetEnv("WIN32_REGISTRY_ROOT", std::nullopt);
    const std::string Home = Path("home");
    SetEnv("HOME", Home);
    SetEnv("XDG_CONFIG_HOME", std::nullopt);
    SetEnv("XDG_DATA_HOME", std::nullopt);
    const std::string Autostart = Home + "/.config/autostart", Elsewhere = Path("elsewhere");
    ASSERT_EQ(mkdir(Elsewhere.c_str(), 0700), 0);
    struct TCase {
        const char* Name;
        std::function<void()> Make;
    } Cases[] = {
        {"a folder everyone may write", [&] { ASSERT_EQ(chmod(Autostart.c_str(), 0777), 0); }},
        {"a folder the group may write", [&] { ASSERT_EQ(chmod(Autostart.c_str(), 0770), 0); }},
        {"a link to a folder of the user's",
         [&] {
             ASSERT_EQ(rmdir(Autostart.c_str()), 0);
             ASSERT_EQ(symlink(Elsewhere.c_str(), Autostart.c_str()), 0);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_EQ(system(("rm -rf '" + Home + "' && mkdir -p '" + Autostart + "'").c_str()), 0);
        C.Make();
        const std::string Said = Path("said");
        EXPECT_EQ(
            system(("'" WIN32_PROBE "' runonce Cleaner '\"/bin/true\"' >/dev/null 2>'" + Said + "'").c_str()),
            0);
        EXPECT_EQ(ReadText(Said),
                  "win32_probe: the run-once list will not run at the next log-on: the autostart "
                  "folder " +
                      Autostart + " is a link or not yours alone.\n");
        EXPECT_TRUE(Entries(Autostart).empty());
        EXPECT_TRUE(Entries(Elsewhere).empty());
        EXPECT_EQ(Entries(Home + "/.local/share/win32-registry/HKEY_CURRENT_USER/SOFTWARE/Microsoft/Windows/"
                                 "CurrentVersion/RunOnce"),
                  std::vector<std::string>{"Cleaner"})
            << "the value stays";
    }
}

} // namespace

// A value and a subkey of one name coexist, as on Windows: with the subkey there first the value is written,
// read, replaced and deleted, by its name in any case, and the subkey stays.
TEST_F(TRegistryTest, AValueAndASubkeyOfOneNameCoexist) {
    const std::string SubKey = std::string(RunOnce) + "\\ClearRix7ins.tmp";
    ASSERT_EQ(SetString(SubKey.c_str(), "inner", "x"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(RunOnce, "ClearRix7ins.tmp", "first"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(RunOnce, "CLEARRIX7INS.TMP", "second"), ERROR_SUCCESS);
    RegistryStore::TValue Value;
    ASSERT_TRUE(RegistryStore::QueryValue(RunOnceKey, "clearrix7ins.tmp", Value));
    EXPECT_EQ(Value.Name, "ClearRix7ins.tmp");
    EXPECT_EQ(Value.Data, std::string("second\0", 7));
    const auto Listed = RegistryStore::ListValues(RunOnceKey);
    ASSERT_EQ(Listed.size(), 1u) << "one value, replaced";
    EXPECT_TRUE(RegistryStore::IsValueFile(RunOnceKey, Listed[0].FileName));
    EXPECT_EQ(RegistryStore::ListValues(RunOnceKey + std::string("\\ClearRix7ins.tmp")).size(), 1u)
        << "the subkey keeps its own value";

    HKEY Key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, RunOnce, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &Key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(Key, "ClearRix7ins.tmp"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(Key, "ClearRix7ins.tmp"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(Key);
    EXPECT_EQ(Entries(KeyFolder()), std::vector<std::string>{"ClearRix7ins.tmp"}) << "the subkey stays";
    struct stat St;
    ASSERT_EQ(stat((KeyFolder() + "/ClearRix7ins.tmp").c_str(), &St), 0);
    EXPECT_TRUE(S_ISDIR(St.st_mode));
}
