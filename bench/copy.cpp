// Copy throughput: the launcher's copy of a large setup package (CopyPackage: 4096-byte chunks under the
// progress window, on the window system of DISPLAY) against a plain loop that copies the same file in
// 4096-byte reads and writes into the same folder.
//   copy WORKDIR SIZE_MIB RUNS    prints: plain MB/s, launcher MB/s, launcher/plain within a pair (medians;
//                                 warm cache)

#include "DEMO_Setup.h"
#include "HoverBevel.h"
#include "vcl/StandardClasses.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point Start) {
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

// The old copy goes first, as the launcher deletes its old target before it creates the new one.
void PlainCopy(const char* Source, const char* Target) {
    unlink(Target);
    int In = open(Source, O_RDONLY), Out = open(Target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char Buffer[4096];
    for (ssize_t N; (N = read(In, Buffer, sizeof Buffer)) > 0;)
        if (write(Out, Buffer, N) != N) std::abort();
    close(In);
    close(Out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: copy WORKDIR SIZE_MIB RUNS\n");
        return 2;
    }
    fs::path Work = fs::absolute(argv[1]);
    std::size_t Size = std::stoul(argv[2]) << 20;
    int Runs = std::atoi(argv[3]);
    fs::path Medium = Work / "medium", Temp = Work / "temp";
    fs::create_directories(Medium / "SetupDat");
    fs::create_directories(Temp);
    fs::permissions(Temp, fs::perms::owner_all);
    std::string Script = "#!/bin/sh\nexit 0\n";
    {
        std::ofstream Package(Medium / "SetupDat/kvrx10d.pck", std::ios::binary);
        Package << Script;
        std::vector<char> Block(1 << 20, '#');
        for (std::size_t Left = Size - Script.size(); Left > 0;) {
            std::size_t N = std::min(Left, Block.size());
            Package.write(Block.data(), static_cast<std::streamsize>(N));
            Left -= N;
        }
    }
    setenv("TMPDIR", Temp.c_str(), 1);
    setenv("WIN32_REGISTRY_ROOT", (Work / "registry").c_str(), 1);
    fs::current_path(Medium);
    std::string Source = (Medium / "SetupDat/kvrx10d.pck").string(), Plain = (Temp / "plain.bin").string();
    PlainCopy(Source.c_str(), Plain.c_str()); // warm the cache

    Application->Initialize(CreateBackend());
    RegisterStandardClasses();
    RegisterHoverBevel();
    std::vector<double> PlainRates, LauncherRates, Ratios;
    const int TempFd = open(Temp.c_str(), O_RDONLY | O_DIRECTORY);
    // Each copy starts with its old copy gone and nothing left to write back: freeing the old copy's blocks,
    // or writing back the copy before, would slow it.
    const fs::path Staged = Temp / "Rix7ins.tmp/kvrx10d.exe";
    auto Settle = [&] {
        unlink(Plain.c_str());
        unlink(Staged.c_str());
        syncfs(TempFd);
    };
    auto TimePlain = [&] {
        Settle();
        auto Start = Clock::now();
        PlainCopy(Source.c_str(), Plain.c_str());
        PlainRates.push_back(Size / Seconds(Start) / 1e6);
    };
    auto TimeLauncher = [&] {
        TDEMOAutorunF Form(nullptr);
        Settle();
        auto Start = Clock::now();
        Form.CopyPackage("SetupDat\\kvrx10d", ".pck", ".exe");
        LauncherRates.push_back(Size / Seconds(Start) / 1e6);
        return fs::file_size(Temp / "Rix7ins.tmp/kvrx10d.exe") == Size;
    };
    // The two take turns at going first: the page cache's write-back of one copy slows whichever comes next.
    // The ratio is taken within each pair, so that the machine's speed drifting between pairs cancels out.
    for (int Run = 0; Run < Runs; ++Run) {
        if (Run % 2) TimePlain();
        bool Whole = TimeLauncher();
        if (Run % 2 == 0) TimePlain();
        if (!Whole) {
            std::fprintf(stderr, "copy: the staged package is incomplete\n");
            return 1;
        }
        Ratios.push_back(LauncherRates.back() / PlainRates.back());
    }
    std::printf("%.0f %.0f %.3f\n", Median(PlainRates), Median(LauncherRates), Median(Ratios));
    return 0;
}
