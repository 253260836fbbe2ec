/*
 * Keeps one map per library folder for QML and refills the whole list when the library or a folder
 * reports a change. rebuild() is the one path for updates: it renews the connections to the
 * folders, refills the entries and raises entriesChanged, which also refreshes noFolders.
 * openFolder() reads the library's list directly, which works because the entries have the same
 * order and length.
 */
#include "views/pages/folders_controller.h"

#include "library/library.h"
#include "shell/cover_flight_tag.h"
#include "songs/cover_picture_handle.h"
#include "views/open_detail.h"

namespace vestrel {

FoldersController::FoldersController(QObject* parent) : QObject(parent) {}

FoldersController::FoldersController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void FoldersController::receiveServices() {
    Library& library = services().library();
    connect(&library.foldersNotifier, &ValueNotifier::changed, this, &FoldersController::rebuild);
    // noFolders depends on the read state too, so this signal must lead to entriesChanged even
    // when the list stays empty.
    connect(&library, &Library::foldersRead, this, &FoldersController::rebuild);
    rebuild();
}

bool FoldersController::noFolders() const {
    // Empty entries alone could also mean that the folders have not been read yet.
    return m_entries.isEmpty() && services().library().m_foldersState == Library::FoldersState::read;
}

void FoldersController::rebuild() {
    // Without this, each rebuild would add one more connection per folder, and a single change
    // would then run rebuild() several times.
    for (const QMetaObject::Connection& watch : m_folderWatches)
        disconnect(watch);
    m_folderWatches.clear();
    m_entries.clear();
    for (const FolderPtr& folder : services().library().folderList) {
        // A sync or a reorder changes the first song, and with it the cover.
        m_folderWatches.append(
            connect(&folder->updateNotifier, &ValueNotifier::changed, this, &FoldersController::rebuild));
        const CoverPicturePtr picture = folder->songs.isEmpty() ? nullptr : folder->songs.first()->picture();
        m_entries.append(QVariantMap{
            {QStringLiteral("path"), folder->path},
            {QStringLiteral("picture"), picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant()},
            {QStringLiteral("tag"), coverFlightTag(picture, QStringLiteral("folders"), folder->path)},
        });
    }
    emit entriesChanged();
}

void FoldersController::openFolder(int index) {
    const QList<FolderPtr>& folders = services().library().folderList;
    if (index < 0 || index >= folders.size())
        return;
    const FolderPtr& folder = folders.at(index);
    const CoverPicturePtr picture = folder->songs.isEmpty() ? nullptr : folder->songs.first()->picture();
    openDetailWhenLoaded(services(), QStringLiteral("folders"), std::shared_ptr<const Folder>(folder), picture);
}

}  // namespace vestrel
