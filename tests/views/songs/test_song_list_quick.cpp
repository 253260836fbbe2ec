// The song pages' QML checked by Qt Quick Test (tests/views/quick/tst_*.qml): header sizes,
// the sort button where a list sorts, rows that cannot be dragged where the list is not
// reorderable, the keys that move through a long list, a new search shown from the top and
// the header following a language switch. The library holds 1,000 songs; the layers come
// from the layers manager.

#include "await_task.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/history.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "shell/gamepad_input_layer.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "songs/song.h"

#include <QtQuickTest/quicktest.h>
#include <QQmlContext>
#include <QQmlEngine>

using namespace vestrel;

namespace {

// The language choice, as the settings page makes it.
class Languages : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void choose(const QString& code) { localeNotifier().setValue(code); }
};

class QuickSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        test::resetServices();
        test::services().attachTo(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("languages"), &m_languages);
        context->setContextProperty(QStringLiteral("songsLayer"),
                                    layersManager().getRootLayer(QStringLiteral("songs")).get());
        context->setContextProperty(QStringLiteral("frequentlyLayer"),
                                    layersManager().getRootLayer(QStringLiteral("frequently")).get());
        context->setContextProperty(QStringLiteral("playlistLayer"),
                                    layersManager().getRootLayer(QStringLiteral("_Mix")).get());
    }

private:
    Languages m_languages;
};

class SongListQuick : public test::TempAppDir {};

TEST_F(SongListQuick, QmlTestCasesPass) {
    setSourceType(SourceType::local);
    localeNotifier().setValue(QStringLiteral("en"));
    setLibrary(std::make_shared<Library>());
    SongList songs;
    for (int i = 0; i < 1000; ++i) {
        SongTags tags;
        tags.title = QStringLiteral("Song %1").arg(i);
        tags.artist = QStringLiteral("Artist");
        tags.album = QStringLiteral("Album");
        const QString id = QStringLiteral("/music/%1.flac").arg(i);
        auto song = std::make_shared<Song>(tags, id, Song::Options{.path = id});
        library().songMap.insert(id, song);
        library().songList.append(song);
        songs.append(song);
    }
    library().isSynced = true;
    history().frequentlyList = songs.mid(0, 3);
    playlistManager().reset();
    test::awaitTask(playlistManager().load(library().songMap));
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Mix")));
    test::awaitTask(playlistManager().getPlaylistByName(QStringLiteral("Mix"))->add(songs.mid(0, 4)));

    QuickSetup setup;
    QByteArray program("song_list_quick");
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    EXPECT_EQ(quick_test_main_with_setup(argc, argv, "song_list_quick", QUICK_TEST_SOURCE_DIR, &setup), 0);
    test::awaitTask(layersManager().clearAll());
    history().frequentlyList.clear();
    setLibrary(nullptr);
}

}  // namespace

#include "test_song_list_quick.moc"
