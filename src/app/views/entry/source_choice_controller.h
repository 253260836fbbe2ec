#pragma once
// The first-launch screen's rules: which source is chosen (a card per source), what
// choosing one does to the active source, its client and the library, and what "Get
// Start" does. The view lays out the cards and builds the forms of the chosen source once
// `ready` is true, afresh whenever `generation` changes.

#include "core/source_type.h"
#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vestrel {

class SourceChoiceController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList sources READ sources CONSTANT)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(int generation READ generation NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool firstLaunch READ firstLaunch NOTIFY firstLaunchChanged)

public:
    // Starts reading the current library's folder list once the services are known (QML
    // makes it with none, C++ hands them over); `ready` once it is read.
    explicit SourceChoiceController(QObject* parent = nullptr);
    explicit SourceChoiceController(Services& services, QObject* parent = nullptr);

    // The card order: "local", "webdav", "navidrome", "emby", "feiniu".
    static QStringList sources();
    QString source() const;
    int generation() const { return m_generation; }
    bool ready() const { return m_ready; }
    bool firstLaunch() const;

    // The source's display name in the current language.
    Q_INVOKABLE QString displayName(const QString& source) const;
    // A card was tapped / "Get Start" was pressed; each starts its operation without waiting.
    Q_INVOKABLE void chooseSource(const QString& source);
    Q_INVOKABLE void getStart();

    // Makes `source` active with the client of its saved connection (none without one) and
    // a new, empty library of it, whose folder list is read before `ready` returns. A
    // later choice overtakes this one.
    QCoro::Task<> chooseSourceAsync(SourceType source);
    // Asks first when a streaming source has no client; false when the user did not
    // confirm. Otherwise leaves the first launch ("version.json" is written now), saves the
    // configuration without waiting and runs the first synchronisation.
    QCoro::Task<bool> getStartAsync();

signals:
    void sourceChanged();
    void readyChanged();
    void firstLaunchChanged();

private:
    void receiveServices() override;
    QCoro::Task<> readFolders(int generation);
    void setReady(bool ready);

    int m_generation = 0;
    bool m_ready = false;
};

}  // namespace vestrel
