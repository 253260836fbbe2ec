#pragma once
// Which music source is active and how to reach each server. "config.json" holds the active
// source kind and, per server kind, its URL and user name; the passwords live in the secure
// store under "webdav_password", "navidrome_password", "emby_password", "feiniu_password".

#include "core/source_type.h"
#include "settings/client_factories.h"
#include "settings/secure_store.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace vestrel {

class Config {
public:
    explicit Config(SecureStore& store);

    // "config.json" in the application-support directory, set by load.
    QString file;

    std::optional<QString> navidromeBaseUrl, navidromeUsername, navidromePassword;
    std::optional<QString> embyBaseUrl, embyUsername, embyPassword;
    std::optional<QString> feiniuBaseUrl, feiniuUsername, feiniuPassword;

    // Restores the active source, the source flags, `streamClient` and `webDavClient`. A
    // missing file leaves the local source without clients; one that cannot be parsed is
    // kept as "config.json.corrupt" and start-up goes on with the local source; one that
    // cannot be read (an I/O error) is left as it is, and so is it by `save` until a load
    // reads it.
    QCoro::Task<> load();
    // Stores the passwords and replaces "config.json". A connection that is gone since the
    // last load or save also loses its secure-store entry. When the last load could not
    // read the file, nothing is stored or written (one log line); the values in memory
    // still hold for this run.
    QCoro::Task<> save();

    QCoro::Task<std::optional<QString>> trySecureRead(const QString& key);
    QCoro::Task<bool> trySecureWrite(const QString& key, const QString& value);
    static bool hasPlainTextPassword(const QJsonObject& decoded);

    static QString secureKeyOf(SourceType type);

    // Kinds whose password the secure store refused at the last save (no keyring, say):
    // it holds for this run only and is never written in plain text.
    bool passwordNotKept(SourceType kind) const { return m_passwordsNotKept.contains(kind); }
    // Kinds with a connection whose password neither the store nor the file gave at the
    // last load: the user is asked for it again.
    std::set<SourceType> passwordsToAsk() const;

    struct ConnectionFields {
        std::optional<QString>* baseUrl;
        std::optional<QString>* username;
        std::optional<QString>* password;
    };
    // The fields of a streaming kind (navidrome, emby or feiniu).
    ConnectionFields fieldsOf(SourceType type);

private:
    // moveLoginOutOfAddress on a streaming kind's fields; true when its address held a login.
    bool moveLoginOutOfFields(SourceType kind);
    ServerCredentials credentialsOf(SourceType kind);
    void resetState();
    QCoro::Task<bool> trySecureRemove(const QString& key);
    QCoro::Task<QString> loadPassword(SourceType kind, const QJsonObject& section);
    QCoro::Task<> storePassword(SourceType kind, const QString& password);

    SecureStore& m_store;
    // Kinds that had a connection at the last load or save, to notice removed ones.
    std::set<SourceType> m_connectedKinds;
    // Plain-text passwords read from the file that the secure store has not accepted yet;
    // they stay in the file until it does.
    std::map<SourceType, QJsonValue> m_plainTextPasswords;
    // Kinds whose stored password could not be read at load, with the text used instead.
    std::map<SourceType, QString> m_unreadPasswords;
    std::set<SourceType> m_passwordsNotKept;
    // Kinds for which neither the store nor the file held a password at the last load.
    std::set<SourceType> m_passwordsToAsk;
    bool m_lastReadFailed = false;
    // The last load found the file but could not read it.
    bool m_fileUnreadable = false;
};

// The process-wide configuration over the keyring, created on first use.
Config& config();

// A server address typed with its login ("http://user:pass@host/share") loses it: the
// user goes into `username` when that is empty, the password (when there is one) into
// `password`, both percent-decoded. True when the address held a login; so no password
// is ever stored in a file with its address.
bool moveLoginOutOfAddress(QString& baseUrl, QString& username, QString& password);

}  // namespace vestrel
