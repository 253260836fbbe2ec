#pragma once
// The tag-editing dialog: the form's fields, the replacement picture, and the edit itself,
// which writes the tags into the song's file on a worker thread and then brings every copy
// of the song's data in step (record, parsed lyrics, database row, cover and colours, the
// artist and album index, the page backgrounds).
//
// An emptied field removes that tag from the file, the record and the database alike. A
// year, track or disc that is not a whole number refuses the edit before anything is
// written. The file's pictures are rewritten only when a new picture was chosen, and a
// chosen file that is not a picture refuses the edit. A failed write changes nothing.

#include "views/songs/song_dialog_controller.h"
#include "views/view_services.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace vestrel {

// The form as typed.
struct MetadataEdit {
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    QString genre;
    QString year;
    QString track;
    QString disc;
    QString lyrics;
    // The replacement picture; none keeps the file's pictures.
    std::optional<QString> picturePath;
};

// A year, track or disc field: empty (the tag goes), a whole number, or neither.
struct TagNumberField {
    bool valid = true;
    std::optional<int> value;
    bool operator==(const TagNumberField&) const = default;
};
// Surrounding white space and a leading "+" are allowed; decimal digits, or hexadecimal
// ones after "0x". Negative numbers and numbers beyond int are not valid.
TagNumberField parseTagNumber(const QString& text);

// The edit as the form fills it in: the song's tags (an absent text or number gives an
// empty field) and no replacement picture.
MetadataEdit metadataEditOf(const Song& song);

enum class MetadataEditOutcome {
    cancelled,  // the user said no: nothing happened, the form stays open
    refused,    // bad input, told to the user: nothing was written, the form stays open
    failed,     // the file could not be written: nothing changed
    updated,
};

// Asks, writes and refreshes; shows the outcome message whether or not the form is still
// open. Needs nothing of the form once started.
QCoro::Task<MetadataEditOutcome> tryWriteMetadata(Services& services, SongPtr song, MetadataEdit edit);

// The base is named with its namespace: QML's type tools match a base by its full name.
class EditMetadataController : public vestrel::SongDialogController, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The fields as the song gave them, by name (see `field`); for the form's first texts.
    Q_PROPERTY(QVariantMap startFields READ startFields NOTIFY songChanged)
    // The chosen replacement picture's file, "" while none is chosen.
    Q_PROPERTY(QString picturePath READ picturePath NOTIFY picturePathChanged)
    // An edit is running: Confirm does nothing meanwhile.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // QML makes it with no services; C++ hands them over.
    explicit EditMetadataController(QObject* parent = nullptr) : SongDialogController(parent) {}
    explicit EditMetadataController(Services& services, QObject* parent = nullptr)
        : SongDialogController(parent), ServicesReceiver(services) {}

    const MetadataEdit& edit() const { return m_edit; }
    // The fields by name: title, artist, album, albumArtist, genre, year, track, disc, lyrics.
    Q_INVOKABLE QString field(const QString& name) const;
    Q_INVOKABLE void setField(const QString& name, const QString& value);
    QVariantMap startFields() const;
    QString picturePath() const { return m_edit.picturePath.value_or(QString()); }
    bool busy() const { return m_busy; }

    // A file from the picker: a local picture becomes the replacement; any other file is
    // refused with a message and the previous choice stays.
    Q_INVOKABLE void choosePicture(const QUrl& file);
    // Starts the edit; the dialog is asked to close once it has been written or has failed.
    Q_INVOKABLE void confirm();
    // The same, for tests and callers that wait.
    QCoro::Task<MetadataEditOutcome> confirmAndWait();

signals:
    void fieldsChanged();
    void picturePathChanged();
    void busyChanged();
    void closeRequested();

protected:
    void songSet() override;

private:
    void setBusy(bool busy);
    QString* fieldNamed(const QString& name);

    MetadataEdit m_edit;
    bool m_busy = false;
};

}  // namespace vestrel
