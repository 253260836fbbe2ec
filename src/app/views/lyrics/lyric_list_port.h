#pragma once
// What the lyric follow logic needs of its scrolling list, so the same rules drive the
// Qt Quick list on screen and a simulated list in tests. Item indices count the top
// spacer as item 0; an alignment is a fraction of the list's height from its top.

#include <vector>

namespace vestrel {

struct VisibleLyricItem {
    int index = 0;
    // The item's top edge as a fraction of the list's height (0 top, 1 bottom).
    double leadingEdge = 0;
};

class LyricListPort {
public:
    virtual ~LyricListPort() = default;
    virtual bool attached() const = 0;
    // Every item at least partly visible, in index order.
    virtual std::vector<VisibleLyricItem> visibleItems() const = 0;
    // Puts the item's top edge at `alignment` at once.
    virtual void jumpTo(int item, double alignment) = 0;
    // The same over kScrollDuration with an ease-in-out cubic curve.
    virtual void scrollTo(int item, double alignment) = 0;
    // Moves the scroll offset by `pixels` (positive moves the lines up) within the list's
    // limits, spread over at most `microseconds`; replaces a running scroll.
    virtual void animateOffset(double pixels, long long microseconds) = 0;
};

}  // namespace vestrel
