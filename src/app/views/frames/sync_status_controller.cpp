/*
 * Turns the start and end of a library sync into a line of text, a progress value and a shown
 * flag. follow() wires the timers and the loader's notifier; a start arms the show timer, whose
 * timeout begins polling the current library's counters, and an end stops both and shows the
 * outcome until the hide timer dismisses it. m_running records which of the two was handled last,
 * so repeated notifications fall through.
 */
#include "views/frames/sync_status_controller.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "shell/l10n.h"

namespace vestrel {

namespace {

const AppLocalizations& texts() { return L10n::instance().table(); }

// The Chinese colon is full width and brings its own spacing, so no blank follows it.
QString joined(const QString& title, const QString& rest) {
    return title + (texts().isChinese() ? QStringLiteral("：") : QStringLiteral(": ")) + rest;
}

QString fraction(qsizetype done, qsizetype of) { return QStringLiteral("%1/%2").arg(done).arg(of); }

}  // namespace

SyncStatusController::SyncStatusController(QObject* parent) : QObject(parent) { follow(); }

SyncStatusController::SyncStatusController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    follow();
}

void SyncStatusController::follow() {
    m_showTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        m_shown = true;
        // Read here because the poll timer's first tick comes a whole pollInterval later; until
        // then the line would show its previous text.
        readProgress();
        m_pollTimer.start(pollInterval);
    });
    connect(&m_pollTimer, &QTimer::timeout, this, &SyncStatusController::readProgress);
    connect(&m_hideTimer, &QTimer::timeout, this, &SyncStatusController::dismiss);
    connect(&LibraryLoader::syncNotifier(), &ValueNotifier::changed, this, &SyncStatusController::syncStateChanged);
    // m_text is stored already translated, so a new language must rebuild whichever text is
    // showing.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        if (m_showsResult)
            resultText();
        else if (m_shown)
            readProgress();
    });
    // A frame made while a sync runs (the first screen gives way as the first sync starts).
    if (LibraryLoader::isSyncing())
        started();
}

void SyncStatusController::syncStateChanged() {
    if (LibraryLoader::isSyncing() && !m_running)
        started();
    else if (!LibraryLoader::isSyncing() && m_running)
        ended();
}

void SyncStatusController::started() {
    m_running = true;
    m_failed = false;
    m_showsResult = false;
    m_hideTimer.stop();
    // A result still showing gives way to the progress at once.
    if (m_shown) {
        readProgress();
        m_pollTimer.start(pollInterval);
    } else {
        // With a delay of 400 ms, a sync of 300 ms has this timer stopped in ended() before the
        // line appears.
        m_showTimer.start(showDelay);
    }
    emit changed();
}

void SyncStatusController::ended() {
    m_running = false;
    m_showTimer.stop();
    m_pollTimer.stop();
    const LibraryLoader::SyncOutcome& outcome = LibraryLoader::lastSyncOutcome();
    m_failed = outcome.failed;
    // Going from 201 songs to 201 within the delay stays silent; 201 to 202, or a failure, is told
    // however short the sync was.
    if (!m_shown && !outcome.failed && outcome.songs == outcome.songsBefore) {
        emit changed();  // a quick sync that changed nothing: nothing to tell
        return;
    }
    m_shown = true;
    m_showsResult = true;
    m_progress = 1;
    resultText();
    m_hideTimer.start(outcome.failed ? failureDuration : resultDuration);
}

void SyncStatusController::dismiss() {
    // While a sync runs the line belongs to the progress, so only a result can be dismissed.
    if (m_running)
        return;
    m_hideTimer.stop();
    m_shown = false;
    m_showsResult = false;
    emit changed();
}

void SyncStatusController::readProgress() {
    using T = AppLocalizations::Text;
    const std::shared_ptr<Library> library = services().currentLibrary();
    // Without a library, default counters and a list size of 0 stand in.
    const Library::SyncProgress state = library ? library->syncProgress : Library::SyncProgress{};
    const qsizetype listed = library ? library->songList.size() : 0;
    if (isStreamSource()) {
        m_text = texts().text(T::syncFromServer);
        if (state.songsFound > 0)
            m_text = joined(m_text, texts().songCount(state.songsFound));
        m_progress = -1;
    } else if (state.foldersWalked < state.folders) {
        m_text = joined(texts().text(T::syncReadingFolders), fraction(state.foldersWalked, state.folders)) +
                 QStringLiteral(" · ") + texts().songCount(state.songsFound);
        // A single folder would hold the fraction at 0 for this whole branch, hence -1; 3 of 12
        // folders give 0.25.
        m_progress = state.folders > 1 ? double(state.foldersWalked) / state.folders : -1;
    } else {
        // The list can be longer than the count found so far: 210 listed and 201 found read as
        // 201/201 and a full bar. A count of 0 gives -1 instead of a division by zero.
        m_text = joined(texts().text(T::syncReadingSongs), fraction(qMin(listed, state.songsFound), state.songsFound));
        m_progress = state.songsFound > 0 ? qMin(1.0, double(listed) / double(state.songsFound)) : -1;
    }
    emit changed();
}

void SyncStatusController::resultText() {
    using T = AppLocalizations::Text;
    const LibraryLoader::SyncOutcome& outcome = LibraryLoader::lastSyncOutcome();
    m_text = outcome.failed ? joined(texts().text(T::syncFailed), outcome.error)
                            : joined(texts().text(T::librarySynced), texts().songCount(outcome.songs));
    emit changed();
}

}  // namespace vestrel
