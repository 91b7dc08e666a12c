#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs jobs on worker threads and hands their results over in the jobs'
// order, so that whoever takes them sees what running them one by one would
// give. At most `ahead` jobs run or wait to be taken beyond the one taken
// next, which bounds the memory their results hold. A job's exception is
// thrown from take() when its turn comes, as if the job had run there.
template<typename Result> class OrderedWork
{
public:
    using Job = std::function<Result()>;

    OrderedWork(std::vector<Job> jobs, int threads, int ahead)
        : m_jobs(std::move(jobs))
        , m_results(m_jobs.size())
        , m_errors(m_jobs.size())
        , m_ahead(std::size_t(std::max(1, ahead)))
    {
        for (int i = 0; i < std::max(1, threads); ++i)
            m_threads.emplace_back([this] { work(); });
    }

    // Waits for the jobs under way; those not begun are dropped.
    ~OrderedWork()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    OrderedWork(const OrderedWork &) = delete;
    OrderedWork &operator=(const OrderedWork &) = delete;

    // The next job's result, once it is there.
    Result take()
    {
        std::unique_lock lock(m_mutex);
        const std::size_t index = m_taken;
        m_changed.wait(lock, [&] { return m_results[index].has_value() || m_errors[index]; });
        ++m_taken;
        std::optional<Result> result = std::move(m_results[index]);
        m_results[index].reset();
        const std::exception_ptr error = m_errors[index];
        lock.unlock();
        m_changed.notify_all();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }

private:
    void work()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || m_next >= m_jobs.size() || m_next < m_taken + m_ahead; });
            if (m_stop || m_next >= m_jobs.size())
                return;
            const std::size_t index = m_next++;
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr error;
            try {
                result.emplace(m_jobs[index]());
            } catch (...) {
                error = std::current_exception();
            }
            m_jobs[index] = nullptr; // what it captured goes now
            lock.lock();
            m_results[index] = std::move(result);
            m_errors[index] = error;
            lock.unlock();
            m_changed.notify_all();
        }
    }

    std::vector<Job> m_jobs;
    std::vector<std::optional<Result>> m_results;
    std::vector<std::exception_ptr> m_errors;
    const std::size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0; // the next job a worker begins
    std::size_t m_taken = 0; // the next result handed over
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: they start once the rest is in place
};
