#pragma once
// The connection form of one server kind (WebDAV, Navidrome, Emby or Feiniu): its three
// fields, Save (test the typed connection and keep it) and Delete (forget it). Shown as a
// dialog from the settings page, or on the first-launch screen, where it has no title and
// no Delete and leaves saving the configuration and the first sync to that screen.
//
// A new client is installed only after it answered its ping, so a failed connection keeps
// the old client and the stored values. The typed password never reaches a log line, and
// the fields are emptied when the dialog closes.

#include "core/source_type.h"
#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

namespace vestrel {

struct ServerCredentials;

class ConnectClientController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // "webdav", "navidrome", "emby" or "feiniu"; setting it fills the fields with that
    // kind's current connection.
    Q_PROPERTY(QString source READ sourceName WRITE setSourceName NOTIFY sourceChanged)
    Q_PROPERTY(bool firstLaunch READ firstLaunch WRITE setFirstLaunch NOTIFY firstLaunchChanged)
    Q_PROPERTY(QString title READ title NOTIFY sourceChanged)
    Q_PROPERTY(QString urlLabel READ urlLabel NOTIFY sourceChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)

public:
    // How long the message of a thrown error stays.
    static constexpr int kErrorMessageMs = 5000;
    // The form, shown as a dialog.
    static inline const QUrl kFormUrl{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/ConnectServerForm.qml")};

    // QML makes it with no services; C++ hands them over. The fields are filled once the
    // services are known.
    explicit ConnectClientController(QObject* parent = nullptr);
    explicit ConnectClientController(Services& services, QObject* parent = nullptr);
    ~ConnectClientController() override;

    SourceType source() const { return m_source; }
    void setSource(SourceType source);
    QString sourceName() const { return sourceTypeName(m_source); }
    void setSourceName(const QString& name);
    bool firstLaunch() const { return m_firstLaunch; }
    void setFirstLaunch(bool on);

    // The kind's display name, and the URL field's label ("Url", "Url/FN ID" for Feiniu).
    QString title() const;
    QString urlLabel() const;

    const QString& url() const { return m_url; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    void setUrl(const QString& text);
    void setUsername(const QString& text);
    void setPassword(const QString& text);

    QCoro::Task<> onSave();
    QCoro::Task<> onDelete();

    // For the view; each starts its operation without waiting.
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    // Empties the three fields (the dialog closed).
    Q_INVOKABLE void clearFields();

    // The failure message of a kind's connection.
    static QString connectionFailedMessage(SourceType source);

signals:
    void sourceChanged();
    void firstLaunchChanged();
    void fieldsChanged();
    // The dialog should close.
    void closeRequested();

private:
    void receiveServices() override;
    void loadFields();
    void setField(QString& field, const QString& text);
    void close();

    SourceType m_source = SourceType::webdav;
    bool m_firstLaunch = false;
    QString m_url;
    QString m_username;
    QString m_password;
};

// At start-up: when the active server's password could not be read (no keyring when it
// was saved, or none now), tells the user and opens its connection form to type it again.
QCoro::Task<> askForPasswordNotKept(Services& services);

}  // namespace vestrel
