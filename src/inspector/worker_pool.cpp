#include "worker_pool.h"

#include <pthread.h>

#include <cassert>
#include <csignal>

namespace {

// A task needs little stack; the default (8 MB each, the stack's limit)
// would take a tight address-space limit's room from the rest of the run.
constexpr size_t worker_stack_bytes = 512 * 1024;

} // namespace

void* WorkerPool::start(void* pool) {
    static_cast<WorkerPool*>(pool)->work();
    return nullptr;
}

WorkerPool::WorkerPool(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    if (threads <= 0 || !worker_threads) threads = 1;
    workers_.reserve(static_cast<size_t>(threads - 1));
    // The workers take no signals: a signal meant to cut short the caller's
    // blocked call must reach the caller.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, worker_stack_bytes);
    // Under a limit on memory or processes a thread may not start: the pool
    // is then smaller, down to the caller alone.
    for (int n = 1; n < threads; ++n) {
        pthread_t worker;
        if (pthread_create(&worker, &attributes, start, this) != 0) break;
        workers_.push_back(worker);
    }
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_all();
    for (pthread_t worker : workers_) pthread_join(worker, nullptr);
}

// A task that throws (std::bad_alloc under a memory limit) ends the run's
// tasks: none is begun after it, and run throws its exception on the caller
// once every thread is out of the tasks' context.
void WorkerPool::take_tasks() {
    try {
        for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
             i = next_.fetch_add(1, std::memory_order_relaxed))
            task_(context_, i);
    } catch (...) {
        next_.store(count_, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
    }
}

void WorkerPool::work() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quitting_ || generation_ != seen; });
            if (quitting_) return;
            seen = generation_;
        }
        take_tasks();
        std::lock_guard<std::mutex> lock(mutex_);
        if (--working_ == 0) finished_.notify_one();
    }
}

void WorkerPool::run(int count, void (*task)(void*, int), void* context) {
    assert(count >= 0 && task);
    if (workers_.empty() || count <= 1) {
        for (int i = 0; i < count; ++i) task(context, i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        context_ = context;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        working_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    take_tasks();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return working_ == 0; });
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}
