#include "parallel/thread_pool.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "posix/threads/core_counts.hpp"
#include "posix/threads/core_placement.hpp"
#include "scripted/scripted_workers.hpp"

namespace calcola {
namespace {

// Records which shares ran, on which thread, with what stack, and can hold
// its shares until told to go on.
class RecordedWork final : public SharedWork {
  public:
    void run_share(unsigned share) override {
        pthread_attr_t attributes;
        std::size_t stack = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            shares_.push_back(share);
            stacks_.insert(stack);
            threads_.insert(pthread_self());
        }
        while (hold_.load()) std::this_thread::yield();
        finished_.fetch_add(1);
    }
    std::vector<unsigned> shares() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return shares_;
    }
    std::set<std::size_t> stacks() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stacks_;
    }
    std::size_t thread_count() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }
    std::atomic<bool> hold_{false};
    std::atomic<int> finished_{0};

  private:
    std::mutex mutex_;
    std::vector<unsigned> shares_;
    std::set<std::size_t> stacks_;
    std::set<pthread_t> threads_;
};

// Each share on a worker of its own with the pool's stack; finish() returns
// only once every share begun has returned, and the same workers serve the
// next start.
TEST(ThreadPool, SharesEachOnAWorkerWithTheStackOfItsSize) {
    CoreWatch watch;
    watch.look();
    const unsigned available = static_cast<unsigned>(watch.cores_for_workers(3).size());
    if (available == 0) GTEST_SKIP() << "one core: no workers";
    CorePlacement placement(watch);
    ThreadPool pool(placement);
    pool.get_ready(3);
    for (int round = 0; round < 3; ++round) {
        RecordedWork work;
        work.hold_ = true;
        const unsigned started = pool.start(work, 3);
        EXPECT_EQ(started, std::min(3u, available));
        // The held shares are begun as their workers come up (a worker that
        // the scheduler starts late takes none): finish() must wait for
        // every one begun.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (work.shares().size() < started && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        std::thread letting_go([&work] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            work.hold_ = false;
        });
        pool.finish();
        letting_go.join();
        const int finished = work.finished_.load();
        const std::vector<unsigned> shares = work.shares();
        EXPECT_EQ(finished, static_cast<int>(shares.size())) << "finish() returned before a share did";
        const std::set<unsigned> numbers(shares.begin(), shares.end());
        EXPECT_EQ(numbers.size(), shares.size()) << "a share number given twice";
        if (!numbers.empty()) {
            EXPECT_LE(*numbers.rbegin(), started);
        }
        EXPECT_EQ(work.thread_count(), shares.size());
        for (const std::size_t stack : work.stacks()) EXPECT_EQ(stack, CorePlacement::stack_size);
    }
}

// Shares that no worker has begun by finish() are taken back: the work may
// go at once, and no worker touches it afterwards.
TEST(ThreadPool, FinishTakesBackSharesNotBegun) {
    CoreWatch watch;
    watch.look();
    CorePlacement placement(watch);
    ThreadPool pool(placement);
    pool.get_ready(2);
    for (int round = 0; round < 50; ++round) {
        auto work = std::make_unique<RecordedWork>();
        pool.start(*work, 2);
        pool.finish();
        const std::size_t begun = work->shares().size();
        EXPECT_EQ(work->finished_.load(), static_cast<int>(begun));
        work.reset();  // a share begun after this would touch freed memory (the address sanitizer sees it)
    }
}

// Released workers end; asked again, the pool makes new ones ready.
TEST(ThreadPool, ReadyAgainAfterTheRelease) {
    CoreWatch watch;
    watch.look();
    if (watch.cores_for_workers(1).empty()) GTEST_SKIP() << "one core: no workers";
    // However busy the machine running the tests, no worker counts as late.
    constexpr std::int64_t never_late = std::int64_t{60} * 1'000'000'000;
    CorePlacement placement(watch);
    ThreadPool pool(placement, never_late);
    for (int round = 0; round < 3; ++round) {
        pool.get_ready(1);
        RecordedWork work;
        work.hold_ = true;
        ASSERT_EQ(pool.start(work, 1), 1u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (work.shares().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        work.hold_ = false;
        pool.finish();
        EXPECT_EQ(work.shares(), std::vector<unsigned>{1}) << "round " << round;
        pool.release();
    }
}

TEST(ThreadPool, NoWorkersMadeReadyNoSharesHandedOut) {
    CoreWatch watch;
    watch.look();
    CorePlacement placement(watch);
    ThreadPool pool(placement);
    RecordedWork work;
    EXPECT_EQ(pool.start(work, 4), 0u);
    pool.finish();
    pool.get_ready(0);
    EXPECT_EQ(pool.start(work, 4), 0u);
    pool.finish();
    EXPECT_TRUE(work.shares().empty());
}

// Over the tests' plain threads the pool shares the work out the same way on
// any machine: every worker asked for up to the limit, each share on a
// thread of its own, and more workers made ready when more are asked for.
TEST(ScriptedWorkers, AsManyWorkersAsAskedForUpToTheLimit) {
    ScriptedWorkers workers(3);
    for (const auto& [asked, expected] : {std::pair{1u, 1u}, {2u, 2u}, {5u, 3u}, {2u, 2u}}) {
        workers.get_ready(asked);
        RecordedWork work;
        work.hold_ = true;
        ASSERT_EQ(workers.start(work, asked), expected) << asked << " asked for";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (work.shares().size() < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        work.hold_ = false;
        workers.finish();
        EXPECT_EQ(work.shares().size(), expected) << asked << " asked for: no worker counts as late";
        EXPECT_EQ(work.thread_count(), expected) << asked << " asked for";
    }
    workers.release();
    EXPECT_EQ(workers.releases(), 1);
    EXPECT_EQ(workers.shares_started(), 1u + 2u + 3u + 2u);
}

}  // namespace
}  // namespace calcola
