#pragma once
// The Check Update tile's work: asks the release feed for the newest release, compares its
// tag with the program's version and either offers the release (a signal the page answers
// with its dialog) or says the program is up to date. One check runs at a time; taps while
// one runs are ignored. A result that arrives after the settings page went away is dropped.

#include "core/value_notifier.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

namespace vestrel {

class UpdateChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    // Whether the settings page is still shown; results are shown only while it is.
    Q_PROPERTY(bool pageShown MEMBER m_pageShown NOTIFY pageShownChanged)
    Q_PROPERTY(QString downloadPage READ downloadPage CONSTANT)

public:
    enum class Outcome { newer, upToDate, httpStatus, failed, busy };
    Q_ENUM(Outcome)

    // Build settings; tests point the feed at a local server.
    static QString feedUrl;
    static QString downloadPageUrl;
    // The whole request, from sending to the last byte, must fit in this.
    static inline std::chrono::milliseconds timeLimit{3000};
    // How long a failure described by its error stays on screen.
    static constexpr int kErrorMessageMs = 5000;

    explicit UpdateChecker(QObject* parent = nullptr);

    bool checking() const { return m_checking; }
    QString downloadPage() const { return downloadPageUrl; }

    // Starts a check unless one runs (a tap on the tile).
    Q_INVOKABLE void check();
    // Opens the release page in the desktop's browser.
    Q_INVOKABLE void openDownloadPage() const;

    // The check itself: what it found, after showing its message or raising newerRelease.
    QCoro::Task<Outcome> run();

    // "v4.6.10" -> "4.6.10": the first letter v goes, wherever it stands.
    static QString versionOfTag(QString tag);

signals:
    void checkingChanged();
    void pageShownChanged();
    // A newer release: the page shows it with its notes as plain text.
    void newerRelease(const QString& tagName, const QString& body);

private:
    void report(const QString& text, int durationMs = 2000) const;

    bool m_checking = false;
    bool m_pageShown = true;
};

}  // namespace vestrel
