/*
 * Derives the space of settings from the global tables and drives the threads that count it.
 * describe_space turns each priority into a signed range and multiplies the ranges' sizes;
 * run_threads starts the workers and keeps the calling thread for progress reports until the last
 * worker has finished.
 */
#include "tool/analysis/stability_space.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

PriorityRange range_near(int weight, int within) {
    const int sign = weight < 0 ? -1 : 1;
    const int magnitude = std::abs(weight);
    // A priority of -3 within 1 gives low -2 and high -4; the size stops at 1 on the way down, so
    // a nonzero priority keeps its sign.
    return PriorityRange{sign * std::max(1, magnitude - within), sign * std::min(MAX_WEIGHT, magnitude + within)};
}

int values_in(const PriorityRange& range) { return std::abs(range.high - range.low) + 1; }

void describe_space(int within, Stability& space) {
    space.within = within;
    space.criteria = count_criteria(criteria);
    space.objects = count_objects(objects);
    space.settings = 1;
    for (int k = 0; k < space.criteria; ++k) {
        space.range[k] = range_near(criteria[k].weight, within);
        space.settings *= uint64_t(values_in(space.range[k]));
    }
}

uint64_t pieces_for(int jobs) {
    constexpr uint64_t PIECES_A_THREAD = 32;
    return PIECES_A_THREAD * uint64_t(std::max(1, jobs));
}

void run_threads(int threads, const StabilityRun& run, const std::atomic<uint64_t>& done,
                 const std::function<void(int)>& work) {
    if (!COUNT_THREADS) {
        work(0);
    } else {
        std::mutex mutex;
        std::condition_variable finished;
        int running = threads;
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&, i] {
                work(i);
                std::lock_guard<std::mutex> lock(mutex);
                --running;
                finished.notify_all();
            });
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!finished.wait_for(lock, std::chrono::milliseconds(200), [&] { return running == 0; }))
                if (run.progress) {
                    // The callback runs unlocked, so a slow one does not hold up workers that are
                    // finishing.
                    lock.unlock();
                    run.progress(done.load());
                    lock.lock();
                }
        }
        // The workers use this function's locals by reference, so they must end before it returns.
        for (auto& w : workers) w.join();
    }
    if (run.progress) run.progress(done.load());
}
