#pragma once
// What the title bar of a page shows: the search hint, back, scroll-to-top and locate of
// each page, and which buttons the bar holds for the window's state. QML sees the singleton
// `TitleBarController`, which also runs the bar's actions.

#include "core/services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class Layer;

// The bar of one page.
struct TitleBarPage {
    bool isMainPage = true;
    // Text-table key of the search hint; empty: no search field.
    QString hintTextKey;
    bool hasBack = false;
    bool hasScrollTop = false;
    bool hasLocate = false;
};

// The window as the bar sees it.
struct TitleBarWindow {
    bool maximized = false;
    bool fullScreen = false;
    bool bigPicture = false;
};

class TitleBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // What a button of the bar's right row does. The bar itself answers scrollTop and
    // locate (they act on its page); the rest run here. QML: `TitleBarController.Action.locate`.
    enum class Action {
        none,
        scrollTop,
        locate,
        openSettings,
        bigPicture,
        mini,
        minimize,
        toggleMaximize,
        closeWindow
    };
    Q_ENUM(Action)

    static TitleBarController& instance();
    static TitleBarController* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    // The services the bar's actions use: those of the engine that made the singleton (or
    // these), else those of engines without their own (tests).
    void useServices(Services& services);

    // The bar of a page kind (Layer::Kind); a detail page (not a root) of a song list has
    // a back button.
    static TitleBarPage pageOf(int kind, bool isRootLayer);
    static TitleBarPage lyricsPage() {
        TitleBarPage page;
        page.isMainPage = false;
        return page;
    }
    // The bar's controls from left to right ("back", "close", "search", "fullScreen",
    // "scrollTop", "locate", "settings", "bigPicture", "mini", "minimize", "maximize" or
    // "unmaximize", "closeWindow"). "back" keeps its place without an action.
    static QStringList controls(const TitleBarPage& page, const TitleBarWindow& window);

    // The controls of the right row, in order: those without a place of their own on the
    // left ("back", "close", "search", "fullScreen").
    static QStringList rowButtons(const QStringList& controls);
    // The Material icon and the action of a right-row control; "" and none for others.
    static QString iconOf(const QString& control);
    static Action actionOf(const QString& control);

    // For QML: {isMainPage, hintTextKey, hasBack, hasScrollTop, hasLocate}.
    Q_INVOKABLE QVariantMap page(vestrel::Layer* layer) const;
    Q_INVOKABLE QVariantMap lyricsPageConfig() const;
    Q_INVOKABLE QStringList controlsFor(const QVariantMap& page, bool maximized, bool fullScreen) const;

    // The right row of `controls` as maps {"name", "icon"}.
    Q_INVOKABLE QVariantList rowButtonsFor(const QStringList& controls) const;
    // A right-row button was clicked: runs its action unless the bar answers it, and
    // returns the action (scrollTop and locate are the bar's to run).
    Q_INVOKABLE vestrel::TitleBarController::Action press(const QString& control);

    // The bar's actions.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void switchToMiniMode();
    Q_INVOKABLE void switchToBigPicture();
    // A double tap on a drag area: nothing in full screen, else maximise or restore.
    Q_INVOKABLE void doubleTapped();

private:
    TitleBarController() = default;
    // Null when no engine gave any.
    Services* services() const;

    QPointer<Services> m_services;
};

}  // namespace vestrel
