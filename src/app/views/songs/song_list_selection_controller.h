#pragma once
// Opens the selection page for songs another screen hands over (the "Select" entry of the
// list option menus): a list of its own, nothing selected, not reorderable. The window's
// one page listens as the QML singleton `SongListSelectionController`.

#include "views/songs/song_list_controller.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class SongListSelectionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SongListSelectionController& instance();
    static SongListSelectionController* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // A new list over `songs` for the page; the previous one goes.
    void open(const SongList& songs);
    // The same over a folder's or playlist's own list, which the page may reorder.
    void openSource(SongListSource source);
    SongListController* current() const { return m_current; }
    // The services the lists get: those of the engine that made the singleton (or these),
    // else those of engines without their own (tests).
    void useServices(Services& services);

signals:
    void openRequested(vestrel::SongListController* controller);

private:
    QPointer<Services> m_services;
    SongListSelectionController() = default;
    QPointer<SongListController> m_current;
};

}  // namespace vestrel
