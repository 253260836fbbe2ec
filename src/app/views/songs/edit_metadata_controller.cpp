/*
 * Takes the tag form from typed text to a finished edit. The controller keeps the fields in one
 * MetadataEdit; confirming hands copies of it and of the song pointer to tryWriteMetadata, which
 * checks the numbers, asks the user, reads a new picture and writes the file. Only after a
 * successful write does the song record change, and refreshAfterWrite then updates what was
 * derived from the old tags before it tells listeners. The controller may be gone by the time the
 * edit ends, so the edit itself never reaches back into it.
 */
#include "views/songs/edit_metadata_controller.h"

#include "collections/artist_album_manager.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "library/library.h"
#include "library/tag_writer.h"
#include "lyrics/lyrics_loader.h"
#include "playback/playback_engine.h"
#include "shell/color_manager.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/picture_decoder.h"
#include "shell/picture_loader.h"
#include "shell/song_options.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"
#include "views/view_dialogs.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace vestrel {

namespace {

const AppLocalizations& texts() { return L10n::instance().table(); }

QString fieldText(const std::optional<QString>& value) { return value.value_or(QString()); }
QString fieldNumber(std::optional<int> value) { return value ? QString::number(*value) : QString(); }
// An emptied field removes the tag.
std::optional<QString> tagText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The form's fields by name, in form order.
const QStringList kFieldNames{QStringLiteral("title"),       QStringLiteral("artist"), QStringLiteral("album"),
                              QStringLiteral("albumArtist"), QStringLiteral("genre"),  QStringLiteral("year"),
                              QStringLiteral("track"),       QStringLiteral("disc"),   QStringLiteral("lyrics")};
// Paired with kFieldNames by index, so both lists must keep the same order and length: "genre" is
// index 4 in each. A new field has to go into both at the same place.
QString MetadataEdit::*const kFieldMembers[] = {
    &MetadataEdit::title, &MetadataEdit::artist, &MetadataEdit::album, &MetadataEdit::albumArtist, &MetadataEdit::genre,
    &MetadataEdit::year,  &MetadataEdit::track,  &MetadataEdit::disc,  &MetadataEdit::lyrics};

bool isPicture(QIODevice& device) {
    QImageReader reader(&device);
    if (!reader.canRead())
        return false;
    // The size is asked of the reader without decoding the pixels, so an oversized picture is
    // turned down before memory is spent on it. A format that reports no size gives an invalid one
    // and is refused.
    const QSize size = reader.size();
    // Multiplied in 64 bits, since 50000 by 50000 is 2,500,000,000 and would overflow an int.
    return size.isValid() && qint64(size.width()) * size.height() <= PictureDecodeLimits::maxPixels;
}

bool isPictureFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() <= PictureDecodeLimits::maxBytes && isPicture(file);
}

// The whole file when it is a picture within the decoding limits; none otherwise. Runs on
// a worker thread.
std::optional<QByteArray> readPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > PictureDecodeLimits::maxBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The check runs on the bytes just read, not on the file again, so what is returned is exactly
    // what was checked.
    if (!isPicture(buffer))
        return std::nullopt;
    return bytes;
}

// The path is taken by value because the coroutine suspends and a caller's reference could be gone
// by then.
QCoro::Task<std::optional<QByteArray>> readPictureInBackground(QString path) {
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(readPictureFile, path);
    std::optional<QByteArray> bytes = co_await future;
    co_return bytes;
}

// Brings every copy of the song's data in step with the file just written.
// `previousAlbum` is the album title the song was filed under before the edit.
QCoro::Task<bool> refreshAfterWrite(Services& services, SongPtr song, QString previousAlbum) {
    song->modified = QDateTime::currentDateTime();
    // The flag is cleared along with the file, so the record does not go on claiming a cached
    // copy.
    if (song->isCached && song->cachePath()) {
        QFile::remove(*song->cachePath());
        song->isCached = false;
    }

    // The old parse is dropped first, so nobody reading the song during the wait sees lyrics from
    // the earlier tags.
    song->parsedLyrics = nullptr;
    co_await setParsedLyrics(song);

    bool stored = true;
    // Held as a shared pointer so that the library stays alive across the waits below, even if the
    // current one is replaced. Without a library there is no row to store, and the result stays
    // true.
    const std::shared_ptr<Library> owner = services.currentLibrary();
    if (owner) {
        try {
            co_await owner->updateMetadata(song);
        } catch (const std::exception& e) {
            logger().output(QStringLiteral("Storing the edited tags of ") + song->id + QStringLiteral(" failed: ") +
                            QString::fromUtf8(e.what()));
            // The file is already written at this point, so the error is remembered instead of
            // passed on and the remaining copies are still refreshed.
            stored = false;
        }
    }

    CoverPicturePtr picture = song->picture();
    if (picture) {
        // Reset and cache clearing come before computeColor, so that the colours are not worked
        // out from the old image.
        picture->reset();
        clearImageCache();
        co_await computeColor(picture);
        // Compared after the wait, so a change of song during the colour computation is taken into
        // account.
        if (services.engine().currentSongNotifier().value() == song)
            co_await services.colors().updateRewrittenPictureColors(picture);
    }

    if (owner)
        services.artistsAlbums().updateArtistAlbum(owner->songList, song, previousAlbum);

    Notifier<int>& edits = song->editNotifier();
    // A running count rather than a flag: each edit gives a value different from the last, so a
    // second edit of the same song is noticed too.
    edits.setValue(edits.value() + 1);
    if (picture) {
        Notifier<int>& version = picture->versionNotifier();
        version.setValue(version.value() + 1);
    }
    publishSongChange(song,
                      picture ? SongChanges(SongChange::tags) | SongChange::picture : SongChanges(SongChange::tags));
    co_await services.layers().updateBackground();
    co_return stored;
}

}  // namespace

// " +0x1F " is trimmed, loses its plus, switches to base 16 and gives 31. "-5" fails at the minus
// sign in the digit loop.
TagNumberField parseTagNumber(const QString& text) {
    QString digits = text.trimmed();
    // Blank text is valid with no value, which removes the tag. A bare "+" or "0x" is different:
    // it runs out of digits further down and is invalid.
    if (digits.isEmpty())
        return {};
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
        base = 16;
    }
    if (digits.isEmpty())
        return {false, std::nullopt};
    // Each character is checked before the conversion, so a second sign or an inner space, as in
    // "++5" or "1 2", is refused here.
    for (const QChar c : digits) {
        const bool ok = base == 10 ? (c >= u'0' && c <= u'9')
                                   : (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
        if (!ok)
            return {false, std::nullopt};
    }
    bool ok = false;
    // Parsed wider than int so that too large a number can be seen instead of wrapping: 2147483647
    // passes, 2147483648 is refused.
    const qulonglong value = digits.toULongLong(&ok, base);
    if (!ok || value > qulonglong(std::numeric_limits<int>::max()))
        return {false, std::nullopt};
    return {true, int(value)};
}

MetadataEdit metadataEditOf(const Song& song) {
    const SongTags& tags = song.tags;
    MetadataEdit edit;
    edit.title = fieldText(tags.title);
    edit.artist = fieldText(tags.artist);
    edit.album = fieldText(tags.album);
    edit.albumArtist = fieldText(tags.albumArtist);
    edit.genre = fieldText(tags.genre);
    edit.year = fieldNumber(tags.year);
    edit.track = fieldNumber(tags.track);
    edit.disc = fieldNumber(tags.disc);
    edit.lyrics = fieldText(tags.lyrics);
    return edit;
}

// The song and the edit are the coroutine's own copies, but `services` is a reference and must
// outlive the whole edit. Every return before the setters leaves the song record as it was.
QCoro::Task<MetadataEditOutcome> tryWriteMetadata(Services& services, SongPtr song, MetadataEdit edit) {
    if (!song)
        co_return MetadataEditOutcome::cancelled;
    // Checked before the question, so the user is not asked to confirm an edit that would then be
    // refused.
    const TagNumberField year = parseTagNumber(edit.year);
    const TagNumberField track = parseTagNumber(edit.track);
    const TagNumberField disc = parseTagNumber(edit.disc);
    if (!year.valid || !track.valid || !disc.valid) {
        showCenterMessage(texts().numbersMustBeWhole());
        co_return MetadataEditOutcome::refused;
    }

    const QString question = texts().updateMetadata();
    const bool confirmed = co_await confirmInDialog(services, question);
    if (!confirmed)
        co_return MetadataEditOutcome::cancelled;

    SongTags tags;
    tags.title = tagText(edit.title);
    tags.artist = tagText(edit.artist);
    tags.album = tagText(edit.album);
    tags.albumArtist = tagText(edit.albumArtist);
    tags.genre = tagText(edit.genre);
    tags.lyrics = tagText(edit.lyrics);
    tags.year = year.value;
    tags.track = track.value;
    tags.disc = disc.value;
    // The totals the file holds stay as they are.
    tags.trackTotal = song->tags.trackTotal;
    tags.discTotal = song->tags.discTotal;
    if (edit.picturePath) {
        const QString picturePath = *edit.picturePath;
        // The picture was checked when chosen, but the file may have changed or vanished since, so
        // it is read and checked again before anything is written.
        std::optional<QByteArray> bytes = co_await readPictureInBackground(picturePath);
        if (!bytes) {
            showCenterMessage(texts().notAPicture());
            co_return MetadataEditOutcome::refused;
        }
        tags.picture = std::move(*bytes);
    }

    // Starts as a failure, so a song without a path skips the write and ends in the same error
    // branch.
    TagWriteResult written = TagWriteResult::failure(QStringLiteral("The song has no file"));
    if (song->path) {
        const QString path = *song->path;
        written = co_await TagWriter::write(path, tags);
    }
    if (!written.ok) {
        logger().output(QStringLiteral("Writing the tags of ") + song->id + QStringLiteral(" failed: ") +
                        written.error);
        showCenterMessage(texts().updateFailed());
        co_return MetadataEditOutcome::failed;
    }

    // Must be read before the setters run: the artist and album index needs the title the song was
    // filed under, and setAlbum replaces it.
    const QString previousAlbum = getAlbum(song);
    song->setTitle(tags.title);
    song->setArtist(tags.artist);
    song->setAlbum(tags.album);
    song->setAlbumArtist(tags.albumArtist);
    song->setGenre(tags.genre);
    song->setLyrics(tags.lyrics);
    song->setYear(tags.year);
    song->setTrack(tags.track);
    song->setDisc(tags.disc);
    const bool stored = co_await refreshAfterWrite(services, song, previousAlbum);
    showCenterMessage(stored ? texts().updateSuccessfully() : texts().updateFailed());
    co_return stored ? MetadataEditOutcome::updated : MetadataEditOutcome::failed;
}

QString EditMetadataController::field(const QString& name) const {
    // The cast lets reading and writing share one lookup; the value is only copied here. An
    // unknown name gives an empty string.
    QString* value = const_cast<EditMetadataController*>(this)->fieldNamed(name);
    return value ? *value : QString();
}

void EditMetadataController::setField(const QString& name, const QString& value) {
    QString* field = fieldNamed(name);
    // Setting an equal text emits nothing, which keeps a form that writes its texts back from
    // looping through fieldsChanged.
    if (!field || *field == value)
        return;
    *field = value;
    emit fieldsChanged();
}

// Points into m_edit, so the result is valid only while the controller lives. Names match by exact
// case: "albumartist" gives null.
QString* EditMetadataController::fieldNamed(const QString& name) {
    const qsizetype index = kFieldNames.indexOf(name);
    return index < 0 ? nullptr : &(m_edit.*kFieldMembers[index]);
}

QVariantMap EditMetadataController::startFields() const {
    QVariantMap fields;
    for (qsizetype i = 0; i < kFieldNames.size(); ++i)
        fields.insert(kFieldNames[i], m_edit.*kFieldMembers[i]);
    return fields;
}

void EditMetadataController::choosePicture(const QUrl& file) {
    if (file.isEmpty())
        return;
    // A URL that is not a local file becomes an empty path and takes the same refusal as a file
    // that is no picture. An empty URL has already returned without a message.
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    if (path.isEmpty() || !isPictureFile(path)) {
        showCenterMessage(texts().notAPicture());
        return;
    }
    m_edit.picturePath = path;
    emit picturePathChanged();
}

// QCoro starts a task at once and lets it run on when its Task object is destroyed, so dropping it
// here does not stop the edit.
void EditMetadataController::confirm() { [[maybe_unused]] QCoro::Task<MetadataEditOutcome> running = confirmAndWait(); }

QCoro::Task<MetadataEditOutcome> EditMetadataController::confirmAndWait() {
    // A second confirm during an edit ends here, before it can touch the busy flag that the first
    // one will clear.
    if (m_busy)
        co_return MetadataEditOutcome::cancelled;
    // The edit outlives the dialog: only this pointer is looked at afterwards.
    QPointer<EditMetadataController> self(this);
    setBusy(true);
    SongPtr target = song();
    // A copy, so typing during the edit does not alter what is being written.
    MetadataEdit edit = m_edit;
    const MetadataEditOutcome outcome = co_await tryWriteMetadata(services(), target, edit);
    if (self) {
        self->setBusy(false);
        if (outcome == MetadataEditOutcome::updated || outcome == MetadataEditOutcome::failed)
            emit self->closeRequested();
    }
    co_return outcome;
}

// Runs from setSong before songChanged is emitted, so startFields already returns the new song's
// texts when QML reads it again. Replacing the whole edit also forgets a chosen picture, and a
// null song empties the form.
void EditMetadataController::songSet() {
    m_edit = song() ? metadataEditOf(*song()) : MetadataEdit{};
    emit fieldsChanged();
    emit picturePathChanged();
}

void EditMetadataController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

}  // namespace vestrel
