// The picture load scheduler: at most six loads at once in arrival order, one load per key
// until the key is forgotten, requests of views that have gone dropped, and a clear that
// never lets more than six run.

#include "gate.h"

#include "shell/picture_load_scheduler.h"
#include "songs/cover_picture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <map>
#include <memory>

using namespace vestrel;
using test::Gate;

namespace {

// Loaders that record when they start and wait for their key's gate.
class FakeLoads {
public:
    QStringList started;
    int active = 0;
    int peak = 0;

    PictureLoadScheduler::Loader loaderFor(const QString& key) {
        return [this, key] { return run(key); };
    }
    void finish(const QString& key) {
        gate(key).open();
        QCoreApplication::processEvents();
    }
    Gate& gate(const QString& key) {
        auto& slot = m_gates[key];
        if (!slot)
            slot = std::make_unique<Gate>();
        return *slot;
    }

private:
    QCoro::Task<> run(QString key) {
        started.append(key);
        peak = std::max(peak, ++active);
        co_await gate(key).wait();
        --active;
    }

    std::map<QString, std::unique_ptr<Gate>> m_gates;
};

QString key(int i) { return QStringLiteral("k%1").arg(i); }

QStringList keys(int from, int to) {
    QStringList list;
    for (int i = from; i < to; ++i)
        list.append(key(i));
    return list;
}

}  // namespace

TEST(PictureLoadScheduler, RunsSixAtOnceInArrivalOrder) {
    PictureLoadScheduler scheduler;
    FakeLoads loads;
    constexpr int kRequests = 40;
    std::vector<PictureLoadSignalPtr> waits;
    for (int i = 0; i < kRequests; ++i)
        waits.push_back(scheduler.request(key(i), loads.loaderFor(key(i))));
    EXPECT_EQ(loads.started, keys(0, 6));
    EXPECT_EQ(scheduler.running(), 6);
    EXPECT_EQ(scheduler.queued(), kRequests - 6);

    // The seventh starts as soon as any one of the six finishes.
    loads.finish(key(3));
    EXPECT_TRUE(waits[3]->done);
    EXPECT_EQ(loads.started, keys(0, 7));

    // Finishing in a scrambled order still starts the waiting ones first come, first served.
    for (int i = kRequests - 1; i >= 0; --i)
        loads.finish(key(i));
    for (int round = 0; round < kRequests && scheduler.running() > 0; ++round) {
        for (int i = 0; i < kRequests; ++i)
            loads.finish(key(i));
    }
    EXPECT_EQ(loads.started, keys(0, kRequests));
    EXPECT_EQ(loads.peak, 6);
    EXPECT_EQ(scheduler.peakRunning(), 6);
    EXPECT_EQ(scheduler.running(), 0);
    for (const PictureLoadSignalPtr& signal : waits)
        EXPECT_TRUE(signal->done && !signal->dropped);
}

TEST(PictureLoadScheduler, OneLoadPerKeyUntilTheKeyIsForgotten) {
    PictureLoadScheduler scheduler;
    FakeLoads loads;
    const PictureLoadSignalPtr first = scheduler.request("cover", loads.loaderFor("cover"), 1);
    const PictureLoadSignalPtr second = scheduler.request("cover", loads.loaderFor("cover"), 2);
    EXPECT_EQ(first, second) << "both views wait on the key's one signal";
    EXPECT_EQ(loads.started, QStringList{"cover"});
    EXPECT_EQ(scheduler.running(), 1) << "the second request passed through without loading";
    loads.finish("cover");
    EXPECT_TRUE(first->done);

    // A later request finds the key loaded: it passes through and its signal has fired.
    EXPECT_TRUE(scheduler.request("cover", loads.loaderFor("cover"))->done);
    EXPECT_EQ(loads.started.size(), 1);

    // Forgetting the key (a record reset) loads it again.
    CoverPicture record{QString(), QString()};
    record.key = "cover";
    scheduler.resetPicture(record);
    const PictureLoadSignalPtr again = scheduler.request("cover", loads.loaderFor("cover"));
    EXPECT_NE(again, first);
    EXPECT_EQ(loads.started, (QStringList{"cover", "cover"}));
}

TEST(PictureLoadScheduler, RequestsOfGoneViewsAreDroppedUnloaded) {
    PictureLoadScheduler scheduler;
    FakeLoads loads;
    for (int i = 0; i < 6; ++i)
        scheduler.request(key(i), loads.loaderFor(key(i)), 100);
    const PictureLoadSignalPtr scrolledPast = scheduler.request("gone", loads.loaderFor("gone"), 7);
    scheduler.request("seen", loads.loaderFor("seen"), 8);
    scheduler.cancel(7);

    loads.finish(key(0));
    EXPECT_EQ(loads.started.last(), "seen") << "the slot went to the view still on screen";
    EXPECT_FALSE(loads.started.contains("gone"));
    EXPECT_FALSE(scrolledPast->done) << "a dropped request leaves its key unloaded";

    // A later request for the key loads it and completes the old waiters too.
    scheduler.request("gone", loads.loaderFor("gone"));
    loads.finish(key(1));
    EXPECT_EQ(loads.started.last(), "gone");
    loads.finish("gone");
    EXPECT_TRUE(scrolledPast->done);
}

TEST(PictureLoadScheduler, ClearingWhileLoadingNeverRunsMoreThanSixPerGeneration) {
    PictureLoadScheduler scheduler;
    FakeLoads loads;
    std::vector<PictureLoadSignalPtr> old;
    for (int i = 0; i < 8; ++i)
        old.push_back(scheduler.request(key(i), loads.loaderFor(key(i))));
    scheduler.clear();
    for (const PictureLoadSignalPtr& signal : old)
        EXPECT_TRUE(signal->done && signal->dropped) << "nobody waits for ever on a cleared load";
    EXPECT_EQ(scheduler.queued(), 0);

    for (int i = 10; i < 17; ++i)
        scheduler.request(key(i), loads.loaderFor(key(i)));
    EXPECT_EQ(scheduler.running(), 6);
    EXPECT_EQ(scheduler.queued(), 1);

    // The old loads finishing frees no slot of the new generation.
    for (int i = 0; i < 6; ++i)
        loads.finish(key(i));
    EXPECT_EQ(scheduler.running(), 6);
    EXPECT_FALSE(loads.started.contains(key(16)));
    EXPECT_EQ(scheduler.peakRunning(), 6);

    loads.finish(key(10));
    EXPECT_TRUE(loads.started.contains(key(16)));
    EXPECT_EQ(scheduler.running(), 6);
}
