#pragma once
// The layout of the cover grids: as many columns as fit cells of at most
// `maxCrossAxisExtent` (rounded up, so cells never grow past it by more than a column's
// share), square covers with room for a caption below. QML sets the four values and the
// available width and reads the cell geometry.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

namespace vestrel {

struct GridGeometry {
    int crossAxisCount = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    // Distance from one cell's start to the next one's, across and along.
    double crossAxisStride = 0;
    double mainAxisStride = 0;
};

class CoverGridLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double maxCrossAxisExtent MEMBER m_maxCrossAxisExtent NOTIFY changed)
    Q_PROPERTY(double mainAxisSpacing MEMBER m_mainAxisSpacing NOTIFY changed)
    Q_PROPERTY(double crossAxisSpacing MEMBER m_crossAxisSpacing NOTIFY changed)
    Q_PROPERTY(double extraMainAxisExtent MEMBER m_extraMainAxisExtent NOTIFY changed)
    Q_PROPERTY(double availableWidth MEMBER m_availableWidth NOTIFY changed)
    // When true, column 0 is at the right (or bottom) edge.
    Q_PROPERTY(bool reversed MEMBER m_reversed NOTIFY changed)
    Q_PROPERTY(int crossAxisCount READ crossAxisCount NOTIFY changed)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY changed)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY changed)
    Q_PROPERTY(double crossAxisStride READ crossAxisStride NOTIFY changed)
    Q_PROPERTY(double mainAxisStride READ mainAxisStride NOTIFY changed)

public:
    using QObject::QObject;

    // The geometry for an available cross-axis extent `width`.
    static GridGeometry layout(double width, double maxCrossAxisExtent, double mainAxisSpacing, double crossAxisSpacing,
                               double extraMainAxisExtent);

    // The offset across of the cell at `column`, honouring `reversed`.
    Q_INVOKABLE double crossAxisOffset(int column) const;
    // The position of the cell at `index`: {x, y} for a vertical grid.
    Q_INVOKABLE QPointF cellPosition(int index) const;

    int crossAxisCount() const { return geometry().crossAxisCount; }
    double cellWidth() const { return geometry().cellWidth; }
    double cellHeight() const { return geometry().cellHeight; }
    double crossAxisStride() const { return geometry().crossAxisStride; }
    double mainAxisStride() const { return geometry().mainAxisStride; }

signals:
    void changed();

private:
    GridGeometry geometry() const {
        return layout(m_availableWidth, m_maxCrossAxisExtent, m_mainAxisSpacing, m_crossAxisSpacing,
                      m_extraMainAxisExtent);
    }

    double m_maxCrossAxisExtent = 240;
    double m_mainAxisSpacing = 0;
    double m_crossAxisSpacing = 0;
    double m_extraMainAxisExtent = 0;
    double m_availableWidth = 0;
    bool m_reversed = false;
};

}  // namespace vestrel
