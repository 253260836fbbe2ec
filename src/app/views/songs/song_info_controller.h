#pragma once
// The song information dialog: the read-only texts of one song (see song_info_formatter.h)
// and the step its list scrolls by on an arrow key or a gamepad scroll.

#include "views/songs/song_dialog_controller.h"
#include "views/songs/song_info_formatter.h"

#include <QVariantList>

namespace vestrel {

// The base is named with its namespace: QML's type tools match a base by its full name.
class SongInfoController : public vestrel::SongDialogController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString format READ format NOTIFY songChanged)
    Q_PROPERTY(QString bitrate READ bitrate NOTIFY songChanged)
    Q_PROPERTY(QString sampleRate READ sampleRate NOTIFY songChanged)
    // {key: text-table key of the label, value}, in display order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY songChanged)
    Q_PROPERTY(QString path READ path NOTIFY songChanged)
    Q_PROPERTY(QString lyrics READ lyrics NOTIFY songChanged)
    Q_PROPERTY(int scrollMs READ scrollMs CONSTANT)

public:
    // One arrow key or scroll intent moves the list this far, animated this long.
    static constexpr qreal scrollStep = 80;
    static inline int scrollDurationMs = 120;

    using SongDialogController::SongDialogController;

    QString format() const { return m_texts.format; }
    QString bitrate() const { return m_texts.bitrate; }
    QString sampleRate() const { return m_texts.sampleRate; }
    QVariantList rows() const;
    QString path() const { return m_texts.path; }
    QString lyrics() const { return m_texts.lyrics; }
    int scrollMs() const { return scrollDurationMs; }

    // Where a scroll in `direction` ("up", "down", "left", "right") from `offset` ends:
    // one step up or down within [minimum, maximum]; left and right stay put.
    Q_INVOKABLE static qreal scrollTarget(qreal offset, const QString& direction, qreal minimum, qreal maximum);

protected:
    void songSet() override;

private:
    SongInfoTexts m_texts;
};

}  // namespace vestrel
