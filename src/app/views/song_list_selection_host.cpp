/*
 * Turns a list of songs or a source into a new SongListController and announces it through
 * openRequested, from one shared object that C++ and QML both use.
 */
#include "views/song_list_selection_host.h"

#include "shell/qml_singleton.h"
#include "views/song_list_controller.h"

namespace vestrel {

SongListSelectionHost& SongListSelectionHost::instance() {
    static SongListSelectionHost host;
    return host;
}

SongListSelectionHost* SongListSelectionHost::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

void SongListSelectionHost::open(const SongList& songs) {
    SongListSource source;
    source.fixedSongs = songs;
    openSource(std::move(source));
}

void SongListSelectionHost::openSource(SongListSource source) {
    // Deletion is deferred to the event loop, so a call still running in the earlier controller
    // can finish.
    if (m_current)
        m_current->deleteLater();
    auto* controller = new SongListController(this);
    controller->bind(std::move(source));
    // Filled before openRequested, so receivers get a bound list.
    controller->updateSongList();
    m_current = controller;
    emit openRequested(controller);
}

}  // namespace vestrel
