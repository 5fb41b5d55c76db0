/*
 * Gives a test its own temporary folder, undoes its changes to the process afterwards, and runs
 * the probe program with its output captured. SetUp makes the folder and notes the working
 * directory. SetEnv notes a variable's old value before changing it, and TearDown puts back only
 * what was noted, so a test has to change the environment through SetEnv. TearDown leaves the
 * folder before deleting it.
 */
#include "Support.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Deleting an entry needs write permission on the folder that holds it, so only folders are
// changed. Returning 0 keeps the walk going.
int OpenEntry(const char* Path, const struct stat*, int Type, struct FTW*) {
    if (Type == FTW_D) chmod(Path, 0700);
    return 0;
}

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) {
    remove(Path);
    return 0;
}

} // namespace

void TWin32Test::SetUp() {
    char Template[] = "/tmp/win32-test-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    FFolder = Template;
    // Open to all, so that a check run as an unprivileged user can reach its fixture; sticky as /tmp is, so
    // that the programs the tests start there are still the test's own to start.
    chmod(Template, 01777);
    char Cwd[PATH_MAX];
    if (getcwd(Cwd, sizeof Cwd) != nullptr) FSavedCwd = Cwd;
}

void TWin32Test::TearDown() {
    for (auto& [Name, Value] : FSavedEnv) {
        if (Value)
            setenv(Name.c_str(), Value->c_str(), 1);
        else
            unsetenv(Name.c_str());
    }
    if (!FSavedCwd.empty() && chdir(FSavedCwd.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << FSavedCwd;
    // Read-only fixtures are made writable first, then everything goes, depth first.
    nftw(FFolder.c_str(), OpenEntry, 16, FTW_PHYS);
    // Folders come after their contents because remove takes only empty ones. FTW_PHYS keeps the
    // walk from following links, so a link goes and its target stays.
    nftw(FFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TWin32Test::WriteText(const std::string& Path, const std::string& Text, int Mode) {
    std::ofstream(Path, std::ios::binary) << Text;
    chmod(Path.c_str(), Mode);
}

std::string TWin32Test::ReadText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

bool TWin32Test::Exists(const std::string& Path) {
    struct stat St;
    return lstat(Path.c_str(), &St) == 0;
}

void TWin32Test::SetEnv(const std::string& Name, std::optional<std::string> Value) {
    // Only the first change saves: a test that sets HOME three times still gets back the value
    // from before it. An empty optional records that the variable was not set.
    if (!FSavedEnv.count(Name)) {
        const char* Old = getenv(Name.c_str());
        FSavedEnv[Name] = Old ? std::optional<std::string>(Old) : std::nullopt;
    }
    if (Value)
        setenv(Name.c_str(), Value->c_str(), 1);
    else
        unsetenv(Name.c_str());
}

bool TWin32Test::CanDropPrivileges() {
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
}

TWin32Test::TProbeResult TWin32Test::RunProbe(const std::vector<std::string>& Args, bool Unprivileged) {
    std::vector<std::string> Words;
    if (Unprivileged && geteuid() == 0)
        Words = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    Words.push_back(WIN32_PROBE);
    Words.insert(Words.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& W : Words)
        Argv.push_back(W.data());
    Argv.push_back(nullptr);
    int Pipe[2];
    TProbeResult Result;
    if (pipe2(Pipe, O_CLOEXEC) != 0) return Result;
    pid_t Pid = fork();
    if (Pid == 0) {
        dup2(Pipe[1], 1);
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    // The parent's write end must go, or read would never see the end of the output. Reading comes
    // before waitpid because a probe that filled the pipe would block and never exit.
    close(Pipe[1]);
    char Buffer[256];
    ssize_t N;
    while ((N = read(Pipe[0], Buffer, sizeof Buffer)) > 0)
        Result.Output.append(Buffer, N);
    close(Pipe[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    if (!Result.Output.empty() && Result.Output.back() == '\n') Result.Output.pop_back();
    return Result;
}

// Existence is not enough, as a shell creates the file before it writes to it; the text must end
// in a newline.
bool WaitForFile(const std::string& Path) {
    return WaitFor([&] {
        std::ifstream In(Path, std::ios::binary);
        std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        return !Text.empty() && Text.back() == '\n';
    });
}
