// Two launchers installing at once from one medium, and the registry store's writer killed mid-write: nobody
// ever starts a mixed or cut copy, and every value is whole, either the old one or the new one.

#include "FaultFixture.h"
#include "RegistryValues.h"
#include "win32/posix/RegistryStore.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using TConcurrencyTest = TFaultTest;

std::string SizeAndHash(const std::string& Data) {
    std::uint64_t Hash = 14695981039346656037ull;
    for (unsigned char C : Data)
        Hash = (Hash ^ C) * 1099511628211ull;
    char Text[64];
    std::snprintf(Text, sizeof Text, "%zu %016llx\n", Data.size(), static_cast<unsigned long long>(Hash));
    return Text;
}

// Each launcher either installs (its setup program starts, and that program finds itself whole) or tells the
// user why not; the other one's copy never replaces a file that is being started.
TEST_F(TConcurrencyTest, TwoLaunchersAtOnceNeverStartAMixedOrCutCopy) {
    // A real program, made long by data after its end so that the two copies overlap for a while.
    const std::string Setup = ReadAll(SELF_CHECK) + Pattern(4 << 20);
    WriteAll(Medium / "SetupDat/kvrx10d.pck", Setup);
    WriteAll(Medium / "SetupDat/DelTemp.pck", "cleaner");
    const fs::path Records = Root / "records";
    fs::create_directories(Records);
    auto Env = LauncherEnv();
    Env["SELFCHECK_DIR"] = Records.string();

    int Installed = 0, Told = 0, Starts = 0;
    std::string LastRound; // what the last two launchers said, for a failure below
    // The second starts a little later each round, so that it meets the first at every step: opening the
    // source, copying, starting the copy, closing. One install takes some tens of milliseconds.
    for (int Round = 0; Round < 14; ++Round) {
        TChild A = Start({FAULT_DRIVER, "install"}, Env, Medium);
        std::this_thread::sleep_for(std::chrono::milliseconds(Round * 6));
        TChild B = Start({FAULT_DRIVER, "install"}, Env, Medium);
        LastRound.clear();
        for (TChild* C : {&A, &B}) {
            TRun Run = Wait(*C);
            LastRound += Run.Out + "--\n";
            ASSERT_EQ(Run.Status, 0) << Run.Out << Run.Err;
            for (const std::string& Start : Run.Lines("started"))
                Starts += Start.starts_with("1 ");
            if (Run.Last("closed") == "1") {
                EXPECT_TRUE(Run.Boxes.empty()) << Run.Out;
                ++Installed;
            } else {
                EXPECT_EQ(Run.Last("closed"), "0") << Run.Out;
                EXPECT_FALSE(Run.Boxes.empty()) << "a launcher that stops tells the user why";
                ++Told;
            }
        }
    }
    EXPECT_GT(Installed, 0);
    // The drivers have ended and told every start; each started program leaves one record.
    EXPECT_EQ(Starts, Installed) << "each launcher that closed started one setup program, the others none";
    // A record is whole once renamed from its ".part" name.
    auto Started = [&] {
        return std::count_if(fs::directory_iterator(Records), fs::directory_iterator(),
                             [](const fs::directory_entry& E) { return E.path().extension() != ".part"; });
    };
    EXPECT_TRUE(WaitFor([&] { return Started() >= Starts; }));
    EXPECT_EQ(Started(), Starts) << "each one whole";
    for (auto& Record : fs::directory_iterator(Records))
        EXPECT_EQ(ReadAll(Record.path()), SizeAndHash(Setup)) << Record.path();
    EXPECT_EQ(ReadAll(Staging() / "kvrx10d.exe"), Setup) << "the copy left behind is whole, after:\n"
                                                         << LastRound;
    std::printf("installed %d, told %d\n", Installed, Told);
}

// Lines "<value> <generation>" that the writer confirmed, read until at least one has come.
// What the writer has said once it has confirmed at least Lines writes.
std::string ReadLines(int Fd, long Lines) {
    std::string Out;
    char Buffer[4096];
    while (std::count(Out.begin(), Out.end(), '\n') < Lines) {
        ssize_t N = read(Fd, Buffer, sizeof Buffer);
        if (N <= 0) break;
        Out.append(Buffer, N);
    }
    return Out;
}

TEST_F(TConcurrencyTest, ARegistryWriterKilledAtAnyMomentLeavesEachValueOldOrNew) {
    const std::string Key = std::string("HKEY_LOCAL_MACHINE\\") + FaultRegistry::Key;
    setenv("WIN32_REGISTRY_ROOT", Registry.c_str(), 1);    // the store read back here is the writer's
    std::vector<unsigned> Stored(FaultRegistry::Count, 0); // 0: not written yet
    unsigned Next = 1;
    std::mt19937 Random(20261215);
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int Rounds = 0;
    while (Rounds < 10 || (std::chrono::steady_clock::now() < End && Rounds < 100)) {
        TChild Writer = Start({FAULT_DRIVER, "registry", std::to_string(Next)}, LauncherEnv(), Root);
        // Each round lets the writer get further before the kill, so every value is written whatever the
        // speed of the disk's syncs; the random pause then kills it anywhere inside a write.
        std::string Said = ReadLines(Writer.OutFd, 1 + Rounds % FaultRegistry::Count);
        std::this_thread::sleep_for(std::chrono::microseconds(Random() % 15000));
        kill(Writer.Pid, SIGKILL);
        TRun Run = Wait(Writer);
        ASSERT_EQ(Run.Status, 128 + SIGKILL) << Run.Err;
        Said += Run.Out;
        ++Rounds;

        // The last generation confirmed for each value in this round.
        std::vector<long> Confirmed(FaultRegistry::Count, -1);
        std::istringstream In(Said);
        for (int Index; In >> Index;) {
            unsigned Generation;
            In >> Generation;
            Confirmed.at(Index) = Generation;
        }
        for (int I = 0; I < FaultRegistry::Count; ++I) {
            SCOPED_TRACE(std::string("round ") + std::to_string(Rounds) + ", value " +
                         FaultRegistry::Names[I]);
            // Old: the last whole write known; new: the one that may have been under way at the kill.
            std::set<unsigned> Allowed =
                Confirmed[I] >= 0 ? std::set<unsigned>{unsigned(Confirmed[I]), unsigned(Confirmed[I] + 1)}
                                  : std::set<unsigned>{Stored[I], Next};
            RegistryStore::TValue Value;
            if (!RegistryStore::QueryValue(Key, FaultRegistry::Names[I], Value)) {
                ASSERT_TRUE(Allowed.count(0)) << "a value written before is lost";
                continue;
            }
            unsigned Generation = 0;
            std::sscanf(Value.Data.c_str(), "value %*d generation %u;", &Generation);
            ASSERT_TRUE(Allowed.count(Generation)) << "generation " << Generation;
            ASSERT_EQ(Value.Data, FaultRegistry::Data(I, Generation)) << "cut short or mixed";
            Stored[I] = Generation;
        }
        Next = *std::max_element(Stored.begin(), Stored.end()) + 1;
    }
    EXPECT_GE(Next, 3u) << "the writer was killed after real work";

    // A name with "../" stayed a value of its key: nothing else appeared anywhere in the test's folder.
    EXPECT_EQ(RegistryStore::ListValues(Key).size(), static_cast<size_t>(FaultRegistry::Count));
    for (const std::string& Name : Listing(Root)) {
        if (Name.rfind("stderr-", 0) == 0) continue;
        bool Known = Name == "temp" || Name == "medium" || Name == "medium/SetupDat" || Name == "registry" ||
                     Name.rfind("registry/HKEY_LOCAL_MACHINE", 0) == 0;
        EXPECT_TRUE(Known) << Name;
    }

    // The next whole write of the key clears away what the killed writers had not yet renamed.
    ASSERT_EQ(RegistryStore::SetValue(Key, FaultRegistry::Names[0], REG_SZ, FaultRegistry::Data(0, Next)),
              ERROR_SUCCESS);
    for (const std::string& Name : Listing(Registry))
        EXPECT_EQ(fs::path(Name).filename().string().rfind(".tmp-", 0), std::string::npos) << Name;
    std::printf("%d writers killed; last generation %u\n", Rounds, Next - 1);
}

} // namespace
