#pragma once
// The application's timers: one-shot callbacks due at a time of the back end's clock.

#include <cstdint>
#include <functional>
#include <vector>

class TTimerQueue {
  public:
    using TTimerId = unsigned;

    TTimerId Add(std::int64_t Due, std::function<void()> Fired);
    // Forgets the timer, if it has not fired, and sets Id to 0.
    void Remove(TTimerId& Id);
    void Clear() { FTimers.clear(); }
    // The earliest due time, or -1 when there is no timer.
    std::int64_t NextDeadline() const;
    // Fires the earliest timer due at Now; true when one was.
    bool FireDue(std::int64_t Now);

  private:
    struct TTimer {
        TTimerId Id;
        std::int64_t Due;
        std::function<void()> Fired;
    };
    std::vector<TTimer> FTimers;
    TTimerId FNextId = 1;
};
