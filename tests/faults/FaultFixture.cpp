/*
 * Runs a program in a child process against folders made anew for each test, and collects what it
 * printed and how it ended. Start launches the child with standard output on a pipe and error
 * output in a file; Wait reads both and reaps the child, so each started child needs one Wait, and
 * a test may act on the child between the two. Program joins these steps, and Driver adds the
 * launcher's environment on top. The error files lie under Root, so Wait must come before TearDown
 * deletes it.
 */
#include "FaultFixture.h"
#include "win32/posix/Posix.h"

#include <algorithm>
#include <chrono>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// The space after the tag is part of the match: for "box", the line "box 0 Hello" gives "0 Hello",
// while "boxes 1" is passed over. Text after a line break inside a message is a line of its own
// and is not found.
std::vector<std::string> TRun::Lines(const std::string& Tag) const {
    std::vector<std::string> Found;
    std::istringstream In(Out);
    for (std::string Line; std::getline(In, Line);)
        if (Line.rfind(Tag + " ", 0) == 0) Found.push_back(Line.substr(Tag.size() + 1));
    return Found;
}

std::string TRun::Last(const std::string& Tag) const {
    auto Found = Lines(Tag);
    return Found.empty() ? "" : Found.back();
}

std::string Ansi(const std::string& Utf8) {
    return Posix::Utf8ToAnsi(Utf8);
}

std::string ReadAll(const fs::path& P) {
    std::ifstream F(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

void WriteAll(const fs::path& P, const std::string& Data, fs::perms Perms) {
    fs::create_directories(P.parent_path());
    std::ofstream(P, std::ios::binary) << Data;
    fs::permissions(P, Perms);
}

// I * 7 alone repeats every 256 bytes, which would make all 4096-byte blocks alike; I / 4096
// shifts each block by one, so byte 0 is 0 and byte 4096 is 1. Swapped or missing blocks therefore
// show.
std::string Pattern(size_t Size) {
    std::string S(Size, '\0');
    for (size_t I = 0; I < Size; ++I)
        S[I] = static_cast<char>(I * 7 + I / 4096);
    return S;
}

std::vector<std::string> Listing(const fs::path& Folder) {
    std::vector<std::string> Names;
    for (auto It = fs::recursive_directory_iterator(Folder); It != fs::recursive_directory_iterator(); ++It)
        Names.push_back(fs::relative(It->path(), Folder).string() + (It->is_symlink() ? "@" : ""));
    // Directory iteration has no fixed order; sorting lets two listings be compared directly.
    std::sort(Names.begin(), Names.end());
    return Names;
}

void TFaultTest::SetUp() {
    char Template[] = "/tmp/faults-test-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Root = Template;
    Temp = Root / "temp";
    Medium = Root / "medium";
    Registry = Root / "registry";
    fs::create_directories(Temp);
    fs::permissions(Temp, fs::perms::owner_all);
    fs::create_directories(Medium / "SetupDat");
}

void TFaultTest::TearDown() {
    std::error_code Ignored;
    // Folders a test made unreadable or read-only are opened first, so that everything goes.
    for (auto It = fs::recursive_directory_iterator(Root, Ignored); It != fs::recursive_directory_iterator();
         It.increment(Ignored))
        if (It->is_directory(Ignored) && !It->is_symlink(Ignored))
            fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(Root, Ignored);
}

std::map<std::string, std::string> TFaultTest::LauncherEnv() const {
    return {{"TMPDIR", Temp.string()}, {"WIN32_REGISTRY_ROOT", Registry.string()}};
}

TChild TFaultTest::Start(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Env,
                         const fs::path& Cwd) {
    std::map<std::string, std::string> All;
    for (char** E = environ; *E; ++E) {
        std::string Entry = *E;
        size_t Eq = Entry.find('=');
        if (Eq != std::string::npos) All[Entry.substr(0, Eq)] = Entry.substr(Eq + 1);
    }
    // Env is applied last, so its values replace inherited ones of the same name.
    for (auto& [Name, Value] : Env)
        All[Name] = Value;
    std::vector<std::string> Entries;
    for (auto& [Name, Value] : All)
        Entries.push_back(Name + "=" + Value);
    // The pointers go into the strings' own buffers, so they are taken only once Entries is
    // complete: a later push_back could move the strings.
    std::vector<char*> Envp, Argv;
    for (auto& E : Entries)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);
    std::vector<std::string> Copy = Args;
    for (auto& A : Copy)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);

    TChild Child;
    static int Serial = 0;
    Child.ErrFile = (Root / ("stderr-" + std::to_string(++Serial))).string();
    int Pipe[2];
    // Close-on-exec keeps the pipe's original descriptors out of the new program; the copy dup2
    // puts on descriptor 1 stays open.
    if (pipe2(Pipe, O_CLOEXEC) != 0) return Child;
    Child.Pid = fork();
    if (Child.Pid == 0) {
        int Err = open(Child.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (Err < 0 || chdir(Cwd.c_str()) != 0) _exit(126);
        dup2(Pipe[1], 1);
        dup2(Err, 2);
        execve(Argv[0], Argv.data(), Envp.data());
        _exit(127);
    }
    // While the parent held this write end, Wait would never see the end of the output.
    close(Pipe[1]);
    Child.OutFd = Pipe[0];
    return Child;
}

TRun TFaultTest::Wait(TChild& Child) {
    TRun Run;
    char Buffer[4096];
    // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t N; (N = read(Child.OutFd, Buffer, sizeof Buffer)) != 0;) {
        if (N > 0)
            Run.Out.append(Buffer, N);
        else if (errno != EINTR)
            break;
    }
    close(Child.OutFd);
    int Status = 0;
    while (waitpid(Child.Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL (9) gives 137.
    Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    Run.Err = ReadAll(Child.ErrFile);
    Run.Boxes = Run.Lines("box");
    return Run;
}

TRun TFaultTest::Program(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Env,
                         const fs::path& Cwd) {
    TChild Child = Start(Args, Env, Cwd);
    return Wait(Child);
}

TRun TFaultTest::Driver(const std::vector<std::string>& Args,
                        const std::map<std::string, std::string>& Extra) {
    std::vector<std::string> All = {FAULT_DRIVER};
    All.insert(All.end(), Args.begin(), Args.end());
    auto Env = LauncherEnv();
    for (auto& [Name, Value] : Extra)
        Env[Name] = Value;
    return Program(All, Env, Medium);
}
