/*
 * Works out focus moves and key scrolling from where items are drawn, not from tab order. For a
 * move, scopeOf picks the subtree to search, collect gathers its focusable items with their scene
 * rectangles, and next ranks them; next only returns an item and neither focuses nor scrolls. The
 * scrolling functions share extentOf for the range of a flickable and reach its values by property
 * name. Nothing is kept between calls, so each answer follows the item tree as it stands at that
 * moment.
 */
#include "shell/spatial_focus.h"

#include "shell/gamepad.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vestrel {

namespace {

struct Candidate {
    QQuickItem* item;
    QRectF rect;  // in scene coordinates
};

// A rotated or scaled item is measured by the upright rectangle around it, so all comparisons
// below work on plain left, top, right and bottom edges.
QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool isAncestorOf(const QQuickItem* ancestor, const QQuickItem* item) {
    for (const QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// `visibleArea` is passed by value, so a clipping item narrows it for its own subtree and not for
// its siblings. A hidden, disabled or fully transparent item ends the walk for everything below
// it.
void collect(QQuickItem* item, QRectF visibleArea, QList<Candidate>& out) {
    if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
        return;
    const QRectF rect = sceneRect(item);
    if (item->clip())
        visibleArea = visibleArea.intersected(rect);
    if (visibleArea.isEmpty())
        return;
    if (item->activeFocusOnTab() && item->width() > 0 && item->height() > 0 && rect.intersects(visibleArea))
        out.append({item, rect});
    // Children are visited even when this item was not added or lies outside the area: without
    // clipping, a child may be drawn beyond its parent.
    for (QQuickItem* child : item->childItems())
        collect(child, visibleArea, out);
}

// The extent of `r` along the direction's axis and across it.
struct Span {
    double lo, hi;
    double centre() const { return (lo + hi) / 2; }
};
bool vertical(FocusDirection d) { return d == FocusDirection::Up || d == FocusDirection::Down; }
Span along(const QRectF& r, FocusDirection d) {
    return vertical(d) ? Span{r.top(), r.bottom()} : Span{r.left(), r.right()};
}
Span across(const QRectF& r, FocusDirection d) {
    return vertical(d) ? Span{r.left(), r.right()} : Span{r.top(), r.bottom()};
}
// +1 when the direction runs towards larger coordinates.
double sign(FocusDirection d) { return d == FocusDirection::Down || d == FocusDirection::Right ? 1 : -1; }

}  // namespace

// The walk starts at the focused item itself, so a focused boundary is its own scope. Without a
// focused item, or with one in no window, the result is null, which `next` answers with null.
QQuickItem* SpatialFocus::scopeOf(QQuickItem* focused) {
    for (QQuickItem* item = focused; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
        if (const Gamepad* gamepad = Gamepad::of(item); gamepad && gamepad->focusBoundary())
            return item;
    }
    return focused && focused->window() ? focused->window()->contentItem() : nullptr;
}

QQuickItem* SpatialFocus::next(QQuickItem* scope, QQuickItem* focused, FocusDirection d) {
    if (!scope || !scope->window())
        return nullptr;
    const QQuickWindow* window = scope->window();
    QRectF visibleArea(0, 0, window->width(), window->height());
    // `collect` starts at the scope and sees only the clips from there down, so those above it are
    // applied first.
    for (const QQuickItem* p = scope->parentItem(); p; p = p->parentItem()) {
        if (p->clip())
            visibleArea = visibleArea.intersected(sceneRect(p));
    }
    QList<Candidate> candidates;
    collect(scope, visibleArea, candidates);

    QRectF from;
    if (focused) {
        from = sceneRect(focused);
    } else {
        const QRectF area = sceneRect(scope);
        const bool forward = sign(d) > 0;
        // The start is an empty rectangle one pixel outside the corner. Moving down into a scope
        // whose top is 100, it lies at 99, so an item at the very top has a gap of 1 and counts as
        // beyond.
        from = QRectF(forward ? area.topLeft() : area.bottomRight(), QSizeF(0, 0));
        // Entering: everything in the scope lies beyond the corner.
        from.translate(vertical(d) ? 0 : -sign(d), vertical(d) ? -sign(d) : 0);
    }
    const Span fromAlong = along(from, d);
    const Span fromAcross = across(from, d);
    const double s = sign(d);

    // Rank: (not wholly beyond, not in the band, distance, distance across, centre distance).
    using Rank = std::tuple<int, int, double, double, double>;
    QQuickItem* best = nullptr;
    Rank bestRank{};
    for (const Candidate& c : candidates) {
        // A focusable container around the focused item is no target in any direction, while items
        // inside the focused one stay candidates.
        if (c.item == focused || isAncestorOf(c.item, focused))
            continue;
        const Span a = along(c.rect, d);
        const Span x = across(c.rect, d);
        // How far the candidate's near edge lies beyond the focused item's far edge.
        const double gap = s > 0 ? a.lo - fromAlong.hi : fromAlong.lo - a.hi;
        const double centreGap = (a.centre() - fromAlong.centre()) * s;
        // The half pixel absorbs rounding between neighbours: a focused bottom of 100.3 and a next
        // top of 100 give a gap of -0.3, still beyond. An overlapping item stays in the running
        // only if its centre lies more than half a pixel further on.
        const bool whollyBeyond = gap >= -0.5;
        if (!whollyBeyond && centreGap <= 0.5)
            continue;
        // The entry corner has no width across, and an item often starts exactly at it, so there
        // the edges count as inside. Between real spans the test is strict: items that merely
        // touch side by side share no band.
        const bool inBand = fromAcross.lo == fromAcross.hi ? x.lo <= fromAcross.lo && x.hi >= fromAcross.lo
                                                           : x.lo < fromAcross.hi && x.hi > fromAcross.lo;
        const double major = std::max(0.0, gap);
        const double minor = std::abs(x.centre() - fromAcross.centre());
        // In the band the distance is plain pixels, outside it a weighted square; the two never
        // meet, because `inBand` is compared first. Outside, a gap of 10 with centres 60 apart
        // gives 1300 + 3600 = 4900 and beats a gap of 20 with centres 10 apart, 5200 + 100 = 5300.
        const double distance = inBand ? major : 13 * major * major + minor * minor;
        const Rank rank{whollyBeyond ? 0 : 1, inBand ? 0 : 1, distance, minor, centreGap};
        // The strict comparison keeps the item found first when two ranks are equal.
        if (!best || rank < bestRank) {
            best = c.item;
            bestRank = rank;
        }
    }
    return best;
}

void SpatialFocus::scrollIntoView(QQuickItem* item) {
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        // Mapped afresh for each flickable, from the innermost outwards, so an outer one works
        // with the position the inner scroll has left.
        const QRectF r = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        for (const bool isVertical : {true, false}) {
            const double lo = isVertical ? r.top() : r.left();
            const double hi = isVertical ? r.bottom() : r.right();
            const double size = isVertical ? p->height() : p->width();
            // An item too large for the view is aligned by its start. In a view of 100, an item
            // from 40 to 190 moves by min(90, 40) = 40, its start at the edge; one from 60 to 130
            // moves by min(30, 60) = 30, just enough to show its end.
            if (lo < 0)
                scrollBy(p, isVertical, lo);
            else if (hi > size)
                scrollBy(p, isVertical, std::min(hi - size, lo));
        }
    }
}

namespace {

// The content positions a flickable can take along one axis.
struct Extent {
    double min, max;
};
// Margins widen the range: with origin 0, margins 10 and 20, content 1000 and height 400 it runs
// from -10 to 620. Content shorter than the view would put the maximum below the minimum, which
// `std::clamp` must not be given, so both become equal and nothing scrolls.
Extent extentOf(const QQuickItem* f, bool isVertical) {
    const auto value = [f](const char* name) { return f->property(name).toDouble(); };
    const double min = isVertical ? value("originY") - value("topMargin") : value("originX") - value("leftMargin");
    const double max = isVertical ? value("originY") + value("contentHeight") + value("bottomMargin") - f->height()
                                  : value("originX") + value("contentWidth") + value("rightMargin") - f->width();
    return {min, std::max(min, max)};
}

}  // namespace

// Flickables whose content fits are passed over, so an outer one that can move is found instead.
QQuickItem* SpatialFocus::scrollableAncestor(QQuickItem* item, bool isVertical) {
    for (QQuickItem* p = item; p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        const Extent extent = extentOf(p, isVertical);
        if (extent.max > extent.min)
            return p;
    }
    return nullptr;
}

void SpatialFocus::scrollBy(QQuickItem* flickable, bool isVertical, double delta) {
    const char* name = isVertical ? "contentY" : "contentX";
    const Extent extent = extentOf(flickable, isVertical);
    const double target = std::clamp(flickable->property(name).toDouble() + delta, extent.min, extent.max);
    flickable->setProperty(name, target);
}

namespace {

// The height test matters because a flickable collapsed to zero height would otherwise seem to
// have its whole content left to scroll.
bool scrollsVertically(QQuickItem* item) {
    if (!item->inherits("QQuickFlickable") || !item->isVisible() || item->opacity() <= 0 || item->height() <= 0)
        return false;
    const Extent extent = extentOf(item, true);
    return extent.max > extent.min;
}

// Every vertically scrollable flickable under `item`, in drawing order.
void collectScrollables(QQuickItem* item, QList<QQuickItem*>& found) {
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (scrollsVertically(item))
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collectScrollables(child, found);
}

}  // namespace

QQuickItem* SpatialFocus::listForKeys(QQuickItem* root, QQuickItem* focused, const QPointF* pointer) {
    // `scrollableAncestor` does not look at visibility, so its find is checked again; if that
    // fails, the search goes on by pointer and size.
    if (QQuickItem* holding = focused ? scrollableAncestor(focused, true) : nullptr;
        holding && scrollsVertically(holding))
        return holding;
    if (!root)
        return nullptr;
    QList<QQuickItem*> lists;
    collectScrollables(root, lists);
    const QRectF window = sceneRect(root);
    QQuickItem* best = nullptr;
    double bestArea = 0;
    for (QQuickItem* list : lists) {
        const QRectF shown = sceneRect(list).intersected(window);
        if (pointer && shown.contains(*pointer)) {
            // Later in drawing order is on top or inside the one found before.
            best = list;
            // A negative area marks a hit under the pointer. From then on the size test below is
            // closed, and only a later list under the pointer can take over.
            bestArea = -1;
            continue;
        }
        const double area = shown.width() * shown.height();
        // Lists with no part inside the window have no area and drop out; on equal areas the later
        // one wins.
        if (bestArea >= 0 && area > 0 && area >= bestArea) {
            best = list;
            bestArea = area;
        }
    }
    return best;
}

bool SpatialFocus::moveListByKey(QQuickItem* flickable, int key, double lineStep) {
    if (!flickable)
        return false;
    const Extent extent = extentOf(flickable, true);
    // A view 600 high with a line step of 40 moves by 560, keeping one line in sight. A view lower
    // than two steps still moves by a full step.
    const double page = std::max(lineStep, flickable->height() - lineStep);
    switch (key) {
        case Qt::Key_Home:
            flickable->setProperty("contentY", extent.min);
            return true;
        case Qt::Key_End:
            // A list view knows its true end; its content height is an estimate.
            if (flickable->metaObject()->indexOfMethod("positionViewAtEnd()") >= 0)
                QMetaObject::invokeMethod(flickable, "positionViewAtEnd");
            else
                flickable->setProperty("contentY", extent.max);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            scrollBy(flickable, true, key == Qt::Key_PageUp ? -page : page);
            return true;
        default:
            return false;
    }
}

}  // namespace vestrel
