#pragma once
// Opens the song information and tag-editing dialogs of one song in the shared animated
// dialog. The song option menus reach these through their screen slots.

#include "songs/song.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace vestrel {

inline const QUrl kSongInfoContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/songs/SongInfo.qml")};
inline const QUrl kEditMetadataContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/songs/EditMetadata.qml")};

// Each completes when its dialog closes.
QCoro::Task<std::optional<QVariant>> showSongInfo(SongPtr song);
QCoro::Task<std::optional<QVariant>> showEditMetadata(SongPtr song);

}  // namespace vestrel
