/*
 * Keeps at most one current song list for the selection page and replaces it on each request. A
 * plain list is wrapped as a source with fixed songs, then takes the same path as a folder or
 * playlist: build a controller, fill it, publish it, signal the page.
 */
#include "views/songs/song_list_selection_controller.h"

#include "shell/qml_singleton.h"
#include "views/songs/song_list_controller.h"

namespace vestrel {

SongListSelectionController& SongListSelectionController::instance() {
    static SongListSelectionController host;
    return host;
}

SongListSelectionController* SongListSelectionController::create(QQmlEngine* engine, QJSEngine*) {
    if (Services* services = Services::of(engine))
        instance().m_services = services;
    return shareWithQml(instance());
}

void SongListSelectionController::useServices(Services& services) { m_services = &services; }

void SongListSelectionController::open(const SongList& songs) {
    SongListSource source;
    source.fixedSongs = songs;
    openSource(std::move(source));
}

void SongListSelectionController::openSource(SongListSource source) {
    // Deferred deletion lets bindings and handlers still using the old list finish first.
    if (m_current)
        m_current->deleteLater();
    Services* services = m_services ? m_services.data() : Services::of(static_cast<const QQmlEngine*>(nullptr));
    if (!services)
        return;
    auto* controller = new SongListController(*services, this);
    controller->bind(std::move(source));
    // Fills the rows now instead of waiting for the event-loop turn that bind() leaves the first
    // fill to.
    controller->updateSongList();
    // Set before the signal, so a listener that reads current() gets the new list.
    m_current = controller;
    emit openRequested(controller);
}

}  // namespace vestrel
