#pragma once
// The playback engine over a fake player, in a temporary application directory with a
// library of the chosen source whose songs the test adds.

#include "fake_media_player.h"
#include "temp_app_dir.h"

#include "core/source_type.h"
#include "library/library.h"
#include "playback/playback_engine.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace vestrel::test {

class PlaybackFixture : public TempAppDir {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new library of `source` (and a new engine over a new fake player).
    void useSource(SourceType source);
    // A new engine over a new fake player, on the same library (a restart).
    void newEngine();
    // A song of the library; for local songs a (silent) file exists unless `withFile` is
    // false.
    SongPtr addSong(const QString& name, bool withFile = true);
    SongList addSongs(int count);
    // Runs a task of the engine to its end.
    void run(QCoro::Task<> task);
    // Processes events until `done` holds; false after `timeoutMs`.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

    std::shared_ptr<Library> library;
    std::unique_ptr<PlaybackEngine> engine;
    FakeMediaPlayer* player = nullptr;
    SourceType source = SourceType::local;
};

}  // namespace vestrel::test
