/*
 * Derives the geometry of a cover grid from its width and places cells in it. Nothing is cached:
 * each offset or position is computed from the current properties.
 */
#include "views/collections/cover_grid_layout.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace vestrel {

GridGeometry CoverGridLayout::layout(double width, double maxCrossAxisExtent, double mainAxisSpacing,
                                     double crossAxisSpacing, double extraMainAxisExtent) {
    GridGeometry g;
    const double slot = maxCrossAxisExtent + crossAxisSpacing;
    // A cell slot of nothing (or a negative one) fits no count; one column then.
    const double count = slot > 0 && width > 0 ? std::ceil(width / slot) : 1;
    // A width of 1000 with an extent of 240 and a spacing of 10 gives a slot of 250 and 4 columns,
    // each 242.5 wide; a width of 1001 gives 5. The cap keeps the conversion to int in range.
    g.crossAxisCount = std::max(1, int(std::min(count, 100000.0)));
    const double usable = std::max(0.0, width - (g.crossAxisCount - 1) * crossAxisSpacing);
    g.cellWidth = usable / g.crossAxisCount;
    g.cellHeight = g.cellWidth + extraMainAxisExtent;
    g.crossAxisStride = g.cellWidth + crossAxisSpacing;
    g.mainAxisStride = g.cellHeight + mainAxisSpacing;
    return g;
}

double CoverGridLayout::crossAxisOffset(int column) const {
    const GridGeometry g = geometry();
    const double offset = column * g.crossAxisStride;
    // Mirrored, column 0 ends exactly at the available width.
    return m_reversed ? m_availableWidth - offset - g.cellWidth : offset;
}

QPointF CoverGridLayout::cellPosition(int index) const {
    const GridGeometry g = geometry();
    return {crossAxisOffset(index % g.crossAxisCount), (index / g.crossAxisCount) * g.mainAxisStride};
}

}  // namespace vestrel
