// How a root's navigator brings its detail routes in line with the root's detail stack:
// which routes stay, which are popped and pushed, and which single step runs its
// transition; and the same plan reached from QML's lists of layers.

#include "shell/layer.h"
#include "views/navigation/route_stack_sync.h"

#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace vestrel;

namespace {

// "pop", "pop at once", "push 1", "push 1 at once".
QStringList describe(const QList<RouteStep>& steps) {
    QStringList lines;
    for (const RouteStep& step : steps) {
        QString line = step.push ? QStringLiteral("push %1").arg(step.index) : QStringLiteral("pop");
        if (step.immediate)
            line += QStringLiteral(" at once");
        lines << line;
    }
    return lines;
}

TEST(RouteStackSync, PlansTheStepsBetweenShownAndTarget) {
    QObject a, b, c, d;
    // Layers by letter; '-' is a route that shows no layer.
    const auto layers = [&](const char* letters) {
        QList<const QObject*> list;
        for (const char* p = letters; *p; ++p)
            list << (*p == 'a' ? &a : *p == 'b' ? &b : *p == 'c' ? &c : *p == 'd' ? &d : nullptr);
        return list;
    };
    const struct {
        const char* shown;
        const char* target;
        bool immediate;
        QStringList steps;
    } cases[] = {
        {"", "", false, {}},
        {"ab", "ab", false, {}},
        // Opening pages: only the last push moves.
        {"", "a", false, {"push 0"}},
        {"a", "abc", false, {"push 1 at once", "push 2"}},
        // Closing pages: only the top one moves.
        {"ab", "a", false, {"pop"}},
        {"abc", "a", false, {"pop", "pop at once"}},
        {"abc", "", false, {"pop", "pop at once", "pop at once"}},
        // Replacing pages: the pops go at once, the last push moves.
        {"ab", "ac", false, {"pop at once", "push 1"}},
        {"abc", "ad", false, {"pop at once", "pop at once", "push 1"}},
        {"ab", "ba", false, {"pop at once", "pop at once", "push 0 at once", "push 1"}},
        // A route without a layer, or a null target, matches nothing.
        {"-", "a", false, {"pop at once", "push 0"}},
        {"a-", "a", false, {"pop"}},
        {"-", "-", false, {"pop at once", "push 0"}},
        // Immediate: nothing moves.
        {"abc", "ad", true, {"pop at once", "pop at once", "push 1 at once"}},
        {"", "ab", true, {"push 0 at once", "push 1 at once"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " -> " + c.target + (c.immediate ? " immediate" : ""));
        EXPECT_EQ(describe(planRouteSync(layers(c.shown), layers(c.target), c.immediate)), c.steps);
    }
}

TEST(RouteStackSync, PlanFromQmlListsOfLayers) {
    const auto a = std::make_shared<Layer>(Layer::Kind::about, QStringLiteral("settings"), false, false,
                                           LayerItem(QStringLiteral("about")));
    const auto b = std::make_shared<Layer>(Layer::Kind::license, QStringLiteral("settings"), false, false,
                                           LayerItem(QStringLiteral("license")));
    // The routes as QML hands them over: layers, and null for a route without one.
    const QVariantList shown{QVariant::fromValue(a.get()), QVariant::fromValue(nullptr)};
    const QVariantList target{QVariant::fromValue(a.get()), QVariant::fromValue(b.get())};
    const QVariantList steps = RouteStackSync::instance().plan(shown, target, false);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].toMap(), (QVariantMap{{"push", false}, {"index", -1}, {"immediate", true}}));
    EXPECT_EQ(steps[1].toMap(), (QVariantMap{{"push", true}, {"index", 1}, {"immediate", false}}));
    EXPECT_TRUE(RouteStackSync::instance().plan({}, {}, false).isEmpty());
}

}  // namespace
