/*
 * Merges imported and installed font families, filters them by the search text and runs the
 * confirmed changes as coroutines. reloadAllFonts builds m_all and update derives m_shown from it,
 * so a change to the imported families shows only after a reload. The chosen family and the
 * imported list live outside the controller. A dialog or the font manager may still be pending
 * when the controller is destroyed, so the coroutines that wait keep a QPointer to it and test
 * that before they use members again.
 */
#include "views/settings/font_picker_controller.h"

#include "core/app_localizations.h"
#include "core/center_message.h"
#include "settings/font_manager.h"
#include "settings/setting.h"
#include "settings/shell_settings.h"
#include "shell/option_menu.h"
#include "views/view_dialogs.h"

#include <QCoroTimer>
#include <QPointer>

namespace vestrel {

std::function<QStringList()> FontPickerController::systemFamilies = [] { return installedFontFamilies(); };

FontPickerController::FontPickerController(QObject* parent) : QObject(parent) { start(); }

FontPickerController::FontPickerController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    start();
}

void FontPickerController::start() {
    connect(&fontFamilyNotifier(), &ValueNotifier::changed, this, &FontPickerController::currentFamilyChanged);
    reloadAllFonts();
}

void FontPickerController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    update();
}

QStringList FontPickerController::importedNames() const { return importedFonts(); }

QString FontPickerController::currentFamily() const { return fontFamilyNotifier().value(); }

void FontPickerController::reloadAllFonts() {
    m_all = importedFonts();
    for (const QString& family : systemFamilies()) {
        // A family that is both imported and installed is listed once, in its imported place:
        // imported A, B and system B, C give A, B, C.
        if (!m_all.contains(family))
            m_all << family;
    }
    update();
}

void FontPickerController::update() {
    // Both sides are lowercased, so case does not matter. An empty search matches all names,
    // because every string contains the empty one.
    const QString needle = m_searchText.toLower();
    QStringList shown;
    for (const QString& name : std::as_const(m_all)) {
        if (name.toLower().contains(needle))
            shown << name;
    }
    m_shown = shown;
    // Emitted even when the filtered list came out the same: importedNames shares this signal and
    // may have changed while m_shown did not.
    emit shownNamesChanged();
}

void FontPickerController::message(const QString& text) const {
    if (m_pageShown)
        showCenterMessage(text);
}

// The strings are taken by value because they must live in the coroutine frame across the dialog
// and the pause; references could dangle by then.
QCoro::Task<bool> FontPickerController::chooseFamily(QString title, QString family) {
    QPointer<FontPickerController> self(this);
    const bool confirmed = co_await confirmInDialog(services(), title);
    if (!confirmed || !self)
        co_return false;
    co_await QCoro::sleepFor(actionDelay);
    fontFamilyNotifier().setValue(family);
    setting().save();
    co_return true;
}

QCoro::Task<bool> FontPickerController::setFont(QString family) {
    return chooseFamily(getAppLocalizations().setFont(), std::move(family));
}

QCoro::Task<bool> FontPickerController::restoreDefault() {
    return chooseFamily(getAppLocalizations().restoreDefault(), QString());
}

void FontPickerController::openActionSheet(QObject* page) const {
    static const QUrl content(QStringLiteral("qrc:/qt/qml/Vestrel/qml/settings/FontActionsContent.qml"));
    OptionSheets::instance().open(content, {{QStringLiteral("page"), QVariant::fromValue(page)}});
}

QCoro::QmlTask FontPickerController::addFontAction(const QList<QUrl>& files) {
    QStringList paths;
    for (const QUrl& url : files)
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    return addFonts(paths);
}

QCoro::Task<bool> FontPickerController::addFonts(QStringList paths) {
    QPointer<FontPickerController> self(this);
    if (paths.isEmpty() || !m_pageShown)
        co_return false;
    const QString title = getAppLocalizations().setFontName();
    const QString family = co_await inputTextInDialog(services(), title);
    if (!self || family.isEmpty())
        co_return false;
    // Only system names are refused. The name of an already imported family passes, and the check
    // before the append below keeps it from being listed twice.
    if (systemFamilies().contains(family)) {
        message(getAppLocalizations().conflictNameWithSystemFont());
        co_return false;
    }
    // The result holds an error text on failure and no value on success.
    const std::optional<QString> error = co_await fontManager().addFonts(family, paths);
    if (!self)
        co_return !error;
    if (error) {
        message(getAppLocalizations().fontImportFailed());
        co_return false;
    }
    if (!importedFonts().contains(family))
        importedFonts() << family;
    reloadAllFonts();
    co_return true;
}

QCoro::Task<bool> FontPickerController::deleteFont(QString family) {
    QPointer<FontPickerController> self(this);
    const QString title = getAppLocalizations().deleteFont();
    const bool confirmed = co_await confirmInDialog(services(), title);
    if (!confirmed || !self)
        co_return false;
    co_await fontManager().deleteFonts(family);
    if (self)
        message(getAppLocalizations().fontDeletedAtNextStart());
    const bool noneLeft = importedFonts().isEmpty();
    if (noneLeft)
        co_await QCoro::sleepFor(actionDelay);
    // Without this reset the saved setting would go on naming the deleted family. It does not
    // depend on the controller still being there, as the setting outlives the page.
    if (fontFamilyNotifier().value() == family) {
        fontFamilyNotifier().setValue(QString());
        setting().save();
    }
    if (self)
        reloadAllFonts();
    co_return noneLeft;
}

}  // namespace vestrel
