#pragma once
// The rules of the settings page: which tiles it shows and in what order, the header's
// count, the cache size text, and what each tile does. The page lays the tiles out and
// opens the dialogs; every change it makes goes through here and is saved here.

#include "core/value_notifier.h"
#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace vestrel {

class SettingsListController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The big-picture panel shows the list without Fonts and About.
    Q_PROPERTY(bool bigPicture READ bigPicture WRITE setBigPicture NOTIFY tilesChanged)
    // The tiles in order, each a map: "key" (also the title's text key), "icon" (a Material
    // icon name), "control" ("tap", "switch", "close" or "cache").
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    // The header's count: the tiles outside big picture (16, or 15 for a streaming source).
    Q_PROPERTY(int tileCount READ tileCount NOTIFY tilesChanged)
    Q_PROPERTY(QString sourceType READ sourceTypeName NOTIFY tilesChanged)
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY cacheSizeChanged)
    // Whether the page is still shown (late refusals and results are dropped when not).
    Q_PROPERTY(bool pageShown MEMBER m_pageShown NOTIFY pageShownChanged)
    Q_PROPERTY(vestrel::ValueNotifier* controlCenterLyrics READ controlCenterLyrics CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* lyricsWave READ lyricsWave CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* autoPlayOnStartup READ autoPlayOnStartup CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* exitOnClose READ exitOnClose CONSTANT)
    // The chosen language code ("" follows the system), the two themes as Theme values.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(int mainPageTheme READ mainPageTheme NOTIFY themesChanged)
    Q_PROPERTY(int lyricsPageTheme READ lyricsPageTheme NOTIFY themesChanged)

public:
    // The dialogs the page opens for its tiles (QML: `SettingsListController.Dialog.theme`).
    enum class Dialog { source, servers, musicFolders, theme, language, equalizer, log };
    Q_ENUM(Dialog)

    // What tapping a tile does.
    enum class TileAction {
        none,            // its control is the whole tile (a switch, the close action)
        openDialog,      // `dialogOf` names it
        synchronize,     // synchronize()
        clearCache,      // clearCache()
        openFontPicker,  // the "font_picker" detail page
        openAbout,       // the "about" detail page
        checkForUpdate,  // the page's update checker runs
    };

    // QML makes it with no services; C++ hands them over.
    explicit SettingsListController(QObject* parent = nullptr);
    explicit SettingsListController(Services& services, QObject* parent = nullptr);

    // The action and the dialog of a tile key; none for a key that is no tapped tile.
    static TileAction actionOf(const QString& key);
    static std::optional<Dialog> dialogOf(const QString& key);

    bool bigPicture() const { return m_bigPicture; }
    void setBigPicture(bool bigPicture);
    QVariantList tiles() const;
    // The tile keys in order (what `tiles` shows).
    QStringList tileKeys() const;
    int tileCount() const;
    QString sourceTypeName() const;
    static QString cacheSizeText();
    ValueNotifier* controlCenterLyrics() const;
    ValueNotifier* lyricsWave() const;
    ValueNotifier* autoPlayOnStartup() const;
    ValueNotifier* exitOnClose() const;
    QString language() const;
    int mainPageTheme() const;
    int lyricsPageTheme() const;

    // A tile was tapped: runs what it does here and asks the page for the rest, through
    // dialogRequested and updateCheckRequested. Switch Source opens its dialog only while
    // the library is not busy.
    Q_INVOKABLE void activate(const QString& key);
    // The setting a switch tile's key flips (Close Action: exit on close), kept by C++;
    // null for other keys.
    Q_INVOKABLE vestrel::ValueNotifier* switchValue(const QString& key) const;

    // Shows "Syncing library, try again later" and answers true while the library is busy.
    Q_INVOKABLE bool refuseWhileBusy() const;
    // A server row: refused while busy only when its kind is the active source.
    Q_INVOKABLE bool refuseServerWhileBusy(const QString& kind) const;

    // Confirms and switches to `kind`; true when it switched (the source dialog closes).
    QCoro::Task<bool> switchSource(QString kind);
    // Confirms, then synchronises unless the library is busy.
    QCoro::Task<> synchronize();
    // Refuses while busy, confirms, then empties the caches of the active source under
    // the loading overlay; a failure is reported. True when the caches were cleared.
    QCoro::Task<bool> clearCache();

    Q_INVOKABLE QCoro::QmlTask switchSourceAction(const QString& kind) { return switchSource(kind); }
    Q_INVOKABLE QCoro::QmlTask synchronizeAction() { return synchronize(); }
    Q_INVOKABLE QCoro::QmlTask clearCacheAction() { return clearCache(); }

    // A switch was flipped: saves the settings (the engine follows the control-centre
    // switch and gives the now-playing display the song title back when it goes off).
    Q_INVOKABLE void switchChanged(const QString& key);
    // Sets a theme (Theme values); a change is saved and applied to the colours.
    Q_INVOKABLE void setMainPageTheme(int theme);
    Q_INVOKABLE void setLyricsPageTheme(int theme);
    // "" follows the system; "en" or "zh". Saved.
    Q_INVOKABLE void setLanguage(const QString& code);
    // The log of this launch.
    Q_INVOKABLE QString logText() const;
    // Opens a detail page of the settings root ("font_picker", "about").
    Q_INVOKABLE void openDetail(const QString& item) const;

signals:
    void dialogRequested(vestrel::SettingsListController::Dialog dialog);
    void updateCheckRequested();
    void tilesChanged();
    void cacheSizeChanged();
    void pageShownChanged();
    void languageChanged();
    void themesChanged();

private:
    void followSettings();
    void message(const QString& text) const;

    bool m_bigPicture = false;
    bool m_pageShown = true;
};

}  // namespace vestrel
