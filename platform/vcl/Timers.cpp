#include "vcl/Timers.h"

#include <algorithm>

TTimerQueue::TTimerId TTimerQueue::Add(std::int64_t Due, std::function<void()> Fired) {
    const TTimerId Id = FNextId++;
    FTimers.push_back({Id, Due, std::move(Fired)});
    return Id;
}

void TTimerQueue::Remove(TTimerId& Id) {
    std::erase_if(FTimers, [Id](const TTimer& T) { return T.Id == Id; });
    Id = 0;
}

std::int64_t TTimerQueue::NextDeadline() const {
    std::int64_t Due = -1;
    for (const TTimer& T : FTimers)
        if (Due < 0 || T.Due < Due) Due = T.Due;
    return Due;
}

bool TTimerQueue::FireDue(std::int64_t Now) {
    const std::int64_t Due = NextDeadline();
    if (Due < 0 || Due > Now) return false;
    auto It = std::find_if(FTimers.begin(), FTimers.end(), [Due](const TTimer& T) { return T.Due == Due; });
    auto Fired = std::move(It->Fired);
    FTimers.erase(It);
    Fired();
    return true;
}
