#pragma once
// The tests' one way to wait: for a real event (a file written, a process gone, a pixel drawn), asked again
// every 25 ms until it holds or the time is up. Never a fixed sleep in its place.

#include <chrono>
#include <functional>
#include <thread>

// Answers whether Done held within TimeoutMs.
inline bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 5000) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        if (Done()) return true;
        if (std::chrono::steady_clock::now() >= End) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}
