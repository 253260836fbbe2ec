/*
 * Keeps the server connections in config.json and their passwords in the secure store, and makes
 * the clients from both. load() clears the state, parses the file, joins each section with its
 * stored password, picks the active source and builds the clients. save() goes the other way:
 * passwords first, then a file rebuilt from the fields and the WebDAV client. The per-kind sets
 * and maps that loadPassword() fills tell storePassword() and save() which passwords to leave
 * alone, keep in the file or remove. A save() started while load() is still suspended would write
 * half-filled fields.
 */
#include "settings/config.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "core/ordered_json.h"
#include "settings/client_factories.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

namespace vestrel {

namespace {

// The order counts: load() falls back to the first of these kinds that has a section, and save()
// writes the sections in this order.
constexpr SourceType kStreamKinds[] = {SourceType::navidrome, SourceType::emby, SourceType::feiniu};

// Tells a missing, null or non-text value from an empty text, which QJsonValue::toString() alone
// would not.
std::optional<QString> textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// A section counts only when it is an object with a text "baseUrl"; anything else is
// treated as absent.
std::optional<QJsonObject> sectionOf(const QJsonObject& root, SourceType type) {
    const QJsonValue value = root.value(sourceTypeName(type));
    // An empty "baseUrl" still makes a section; only a missing or non-text one does not.
    if (!value.isObject() || !value.toObject().value(QStringLiteral("baseUrl")).isString())
        return std::nullopt;
    return value.toObject();
}

// An empty text counts as a password here, and so does a value that is not text; only null and a
// missing key do not.
bool hasPassword(const QJsonObject& section) {
    const QJsonValue password = section.value(QStringLiteral("password"));
    return !password.isUndefined() && !password.isNull();
}

QString percentDecoded(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

}  // namespace

bool moveLoginOutOfAddress(QString& baseUrl, QString& username, QString& password) {
    // The host part runs from the scheme to the first "/", "?" or "#"; the login is what
    // stands before its last "@".
    const qsizetype schemeEnd = baseUrl.indexOf(QLatin1String("://"));
    // Covers both a missing "://" (-1) and an address that begins with it (0).
    if (schemeEnd <= 0)
        return false;
    const qsizetype hostStart = schemeEnd + 3;
    qsizetype hostEnd = baseUrl.size();
    for (qsizetype i = hostStart; i < baseUrl.size(); ++i) {
        const QChar c = baseUrl[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            hostEnd = i;
            break;
        }
    }
    // The backward search starts inside the host part, so an "@" in the path or query is not taken
    // for the end of a login. Taking the last one lets the login itself contain an unescaped "@".
    const qsizetype at = baseUrl.lastIndexOf(QLatin1Char('@'), hostEnd - 1);
    if (at < hostStart)
        return false;
    const QString login = baseUrl.mid(hostStart, at - hostStart);
    const qsizetype colon = login.indexOf(QLatin1Char(':'));
    const QString user = percentDecoded(colon < 0 ? login : login.left(colon));
    if (username.isEmpty())
        username = user;
    if (colon >= 0)
        password = percentDecoded(login.mid(colon + 1));
    baseUrl = baseUrl.left(hostStart) + baseUrl.mid(at + 1);
    return true;
}

// Only a reference is kept, so the store must outlive this object.
Config::Config(SecureStore& store) : m_store(store) {}

// The stored passwords are found by this key alone, so a changed sourceTypeName() text would lose
// track of those saved before. The same text names the kind's section in the file.
QString Config::secureKeyOf(SourceType type) { return sourceTypeName(type) + QStringLiteral("_password"); }

// Gives pointers into this object, so that loops can treat the streaming kinds alike. Pass
// streaming kinds only: any other kind falls to the default branch and gets the feiniu fields.
Config::ConnectionFields Config::fieldsOf(SourceType type) {
    switch (type) {
        case SourceType::navidrome:
            return {&navidromeBaseUrl, &navidromeUsername, &navidromePassword};
        case SourceType::emby:
            return {&embyBaseUrl, &embyUsername, &embyPassword};
        default:
            return {&feiniuBaseUrl, &feiniuUsername, &feiniuPassword};
    }
}

ServerCredentials Config::credentialsOf(SourceType kind) {
    const ConnectionFields fields = fieldsOf(kind);
    return {fields.baseUrl->value_or(QString()), fields.username->value_or(QString()),
            fields.password->value_or(QString())};
}

// Works on copies and writes them back only when a login was found, so a false result leaves the
// fields as they were.
bool Config::moveLoginOutOfFields(SourceType kind) {
    const ConnectionFields fields = fieldsOf(kind);
    if (!fields.baseUrl->has_value())
        return false;
    QString baseUrl = **fields.baseUrl;
    QString username = fields.username->value_or(QString());
    QString password = fields.password->value_or(QString());
    if (!moveLoginOutOfAddress(baseUrl, username, password))
        return false;
    *fields.baseUrl = baseUrl;
    // A username that is still empty stays unset, and is then saved as null rather than as an
    // empty text.
    if (!username.isEmpty())
        *fields.username = username;
    *fields.password = password;
    return true;
}

// m_fileUnreadable is not cleared here; load() does that itself.
void Config::resetState() {
    for (SourceType kind : kStreamKinds) {
        const ConnectionFields fields = fieldsOf(kind);
        fields.baseUrl->reset();
        fields.username->reset();
        fields.password->reset();
    }
    m_connectedKinds.clear();
    m_plainTextPasswords.clear();
    m_unreadPasswords.clear();
    m_passwordsNotKept.clear();
    m_passwordsToAsk.clear();
    setSourceType(SourceType::local);
    streamClient().reset();
    webDavClient().reset();
}

QCoro::Task<std::optional<QString>> Config::trySecureRead(const QString& key) {
    const SecureStoreResult result = co_await m_store.read(key);
    // An empty result alone does not show whether the read failed, so the flag does. It describes
    // the latest read only and must be looked at before another one starts.
    m_lastReadFailed = !result.ok();
    if (!result.ok()) {
        logger().output(QStringLiteral("Failed to read \"") + key + QStringLiteral("\" from secure storage: ") +
                        result.error);
        co_return std::nullopt;
    }
    co_return result.value;
}

QCoro::Task<bool> Config::trySecureWrite(const QString& key, const QString& value) {
    const SecureStoreResult result = co_await m_store.write(key, value);
    if (!result.ok()) {
        logger().output(QStringLiteral("Failed to write \"") + key + QStringLiteral("\" to secure storage: ") +
                        result.error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> Config::trySecureRemove(const QString& key) {
    const SecureStoreResult result = co_await m_store.remove(key);
    if (!result.ok()) {
        logger().output(QStringLiteral("Failed to remove \"") + key + QStringLiteral("\" from secure storage: ") +
                        result.error);
        co_return false;
    }
    co_return true;
}

// The stored password wins over one in the file, and an empty text stands in when there is
// neither. The file's value is remembered even when the store answered, so that save() can write
// it back unchanged until the store has taken the password.
QCoro::Task<QString> Config::loadPassword(SourceType kind, const QJsonObject& section) {
    const std::optional<QString> stored = co_await trySecureRead(secureKeyOf(kind));
    const QJsonValue plain = section.value(QStringLiteral("password"));
    if (hasPassword(section))
        m_plainTextPasswords[kind] = plain;
    else if (m_lastReadFailed)
        m_unreadPasswords[kind] = QString();
    // Neither the store nor the file gave one: the keyring could not be reached, or had
    // none to keep when the connection was saved.
    if (!stored && !hasPassword(section))
        m_passwordsToAsk.insert(kind);
    co_return stored.value_or(textOf(plain).value_or(QString()));
}

QCoro::Task<> Config::storePassword(SourceType kind, const QString& password) {
    // The empty text that stands in for a password the store could not read must not
    // overwrite the stored one; a password the user has changed since then is stored.
    if (const auto unread = m_unreadPasswords.find(kind); unread != m_unreadPasswords.end()) {
        // Example: after a failed read the marker is an empty text. Saving with the password still
        // empty returns here; saving "x" drops the marker and writes "x". A login found in the
        // address during load() counts as such a change too.
        if (unread->second == password)
            co_return;
        m_unreadPasswords.erase(unread);
    }
    if (co_await trySecureWrite(secureKeyOf(kind), password)) {
        m_plainTextPasswords.erase(kind);
        m_passwordsNotKept.erase(kind);
        m_passwordsToAsk.erase(kind);
    } else {
        m_passwordsNotKept.insert(kind);
    }
}

// save() takes a removed connection out of m_connectedKinds but leaves its entry in
// m_passwordsToAsk, so this filter is what hides it.
std::set<SourceType> Config::passwordsToAsk() const {
    std::set<SourceType> kinds;
    for (SourceType kind : m_passwordsToAsk) {
        if (m_connectedKinds.contains(kind))
            kinds.insert(kind);
    }
    return kinds;
}

// Looks at every object at the top level, not just at the known kinds.
bool Config::hasPlainTextPassword(const QJsonObject& decoded) {
    for (const QJsonValue& section : decoded) {
        if (section.isObject() && hasPassword(section.toObject()))
            return true;
    }
    return false;
}

QCoro::Task<> Config::load() {
    resetState();
    m_fileUnreadable = false;
    file = appSupportDir() + QStringLiteral("/config.json");
    QFile input(file);
    // A missing file is the normal first start: m_fileUnreadable stays false, so save() may create
    // it.
    if (!input.exists())
        co_return;
    if (!input.open(QIODevice::ReadOnly)) {
        // Makes save() refuse for the rest of the run, or until a later load() clears it.
        m_fileUnreadable = true;
        logger().output(QStringLiteral("Cannot read ") + file + QStringLiteral(": ") + input.errorString() +
                        QStringLiteral("; starting with the local source"));
        co_return;
    }
    const QByteArray bytes = input.readAll();
    input.close();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString why = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                         : QStringLiteral("expected a JSON map");
        logger().output(QStringLiteral("Corrupted config file ") + file + QStringLiteral(", kept as ") + file +
                        QStringLiteral(".corrupt; starting with the local source: ") + why);
        // Unlike an unreadable file, a corrupt one does not block save(), so the copy is kept
        // before a later save replaces the file.
        keepCorruptCopy(file);
        co_return;
    }
    const QJsonObject root = doc.object();
    // An address saved with its login by an earlier version is stored again without it.
    bool loginInAddress = false;

    // WebDAV: its connection lives in its client, which exists whatever the active source.
    if (const auto section = sectionOf(root, SourceType::webdav)) {
        // (co_await kept out of the braced initialiser: GCC 12 miscompiles that.)
        const QString password = co_await loadPassword(SourceType::webdav, *section);
        ServerCredentials credentials{section->value(QStringLiteral("baseUrl")).toString(),
                                      textOf(section->value(QStringLiteral("username"))).value_or(QString()), password};
        loginInAddress |= moveLoginOutOfAddress(credentials.baseUrl, credentials.username, credentials.password);
        if (clientFactories().createWebDavClient)
            webDavClient() = clientFactories().createWebDavClient(credentials);
        else
            logger().output(QStringLiteral("[Config] No WebDAV client available"));
        m_connectedKinds.insert(SourceType::webdav);
    }

    std::set<SourceType> presentKinds;
    for (SourceType kind : kStreamKinds) {
        const auto section = sectionOf(root, kind);
        if (!section)
            continue;
        presentKinds.insert(kind);
        *fieldsOf(kind).baseUrl = section->value(QStringLiteral("baseUrl")).toString();
        *fieldsOf(kind).username = textOf(section->value(QStringLiteral("username")));
        const QString password = co_await loadPassword(kind, *section);
        *fieldsOf(kind).password = password;
        // The |= runs the call even when the flag is already true; a short-circuiting || would
        // leave the login in this kind's address.
        loginInAddress |= moveLoginOutOfFields(kind);
        m_connectedKinds.insert(kind);
    }

    std::optional<SourceType> active;
    if (const QJsonValue stored = root.value(QStringLiteral("sourceType")); stored.isString())
        active = sourceTypeFromName(stored.toString());
    // Without a usable "sourceType", a WebDAV client comes first, then the streaming kinds in
    // their fixed order: sections for emby and feiniu give emby. The search cannot run off the
    // end, because presentKinds is filled from the same array.
    if (!active) {
        if (webDavClient())
            active = SourceType::webdav;
        else if (!presentKinds.empty())
            active = *std::find_if(std::begin(kStreamKinds), std::end(kStreamKinds),
                                   [&](SourceType kind) { return presentKinds.contains(kind); });
        else
            active = SourceType::local;
    }
    setSourceType(*active);

    // An active streaming kind without a section stays the active source, but with no client.
    if (isStreamSourceType(*active) && presentKinds.contains(*active)) {
        if (clientFactories().createStreamClient)
            streamClient() = clientFactories().createStreamClient(*active, credentialsOf(*active));
        else
            logger().output(QStringLiteral("[Config] No client available for ") + sourceTypeName(*active));
    }

    // Must stay last: save() reads the WebDAV connection back from its client and treats a
    // connected kind it cannot find as removed, deleting its stored password.
    if (hasPlainTextPassword(root) || loginInAddress)
        co_await save();
}

QCoro::Task<> Config::save() {
    if (m_fileUnreadable) {
        // An I/O error is no reason to replace the file (or the stored passwords that go
        // with it) by what this run started with.
        logger().output(QStringLiteral("Not saving ") + file +
                        QStringLiteral(": it could not be read at start-up, the changes hold for this run only"));
        co_return;
    }
    std::set<SourceType> connected;
    std::optional<ServerCredentials> webDav;
    if (webDavClient()) {
        connected.insert(SourceType::webdav);  // even unreadable, it is not a removed connection
        if (clientFactories().webDavCredentials)
            webDav = clientFactories().webDavCredentials(*webDavClient());
        else
            logger().output(QStringLiteral("[Config] Cannot read the WebDAV connection back"));
        // A login typed into the address leaves it; the client is made anew with it apart.
        if (webDav && moveLoginOutOfAddress(webDav->baseUrl, webDav->username, webDav->password) &&
            clientFactories().createWebDavClient)
            webDavClient() = clientFactories().createWebDavClient(*webDav);
    }
    for (SourceType kind : kStreamKinds) {
        // The move stands first in the condition so that it runs for every kind. Only the active
        // kind's client is made anew, since it still holds the old address.
        if (moveLoginOutOfFields(kind) && kind == sourceType() && streamClient() &&
            clientFactories().createStreamClient)
            streamClient() = clientFactories().createStreamClient(kind, credentialsOf(kind));
    }

    // Passwords first, one after the other. One the store refuses stays in memory; an old
    // plain-text one also stays in the file until the store accepts it.
    if (webDav)
        co_await storePassword(SourceType::webdav, webDav->password);
    for (SourceType kind : kStreamKinds) {
        if (!fieldsOf(kind).baseUrl->has_value())
            continue;
        connected.insert(kind);
        // An unset password is skipped, which leaves whatever the store holds for this kind.
        if (const auto& password = *fieldsOf(kind).password)
            co_await storePassword(kind, *password);
    }

    // A connection that is gone takes its stored password with it.
    for (SourceType kind : std::set<SourceType>(m_connectedKinds)) {
        if (connected.contains(kind))
            continue;
        m_plainTextPasswords.erase(kind);
        m_unreadPasswords.erase(kind);
        m_passwordsNotKept.erase(kind);
        // A kind whose password could not be removed stays in the set, so the next save tries
        // again.
        if (co_await trySecureRemove(secureKeyOf(kind)))
            m_connectedKinds.erase(kind);
    }
    // Adds to the set instead of replacing it, which would forget the kinds whose removal has just
    // failed.
    m_connectedKinds.insert(connected.begin(), connected.end());

    auto section = [this](SourceType kind, const QString& baseUrl, const QJsonValue& username) {
        QList<OrderedJsonMember> members{{QStringLiteral("baseUrl"), encodeJsonValue(baseUrl)},
                                         {QStringLiteral("username"), encodeJsonValue(username)}};
        // storePassword() drops the entry once the store has accepted the password, so this has to
        // run after the passwords are stored; otherwise the plain text would be written again.
        if (const auto kept = m_plainTextPasswords.find(kind); kept != m_plainTextPasswords.end())
            members.append({QStringLiteral("password"), encodeJsonValue(kept->second)});
        return encodeOrderedObject(members);
    };
    // The file is built from nothing but these members, so a new setting has to be added here or
    // the next save drops it.
    QList<OrderedJsonMember> members{{QStringLiteral("sourceType"), encodeJsonValue(sourceTypeName(sourceType()))}};
    if (webDav)
        members.append(
            {sourceTypeName(SourceType::webdav), section(SourceType::webdav, webDav->baseUrl, webDav->username)});
    for (SourceType kind : kStreamKinds) {
        if (const auto& baseUrl = *fieldsOf(kind).baseUrl) {
            // An unset username is written as null, which load() reads back as unset.
            const auto& username = *fieldsOf(kind).username;
            members.append(
                {sourceTypeName(kind), section(kind, *baseUrl, username ? QJsonValue(*username) : QJsonValue())});
        }
    }

    // The path is still empty when save() runs without an earlier load().
    if (file.isEmpty())
        file = appSupportDir() + QStringLiteral("/config.json");
    QString error;
    if (!writeFileAtomically(file, encodeOrderedObject(members), &error))
        logger().output(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + error);
}

Config& config() {
    // Made on first use and never deleted, so the reference holds until the process ends.
    static auto* instance = new Config(keychainSecureStore());
    return *instance;
}

}  // namespace vestrel
