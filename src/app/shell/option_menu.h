#pragma once
// The small option menus that song rows, song lists and queue entries open. A menu is a
// list of entries built here in C++ (so which entries appear is decided and tested
// without QML); `OptionMenuContent.qml` draws them in the shared animated dialog or in a
// bottom sheet and closes with the position of the row tapped. The entry then runs: at
// once, or after the closing animation had time to play (`actAfterCloseDelay`).

#include "shell/dialogs.h"
#include "songs/song.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// The screen element that opened a menu. Entries that open something on top of it act
// only while it still exists: not deleted and, for a visual item, still in a window.
// Without an element (a call from C++ with no screen behind it) it always counts as there.
class ScreenElement {
public:
    ScreenElement() = default;
    explicit ScreenElement(QObject* element);

    bool mounted() const;

private:
    bool m_given = false;
    QPointer<QObject> m_element;
};

struct OptionEntry {
    // The text-table key of the entry's text ("playNow"); names the row for tests and QML.
    QString key;
    QString text;
    // The name of the icon the menu draws in front of the text.
    QString icon;
    // Completes when the entry's work is done; an entry without an action does nothing.
    std::function<QCoro::Task<>()> action;
};

class OptionMenu {
public:
    // The rows of the list, queue and collection menus act this long after the menu was
    // closed, so that its closing animation is not disturbed. Tests shorten it.
    static inline std::chrono::milliseconds actAfterCloseDelay{250};

    enum class Presentation { dialog, sheet };
    enum class Timing { atClose, afterCloseDelay };
    // How the rows look: the song options have a song header and compact bold rows, the
    // queue entry menu follows the themed icon and text colours, the others are plain.
    enum class Style { song, list, queue };

    QList<OptionEntry> entries;
    Timing timing = Timing::afterCloseDelay;
    Presentation presentation = Presentation::dialog;
    Style style = Style::list;
    // The song shown in the header (song options only).
    SongPtr headerSong;

    // The keys of the entries, in menu order.
    QStringList keys() const;
    // What the QML content is built with: "entries" (key, text, icon per row), "style"
    // ("song", "list", "queue"), and for the song header "title", "subtitle", "picture".
    QVariantMap toProperties() const;

    // Runs the entry the menu was closed with. Nothing for a dismissal (none), a value
    // that is not a whole number, or a position outside the list.
    QCoro::Task<> runChoice(std::optional<QVariant> choice) const;
};

using OptionMenuPtr = std::shared_ptr<const OptionMenu>;

// The content every option menu is drawn with.
inline const QUrl kOptionMenuContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/shell/OptionMenuContent.qml")};

// Opens `menu` (a dialog or a bottom sheet) and, once it is closed, runs the chosen entry.
// Completes when that entry has done its work, or right after a dismissal. A choice
// belongs to the menu it was made in: each open menu has its own request, and a request
// takes only its first answer.
QCoro::Task<> showOptionMenu(OptionMenuPtr menu);

// The bottom sheet of the phone layout: at most one is open; opening another dismisses
// the one showing. `OptionSheetLayer.qml` draws it over the pages.
class OptionSheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(vestrel::DialogRequest* current READ current NOTIFY currentChanged)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)

public:
    // The slide of the sheet in and out. Tests shorten it.
    static inline std::chrono::milliseconds transitionDuration{250};

    static OptionSheets& instance();
    static OptionSheets* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    DialogRequest* current() const { return m_current; }
    int transitionMs() const { return int(transitionDuration.count()); }

    // The layer that draws the sheet registers itself; without one a sheet closes at once
    // without a value.
    Q_INVOKABLE void attachLayer(QObject* layer);
    Q_INVOKABLE void detachLayer(QObject* layer);

    // Shows `content` with `properties` (and `dialog`, the request) in the sheet; completes
    // with the value it is closed with, none for a dismissal.
    QCoro::Task<std::optional<QVariant>> open(QUrl content, QVariantMap properties);

signals:
    void currentChanged();

private:
    OptionSheets() = default;
    void release(DialogRequest* request);

    QPointer<QObject> m_layer;
    QPointer<DialogRequest> m_current;
};

}  // namespace vestrel
