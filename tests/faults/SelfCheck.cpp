// The setup program of the concurrency test. Started from the staging folder, it reads the file it was
// started from (the very file the system loaded, through /proc/self/exe, even if its name was replaced
// meanwhile) and notes its size and hash in $SELFCHECK_DIR/<pid>, so the test can tell a whole package from a
// mixed or cut one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main() {
    const char* Dir = std::getenv("SELFCHECK_DIR");
    if (Dir == nullptr) return 2;
    std::FILE* Self = std::fopen("/proc/self/exe", "rb");
    if (Self == nullptr) return 1;
    std::uint64_t Hash = 14695981039346656037ull, Size = 0;
    for (int C; (C = std::fgetc(Self)) != EOF; ++Size)
        Hash = (Hash ^ static_cast<unsigned char>(C)) * 1099511628211ull;
    std::fclose(Self);
    std::string Name = std::string(Dir) + "/" + std::to_string(getpid());
    std::FILE* Out = std::fopen((Name + ".part").c_str(), "w");
    if (Out == nullptr) return 1;
    std::fprintf(Out, "%llu %016llx\n", static_cast<unsigned long long>(Size),
                 static_cast<unsigned long long>(Hash));
    std::fclose(Out);
    return std::rename((Name + ".part").c_str(), Name.c_str()) == 0 ? 0 : 1;
}
