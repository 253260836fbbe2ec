#pragma once
// Directional focus: the focusable item nearest to the focused one in a direction, by
// where the items are drawn in the window.
//
// Focusable: visible, enabled, not fully transparent, `activeFocusOnTab` set, with a part
// drawn inside the window and inside every clipping ancestor. The search stays inside the
// focused item's nearest popup or `Gamepad.focusBoundary` item, else the whole window.
// Items lying wholly beyond the focused one in the direction come first; among them those
// sharing a band with it (the same columns for up and down, rows for left and right), the
// nearest edge first. Items overlapping it in the direction are considered only when no
// item lies wholly beyond.

#include <QRectF>

class QQuickItem;

namespace vestrel {

enum class FocusDirection { Up, Down, Left, Right };

class SpatialFocus {
public:
    // The item to focus when moving from `focused` in `direction`; null when none lies that
    // way. With `focused` null the move enters `scope` from its edge opposite the direction
    // (down or right: the item nearest the top left corner; up or left: the bottom right).
    static QQuickItem* next(QQuickItem* scope, QQuickItem* focused, FocusDirection direction);

    // The item whose subtree the search from `focused` stays in.
    static QQuickItem* scopeOf(QQuickItem* focused);

    // Scrolls the flickable ancestors of `item` by the least amount that shows it whole.
    static void scrollIntoView(QQuickItem* item);

    // The nearest flickable at or above `item` that can scroll vertically (or horizontally).
    static QQuickItem* scrollableAncestor(QQuickItem* item, bool vertical);
    // Moves `flickable`'s content by `delta` pixels, kept within its extent.
    static void scrollBy(QQuickItem* flickable, bool vertical, double delta);

    // The list that Home, End, Page Up and Page Down move: the vertically scrollable
    // flickable holding `focused`; else the innermost one under `pointer` (scene
    // coordinates); else the one drawn largest in the window, the top-most on a tie.
    static QQuickItem* listForKeys(QQuickItem* root, QQuickItem* focused, const QPointF* pointer);
    // Home and End go to the list's start and end, Page Up and Page Down move it by its
    // height less one scroll line. False for other keys.
    static bool moveListByKey(QQuickItem* flickable, int key, double lineStep);
};

}  // namespace vestrel
