#pragma once
// The items of a lyric list: a top spacer, one item per lyric line, a bottom spacer (so
// item index = line index + 1), with each line's texts, side and whether it is active.

#include "lyrics/lyric_model.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>

#include <memory>

namespace vestrel {

class LyricsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A lyric list owns its items")

public:
    enum Kind { TopSpacer, Line, BottomSpacer };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        LineIndexRole,
        TextRole,
        TranslationsRole,
        AlignRole,
        ActiveRole,
        KaraokeRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces every item; null shows no lines.
    void setLyrics(std::shared_ptr<const ParsedLyrics> lyrics);
    const std::vector<LyricLine>& lines() const;
    bool wordTimed() const { return m_lyrics && m_lyrics->wordTimed; }
    // Marks exactly these line indices active.
    void setActiveLines(const QList<int>& lines);
    bool isActive(int line) const { return m_active.contains(line); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void lineChanged(int line);

    std::shared_ptr<const ParsedLyrics> m_lyrics;
    QList<int> m_active;
};

}  // namespace vestrel
