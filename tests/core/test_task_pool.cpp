// The bounded job pool: never more than its limit at once, first in first out.

#include "await_task.h"
#include "gate.h"

#include "core/task_pool.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace vestrel;

using test::Gate;

TEST(TaskPool, RunsAtMostSixAtOnceInTheOrderAdded) {
    TaskPool pool;
    constexpr int kJobs = 20;
    std::vector<std::unique_ptr<Gate>> gates;
    std::vector<int> started, finished;
    int active = 0, peak = 0;
    for (int i = 0; i < kJobs; ++i) {
        gates.push_back(std::make_unique<Gate>());
        pool.add([&, i]() -> QCoro::Task<> {
            started.push_back(i);
            peak = std::max(peak, ++active);
            co_await gates[i]->wait();
            --active;
            finished.push_back(i);
        });
    }
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(pool.queued(), kJobs - 6);

    // Open the gates in a scrambled order; each freed slot goes to the oldest waiting job.
    std::vector<int> order(kJobs);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    for (int i : order)
        gates[i]->open();
    test::awaitTask(pool.wait());

    std::vector<int> expected(kJobs);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(started, expected);
    EXPECT_EQ(finished.size(), static_cast<size_t>(kJobs));
    EXPECT_EQ(peak, 6);
    EXPECT_EQ(pool.peakRunning(), 6);
    EXPECT_TRUE(pool.isIdle());
}

TEST(TaskPool, ManyJobsThatFinishAtOnceDoNotNest) {
    TaskPool pool;
    std::vector<int> ran;
    constexpr int kJobs = 200000;
    for (int i = 0; i < kJobs; ++i)
        pool.add([&ran, i]() -> QCoro::Task<> {
            ran.push_back(i);
            co_return;
        });
    test::awaitTask(pool.wait());
    ASSERT_EQ(ran.size(), static_cast<size_t>(kJobs));
    EXPECT_EQ(ran.back(), kJobs - 1);
    EXPECT_EQ(pool.peakRunning(), 1);
}

TEST(TaskPool, WaitOnAnEmptyPoolAndAfterAFailingJob) {
    TaskPool pool(2);
    test::awaitTask(pool.wait());  // nothing queued: completes at once

    int done = 0;
    pool.add([&]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        throw std::runtime_error("boom");
    });
    for (int i = 0; i < 4; ++i)
        pool.add([&]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            ++done;
        });
    // waitFor does not pass exceptions on, so catch inside a coroutine.
    const bool threw = test::awaitTask([&]() -> QCoro::Task<bool> {
        try {
            co_await pool.wait();
        } catch (const std::runtime_error&) {
            co_return true;
        }
        co_return false;
    }());
    EXPECT_TRUE(threw);
    EXPECT_EQ(done, 4);            // the failure did not stop the others
    test::awaitTask(pool.wait());  // reported once
}
