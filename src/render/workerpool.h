#pragma once
// A few threads of the control's own that run jobs off the user-interface
// thread. The user-interface thread queues jobs and collects the ones that
// have run; it never waits for one (only Stop waits, for the jobs running
// at that moment). Internal to the library.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "driftpane/driftpane_export.h"

namespace driftpane {

class DRIFTPANE_EXPORT WorkerPool {
public:
    // Starts `threads` threads (at least 1).
    explicit WorkerPool(int threads);
    // Stops the pool (see Stop).
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a job, run on a worker in the order queued; once it has run,
    // `id` is among those TakeFinished hands out. An exception that leaves
    // the job is swallowed (the job is to catch what it expects). Ignored
    // once the pool stopped.
    void Submit(std::uint64_t id, std::function<void()> run);
    // Takes a job out of the queue before it runs: true when it was still
    // waiting (it never runs then), false when it runs or has run.
    bool Cancel(std::uint64_t id);
    // The jobs that have run since the last call, in the order they ended.
    std::vector<std::uint64_t> TakeFinished();
    // Jobs queued or running.
    std::size_t Busy() const;
    // Drops the queued jobs, waits for those running and ends the threads.
    // Idempotent.
    void Stop();
    // How many threads the control's pool has on this machine: the cores
    // but one for the user-interface thread, at least 1, at most 4.
    static int DefaultThreads();

private:
    struct Job {
        std::uint64_t id;
        std::function<void()> run;
    };
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;      // waiting, oldest first
    std::vector<Job> finished_;  // run, not yet taken
    std::size_t running_ = 0;    // jobs running now
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace driftpane
