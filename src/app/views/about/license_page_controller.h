#pragma once
// The rules of the licence page: the licence entries grouped by package (an entry that
// names several packages is listed under each), the search over the package names, the
// selected package and the paragraphs of its licence texts.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace vestrel {

class LicenseRegistry;

class LicensePageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The package names whose lower-case form contains the lower-case search text, sorted
    // without regard to case.
    Q_PROPERTY(QStringList shownPackages READ shownPackages NOTIFY shownPackagesChanged)
    // The selected package, "" for none.
    Q_PROPERTY(QString selectedPackage READ selectedPackage WRITE selectPackage NOTIFY selectedPackageChanged)
    // The selected package's texts as paragraphs: {text, startsEntry} (see paragraphsOf).
    Q_PROPERTY(QVariantList selectedParagraphs READ selectedParagraphs NOTIFY selectedPackageChanged)

public:
    explicit LicensePageController(QObject* parent = nullptr);

    // Groups the entries of `registry` (the program's registry when none is given) by
    // package, in the registry's order, then applies the search.
    void load(const LicenseRegistry& registry);
    Q_INVOKABLE void load();

    QString searchText() const { return m_searchText; }
    // Every change of the search text moves the selection to the first shown package.
    void setSearchText(const QString& text);
    QStringList shownPackages() const { return m_shown; }
    QString selectedPackage() const { return m_selected; }
    void selectPackage(const QString& package);
    QVariantList selectedParagraphs() const { return paragraphsOf(m_selected); }

    // The texts of `package`'s entries, in order, split at blank lines: one {text,
    // startsEntry} per paragraph, startsEntry true on the first paragraph of every entry
    // but the first (where a divider goes). Empty for an unknown package.
    Q_INVOKABLE QVariantList paragraphsOf(const QString& package) const;

signals:
    void searchTextChanged();
    void shownPackagesChanged();
    void selectedPackageChanged();

private:
    struct Package {
        QString name;
        QList<int> entries;
    };
    void update();

    QList<Package> m_packages;
    QList<std::function<QString()>> m_texts;
    QString m_searchText;
    QStringList m_shown;
    QString m_selected;
};

}  // namespace vestrel
