#pragma once
// How the song lists label their sort types: the arrows and texts of the desktop column
// header, the texts of each type and the types the desktop sort dialog offers. QML sees the
// singleton `SongSortLabels`; the types themselves are `SongSort` values.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class SongSortLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The sortable columns of the desktop header, as SongListController::cycleColumnSort
    // takes them (QML: `SongSortLabels.Column.album`).
    enum class Column { title = 0, album = 1, duration = 2 };
    Q_ENUM(Column)

    static SongSortLabels& instance();
    static SongSortLabels* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // 1 when `column` sorts ascending under `sortType`, -1 descending, 0 when it does not
    // sort. The title column sorts for the title and the artist types.
    Q_INVOKABLE int arrowOf(int column, int sortType);
    // The text keys of the title column's label, joined by " & ": the title or the artist
    // while one of them sorts, both otherwise.
    Q_INVOKABLE QStringList titleColumnKeys(int sortType);
    // The text key of a sort type; empty outside 0..12.
    Q_INVOKABLE QString textKeyOf(int sortType);
    // What the desktop sort dialog offers, in order: the types the column header cannot
    // reach (the list's own order, the modification times, the random orders).
    Q_INVOKABLE QList<int> dialogTypes();

private:
    SongSortLabels() = default;
};

}  // namespace vestrel
