#pragma once
// The big-picture form's shell: its tabs, the page shown, the options button of each page,
// the focus regions' answers for QML, the window buttons and leaving the form.

#include "core/app_globals.h"
#include "views/bigpicture/big_picture_rules.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <chrono>

namespace vestrel {

class BigPictureController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY tabTitlesChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(bool hasOptions READ hasOptions NOTIFY pageIndexChanged)
    // The playing song's cover (a CoverPictureHandle), for the vivid background.
    Q_PROPERTY(QVariant currentPicture READ currentPicture NOTIFY currentPictureChanged)

public:
    // The wait between the confirmation and leaving the form. Tests shorten it.
    static inline std::chrono::milliseconds exitDelay{250};
    // The region values QML passes: BigRegion as int.
    enum Region { Top = int(BigRegion::top), Content = int(BigRegion::content), Bottom = int(BigRegion::bottom) };
    Q_ENUM(Region)

    // QML makes it with no services; C++ hands them over.
    explicit BigPictureController(QObject* parent = nullptr);
    explicit BigPictureController(Services& services, QObject* parent = nullptr);

    QStringList tabTitles() const;
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int index);
    bool hasOptions() const { return bigPageHasOptions(m_pageIndex, sourceType()); }
    QVariant currentPicture() const;

    // {focus: region to focus or -1, stop: bool} for an intent (Gamepad.Intent) or a key.
    Q_INVOKABLE QVariantMap intentStep(int region, int intent) const;
    Q_INVOKABLE QVariantMap keyStep(int region, int key) const;

    // The options menu of the page shown.
    Q_INVOKABLE void openOptions(QObject* context);
    Q_INVOKABLE void toggleFullScreen();
    // Asks "Switch Mode"; once confirmed, after `exitDelay`, the desktop form on "songs".
    Q_INVOKABLE void exitForm();
    static QCoro::Task<bool> leave(Services& services);

signals:
    void tabTitlesChanged();
    void pageIndexChanged();
    void currentPictureChanged();

private:
    void receiveServices() override;
    int m_pageIndex = 0;
};

}  // namespace vestrel
