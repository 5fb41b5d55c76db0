#include "vcl/DecodeAhead.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <utility>

namespace {
struct TDecodeThread final : TDecodeAhead {
    pthread_t Thread{};
    bool Started = false; // a job whose thread could not be made has nothing to join
    pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t Came = PTHREAD_COND_INITIALIZER;
    bool Done = false;

    // The thread is joined only when the program ends: the pixels are taken as soon as they are there,
    // without waiting for the thread to wind up (a join costs the first frame some 30 us).
    ~TDecodeThread() {
        if (Started) pthread_join(Thread, nullptr);
    }
};
} // namespace

void* TDecodeAhead::Run(void* Self) noexcept {
    auto* Job = static_cast<TDecodeThread*>(Self);
    Job->Decode();
    pthread_mutex_lock(&Job->Lock);
    Job->Done = true;
    pthread_cond_signal(&Job->Came);
    pthread_mutex_unlock(&Job->Lock);
    return nullptr;
}

void TDecodeAhead::TFree::operator()(TDecodeAhead* Job) const {
    delete static_cast<TDecodeThread*>(Job);
}

TPixelBuffer TDecodeAhead::Take() {
    auto& Job = static_cast<TDecodeThread&>(*this); // every job is made below
    pthread_mutex_lock(&Job.Lock);
    while (!Job.Done)
        pthread_cond_wait(&Job.Came, &Job.Lock);
    pthread_mutex_unlock(&Job.Lock);
    if (Error) std::rethrow_exception(Error);
    return std::move(Pixels);
}

void TJPEGImage::DecodeAhead(std::span<const std::uint8_t> Bytes) {
    if (Bytes.empty()) return;
    auto* Job = new TDecodeThread;
    std::unique_ptr<TDecodeAhead, TDecodeAhead::TFree> Owned(Job);
    Job->Bytes = Bytes;
    // Signals are the main thread's to take: its event wait is what they must wake.
    sigset_t All, Old;
    sigfillset(&All);
    pthread_sigmask(SIG_SETMASK, &All, &Old);
    // A new thread is queued on its creator's processor and would run only while the main thread waits:
    // it is sent to the others.
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    cpu_set_t Others;
    const int Here = sched_getcpu();
    if (Here >= 0 && sched_getaffinity(0, sizeof Others, &Others) == 0) {
        CPU_CLR(Here, &Others);
        if (CPU_COUNT(&Others) > 0) pthread_attr_setaffinity_np(&Attributes, sizeof Others, &Others);
    }
    // Where no thread can be had, the picture is decoded when it is drawn.
    Job->Started = pthread_create(&Job->Thread, &Attributes, TDecodeAhead::Run, Job) == 0;
    pthread_attr_destroy(&Attributes);
    pthread_sigmask(SIG_SETMASK, &Old, nullptr);
    if (Job->Started) PicturesAhead.push_back(std::move(Owned));
}
