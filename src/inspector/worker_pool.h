// A fixed set of threads, started once, that share out numbered tasks: the
// Julia renderer hands it rows many times a second, so no run starts a thread.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// A build without threads (the browser's: a page opened from a file may not
// share memory with workers) runs every task on the caller.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool worker_threads = false;
#else
constexpr bool worker_threads = true;
#endif

class WorkerPool {
public:
    // threads counts the caller, which works too: 1 runs everything on it.
    // 0 means one thread per core. Without worker_threads, always 1; fewer
    // when the system refuses to start more.
    explicit WorkerPool(int threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls task(context, i) once for each i in 0..count-1, spread over the
    // threads in the order they become free; returns when all are done. When
    // a task throws, no more are begun, and the first exception is thrown
    // here once every thread has left the tasks.
    void run(int count, void (*task)(void* context, int index), void* context);

private:
    static void* start(void* pool);
    void work();
    void take_tasks();

    std::vector<pthread_t> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    uint64_t generation_ = 0; // one more for every run
    int working_ = 0;         // workers still inside the current run
    bool quitting_ = false;
    std::atomic<int> next_{0};
    int count_ = 0;
    void (*task_)(void*, int) = nullptr;
    void* context_ = nullptr;
    std::exception_ptr failure_; // the first a task of the current run threw
};
