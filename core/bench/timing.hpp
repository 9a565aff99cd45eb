#pragma once
// Best wall time of several runs, shared by the benchmarks.
#include <algorithm>
#include <chrono>

template <class Fn>
double bestSeconds(int runs, Fn&& fn) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
