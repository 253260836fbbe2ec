/*
 * Keeps one library and one engine over a fake player for each test. useSource() replaces both,
 * newEngine() only the engine, and addSong() fills the current library with ids in the form its
 * source uses. TearDown() puts the shared process state back.
 */
#include "playback_fixture.h"

#include "await_task.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "playback/playback_hooks.h"
#include "settings/client_factories.h"
#include "settings/playback_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vestrel::test {

void PlaybackFixture::SetUp() {
    TempAppDir::SetUp();
    // A static of the engine class, so it applies to each engine the test builds.
    PlaybackEngine::lyricRefreshDelay = std::chrono::milliseconds(1);
    useSource(SourceType::local);
}

void PlaybackFixture::TearDown() {
    // The engine goes first, while the library and clients it was built over still exist. `player`
    // is invalid from here on.
    engine.reset();
    setLibrary(nullptr);
    library.reset();
    streamClient().reset();
    webDavClient().reset();
    isLibraryBusy() = false;
    autoPlayOnStartupNotifier().setValue(false);
    controlCenterLyricsNotifier().setValue(false);
    playbackHooks() = {};
    history().clear();
}

void PlaybackFixture::useSource(SourceType type) {
    source = type;
    // Source and library are set before newEngine(), so the engine is constructed with both in
    // place.
    setSourceType(type);
    library = std::make_shared<Library>();
    setLibrary(library);
    newEngine();
}

void PlaybackFixture::newEngine() {
    // Destroys the old engine before the new one is built, so two never exist together.
    engine.reset();
    auto fake = std::make_unique<FakeMediaPlayer>();
    // Taken before the move, since the engine then owns the player; pointers kept from an earlier
    // engine are dead.
    player = fake.get();
    engine = std::make_unique<PlaybackEngine>(std::move(fake));
}

SongPtr PlaybackFixture::addSong(const QString& name, bool withFile) {
    SongTags tags;
    tags.title = name;
    QString id;
    Song::Options options;
    if (source == SourceType::local) {
        id = dir.filePath(QStringLiteral("music/") + name + QStringLiteral(".mp3"));
        if (withFile)
            writeAll(id, {});
        options.path = id;
    } else if (source == SourceType::webdav) {
        id = QStringLiteral("http://127.0.0.1:1/dav/") + name + QStringLiteral(".mp3");
        options.path = id;
    } else {
        id = QStringLiteral("id-") + name;
        if (source != SourceType::emby)
            options.path = QStringLiteral("/music/") + name + QStringLiteral(".mp3");
    }
    auto song = std::make_shared<Song>(tags, id, options);
    // Names must differ within a library: a repeated one replaces the map entry but adds a second
    // list entry.
    library->songMap.insert(id, song);
    library->songList.append(song);
    return song;
}

SongList PlaybackFixture::addSongs(int count) {
    SongList songs;
    // Numbering restarts at s0, so a second call on the same library repeats the ids.
    for (int i = 0; i < count; ++i)
        songs.append(addSong(QStringLiteral("s") + QString::number(i)));
    return songs;
}

void PlaybackFixture::run(QCoro::Task<> task) { awaitTask(std::move(task)); }

bool PlaybackFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace vestrel::test
