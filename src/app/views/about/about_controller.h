#pragma once
// What the About page shows and opens: the program's version, its copyright line and the
// addresses of its privacy policy and source repository (opened in the system's browser
// without waiting for it).

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QString>

namespace vestrel {

class AboutController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString copyright READ copyright CONSTANT)

public:
    static inline const QString kPrivacyPolicyUrl =
        QStringLiteral("https://github.com/vestrel-player/vestrel/blob/main/PRIVACY.md");
    static inline const QString kRepositoryUrl = QStringLiteral("https://github.com/vestrel-player/vestrel");

    explicit AboutController(QObject* parent = nullptr) : QObject(parent) {}

    QString version() const;
    QString copyright() const;
    Q_INVOKABLE void openPrivacy() const;
    Q_INVOKABLE void openGitHub() const;
};

}  // namespace vestrel
