#pragma once
// The rules of the font picker: the families to choose from (imported first, then the
// system's), the search over them, and the actions that set, restore, import and delete.
// The page lays them out; dialogs open through its services, whose stand-ins let tests
// answer them.

#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

namespace vestrel {

class FontPickerController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QStringList shownNames READ shownNames NOTIFY shownNamesChanged)
    Q_PROPERTY(QStringList importedNames READ importedNames NOTIFY shownNamesChanged)
    // The chosen family; empty for the default font.
    Q_PROPERTY(QString currentFamily READ currentFamily NOTIFY currentFamilyChanged)
    // Whether the page is still shown; late results of a dialog are dropped when it is not.
    Q_PROPERTY(bool pageShown MEMBER m_pageShown NOTIFY pageShownChanged)
    Q_PROPERTY(QString previewText READ previewText CONSTANT)

public:
    // The pause between a confirmation and the change, so the dialog has closed first.
    static inline std::chrono::milliseconds actionDelay{250};
    // The families installed on the system, in the enumerator's order. Tests replace it.
    static std::function<QStringList()> systemFamilies;

    // QML makes it with no services; C++ hands them over.
    explicit FontPickerController(QObject* parent = nullptr);
    explicit FontPickerController(Services& services, QObject* parent = nullptr);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QStringList shownNames() const { return m_shown; }
    QStringList importedNames() const;
    QString currentFamily() const;
    static QString previewText() { return QStringLiteral("Music 音乐 123"); }

    // Rebuilds the full list (imported names, then the system's) and filters it again.
    Q_INVOKABLE void reloadAllFonts();

    // Each answers true when something changed.
    QCoro::Task<bool> setFont(QString family);
    QCoro::Task<bool> restoreDefault();
    // Asks for the family name, refuses a system family's name, then imports the files.
    QCoro::Task<bool> addFonts(QStringList paths);
    // Asks for confirmation and deletes the family; true when no imported family is left
    // (the delete dialog then closes).
    QCoro::Task<bool> deleteFont(QString family);

    Q_INVOKABLE QCoro::QmlTask setFontAction(const QString& family) { return setFont(family); }
    Q_INVOKABLE QCoro::QmlTask restoreDefaultAction() { return restoreDefault(); }
    Q_INVOKABLE QCoro::QmlTask addFontAction(const QList<QUrl>& files);
    Q_INVOKABLE QCoro::QmlTask deleteFontAction(const QString& family) { return deleteFont(family); }
    // The phone form's more button: the three actions in a bottom sheet that stays open
    // while one runs. `page` is the picker page whose actions the rows call.
    Q_INVOKABLE void openActionSheet(QObject* page) const;

signals:
    void searchTextChanged();
    void shownNamesChanged();
    void currentFamilyChanged();
    void pageShownChanged();

private:
    void start();
    // Asks under `title`, then (after the pause) makes `family` the font and saves it.
    QCoro::Task<bool> chooseFamily(QString title, QString family);
    void update();
    void message(const QString& text) const;

    QString m_searchText;
    QStringList m_all;
    QStringList m_shown;
    bool m_pageShown = true;
};

}  // namespace vestrel
