// The control's worker threads.
#include "render/workerpool.h"

#include <algorithm>

namespace driftpane {

WorkerPool::WorkerPool(int threads) {
    const int n = std::max(1, threads);
    threads_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Stop(); }

int WorkerPool::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(int(cores) - 1, 1, 4);
}

void WorkerPool::Submit(std::uint64_t id, std::function<void()> run) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        queue_.push_back(Job{id, std::move(run)});
    }
    wake_.notify_one();
}

std::vector<std::uint64_t> WorkerPool::TakeFinished() {
    std::vector<Job> done;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done.swap(finished_);
    }
    std::vector<std::uint64_t> ids;
    ids.reserve(done.size());
    for (const Job& j : done) ids.push_back(j.id);
    return ids;
}

bool WorkerPool::Cancel(std::uint64_t id) {
    std::function<void()> dropped;  // let go of outside the lock
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
    if (it == queue_.end()) return false;
    dropped = std::move(it->run);
    queue_.erase(it);
    return true;
}

std::size_t WorkerPool::Busy() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + running_;
}

void WorkerPool::Stop() {
    std::deque<Job> dropped;  // let go of here, outside the lock
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_.clear();
}

void WorkerPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        try {
            job.run();
        } catch (...) {
        }
        // What the job holds is let go of by the user-interface thread,
        // when it takes the job (the host's handler may hold what only that
        // thread may touch).
        const std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        finished_.push_back(std::move(job));
    }
}

}  // namespace driftpane
