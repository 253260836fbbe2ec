#pragma once
// Puts the stores of the active source in order, in one fixed sequence per occasion:
// `init` at start-up before the window exists, `load` right after it (and after a source
// switch), `firstSync` the first time a streaming source is used, `sync` when the user
// asks for it or changes the folders or a connection, `reload` on a source switch.

#include "core/value_notifier.h"
#include "library/library.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace vestrel {

// True from the start to the end of every load, first sync and sync. Screens that would
// disturb the library refuse work while it is set; the playback engine pauses at the end
// of a track instead of advancing.
bool& isLibraryBusy();
// True until start-up finds "version.json" or the first-launch screen finishes.
bool& isFirstLaunch();

class LibraryLoader {
public:
    // The version written to "version.json".
    static inline const QString kVersion = QStringLiteral("4.6.1");
    static inline const QString kVersionFileName = QStringLiteral("version.json");

    // Raised by one when a load, first sync or sync starts and when it ends, also when the
    // run fails.
    static Notifier<int>& stateNotifier();

    // What the last sync that ran to its end had to tell (the music folders it could not
    // use); reset when a sync starts. Screens read it when `stateNotifier` moves.
    static LibrarySyncResult& lastSyncResult();
    // The text the user was shown about the last sync: why it failed, or which folders it
    // could not use; empty when it went well or none ran.
    static Notifier<QString>& syncProblemNotifier();
    // How the last first sync or sync ended, for the screens that report it: the songs
    // before and after (the kept library's after a failure) and, when it failed, why.
    struct SyncOutcome {
        bool failed = false;
        QString error;
        qsizetype songsBefore = 0;
        qsizetype songs = 0;
    };
    static const SyncOutcome& lastSyncOutcome();
    // True from the start to the end of a first sync or sync (loads do not count).
    static bool isSyncing();
    // Raised by one when a first sync or sync starts and when it ends, after
    // `lastSyncOutcome` took its result.
    static Notifier<int>& syncNotifier();

    static QCoro::Task<> init();
    static QCoro::Task<> load();
    static QCoro::Task<> firstSync();
    static QCoro::Task<> sync();
    static QCoro::Task<> reload();

    // When "version.json" exists: migrates the files of older versions and writes it anew.
    // A first start leaves it missing until the source is chosen (`writeVersionFile`).
    static void handleLegacyVersionData();
    static void writeVersionFile();
};

}  // namespace vestrel
