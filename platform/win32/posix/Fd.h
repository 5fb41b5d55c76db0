#pragma once
// An open file descriptor with one owner: closed when its owner goes, on every path.

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace Posix {

class TFd {
  public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    TFd(TFd&& Other) noexcept : FFd(Other.Release()) {}
    TFd& operator=(TFd&& Other) noexcept {
        if (this != &Other) Reset(Other.Release());
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Reset(); }

    int Get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }
    // Hands the descriptor over to a new owner.
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int Fd = -1) {
        if (FFd >= 0) ::close(FFd);
        FFd = Fd;
    }
    // Closes now and answers close()'s result, for a caller that must know a write reached the file.
    int Close() { return FFd >= 0 ? ::close(Release()) : 0; }

  private:
    int FFd = -1;
};

struct TDirCloser {
    void operator()(DIR* Dir) const { closedir(Dir); }
};
using TDir = std::unique_ptr<DIR, TDirCloser>;

// A listing of the folder open as DirFd, on a descriptor of its own, so that DirFd stays usable.
inline TDir OpenListing(int DirFd) {
    TFd Fd(openat(DirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Fd) return nullptr;
    TDir Dir(fdopendir(Fd.Get()));
    if (Dir) Fd.Release(); // the listing owns it now
    return Dir;
}

} // namespace Posix
