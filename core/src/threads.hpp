#pragma once
// Work split over threads where the build has them (natively; WebAssembly runs it in turn).
#include <exception>
#include <vector>
#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

namespace lenex {

// work(0) here and work(1) … work(n - 1) each on a thread of its own; once all have ended, the
// failure of the lowest-numbered work that failed is thrown again.
template <class Work>
void runOnThreads(unsigned n, const Work& work) {
#if !defined(__EMSCRIPTEN__)
    if (n > 1) {
        std::vector<std::exception_ptr> faults(n);
        {
            std::vector<std::jthread> threads;
            for (unsigned t = 1; t < n; ++t)
                threads.emplace_back([&, t] {
                    try {
                        work(t);
                    } catch (...) {
                        faults[t] = std::current_exception();
                    }
                });
            try {
                work(0);
            } catch (...) {
                faults[0] = std::current_exception();
            }
        }
        for (const std::exception_ptr& fault : faults)
            if (fault) std::rethrow_exception(fault);
        return;
    }
#endif
    for (unsigned t = 0; t < n; ++t) work(t);
}

}  // namespace lenex
