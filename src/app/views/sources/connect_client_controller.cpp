/*
 * Runs one server connection from typed text to a working client and back to nothing. The form's
 * fields are filled from the live WebDAV client or from the stored configuration, and saving
 * copies them before the first suspension, pings a fresh client and keeps the values only when it
 * answered. Deleting takes the client or the stored values away and then synchronises or removes
 * data, depending on whether that kind is the active source. Both operations are coroutines that
 * may outlive the controller, so they work on local copies and reach the object only through a
 * guarded pointer.
 */
#include "views/sources/connect_client_controller.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "shell/dialogs.h"
#include "shell/l10n.h"
#include "sources/stream_client.h"
#include "sources/web_dav_client.h"
#include "views/view_dialogs.h"

#include <QDir>
#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <stdexcept>

namespace vestrel {

namespace {

// `text` with every occurrence of `secret` masked.
QString redacted(QString text, const QString& secret) {
    // Replacing an empty string would insert the mask between all characters, so an empty secret
    // leaves the text as it is. With the secret "abc", "login abc failed" becomes "login ***
    // failed".
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text;
}

// A WebDAV client of the typed values that answered its ping becomes `webDavClient`.
QCoro::Task<bool> connectWebDav(Services& services, ServerCredentials typed) {
    // The typed values are a by-value parameter, so they live in the coroutine's own frame while
    // the ping is pending. An exception thrown here or by the ping passes through to onSave, which
    // reports it.
    auto candidate = std::make_shared<WebDavClient>(typed.baseUrl, typed.username, typed.password);
    const bool reachable = co_await candidate->ping();
    if (reachable)
        services.webDavClient() = candidate;
    co_return reachable;
}

// A streaming client of the typed values that answered its ping becomes `streamClient` when
// its kind is the active source; the typed values become the kind's stored connection.
QCoro::Task<bool> connectStream(Services& services, SourceType kind, ServerCredentials typed) {
    const std::shared_ptr<StreamClient> candidate =
        makeStreamClient(kind, typed.baseUrl, typed.username, typed.password);
    // A kind without a client ends in onSave's error branch, with the kind's name in the text,
    // rather than as a plain failed ping.
    if (!candidate)
        throw std::runtime_error("no client for " + sourceTypeName(kind).toStdString());
    const bool reachable = co_await candidate->ping();
    if (!reachable)
        co_return false;
    // For a kind that is not the active source only the stored values change; the client in use
    // belongs to another kind and must stay.
    if (kind == sourceType())
        services.streamClient() = candidate;
    // The members point at the configuration's own optional values, so assigning through them
    // changes the configuration in memory; onSave saves it afterwards. They are fetched after the
    // ping, so no such pointer is held across the suspension.
    const Config::ConnectionFields fields = services.config().fieldsOf(kind);
    *fields.baseUrl = typed.baseUrl;
    *fields.username = typed.username;
    *fields.password = typed.password;
    co_return true;
}

}  // namespace

ConnectClientController::ConnectClientController(QObject* parent) : QObject(parent) {
    // The title is the source's name in the active language.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ConnectClientController::sourceChanged);
}

ConnectClientController::ConnectClientController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    connect(&L10n::instance(), &L10n::languageChanged, this, &ConnectClientController::sourceChanged);
    // The services are already known here, so the fields are filled at once. The kind is still the
    // default, WebDAV, and a later setSource with another kind fills them again.
    receiveServices();
}

void ConnectClientController::receiveServices() { loadFields(); }

ConnectClientController::~ConnectClientController() { clearFields(); }

void ConnectClientController::setSource(SourceType source) {
    // Local has no connection, and refusing it keeps m_source on a server kind, which onDelete
    // needs when it picks a data directory to remove. Setting the present kind again does not
    // reload, so typed text survives.
    if (source == SourceType::local || source == m_source)
        return;
    m_source = source;
    // Before the services are known (QML sets the kind as it builds the form), the
    // fields are filled when they arrive.
    if (hasServices())
        loadFields();
    emit sourceChanged();
}

void ConnectClientController::setSourceName(const QString& name) {
    // A name that matches no kind is ignored and the present source stays.
    if (const std::optional<SourceType> source = sourceTypeFromName(name))
        setSource(*source);
}

void ConnectClientController::setFirstLaunch(bool on) {
    if (m_firstLaunch == on)
        return;
    m_firstLaunch = on;
    emit firstLaunchChanged();
}

QString ConnectClientController::title() const { return getSourceTypeDisplayName(getAppLocalizations(), m_source); }

QString ConnectClientController::urlLabel() const {
    return m_source == SourceType::feiniu ? QStringLiteral("Url/FN ID") : QStringLiteral("Url");
}

void ConnectClientController::setField(QString& field, const QString& text) {
    // The signal is sent only for a real change, so a text field bound in both directions does not
    // keep triggering itself.
    if (field != text) {
        field = text;
        emit fieldsChanged();
    }
}

void ConnectClientController::setUrl(const QString& text) { setField(m_url, text); }
void ConnectClientController::setUsername(const QString& text) { setField(m_username, text); }
void ConnectClientController::setPassword(const QString& text) { setField(m_password, text); }

void ConnectClientController::loadFields() {
    // WebDAV values come from the client in use, so without a client the fields are empty. The
    // other kinds read the configuration, where a value that was never stored gives an empty
    // string. Either way, text typed before is overwritten.
    if (m_source == SourceType::webdav) {
        const std::shared_ptr<WebDavClient> client = services().webDavClient();
        m_url = client ? client->baseUrl : QString();
        m_username = client ? client->username : QString();
        m_password = client ? client->password : QString();
    } else {
        const Config::ConnectionFields fields = services().config().fieldsOf(m_source);
        m_url = fields.baseUrl->value_or(QString());
        m_username = fields.username->value_or(QString());
        m_password = fields.password->value_or(QString());
    }
    emit fieldsChanged();
}

void ConnectClientController::clearFields() {
    m_url.clear();
    m_username.clear();
    m_password.clear();
    emit fieldsChanged();
}

void ConnectClientController::close() {
    // The request goes out before the fields are emptied, and emptying them does not disturb a
    // running save, which holds its own copy of the typed values.
    emit closeRequested();
    clearFields();
}

QString ConnectClientController::connectionFailedMessage(SourceType source) {
    switch (source) {
        case SourceType::navidrome:
            return QStringLiteral("Can not connect to Navidrome");
        case SourceType::emby:
            return QStringLiteral("Can not connect to Emby");
        case SourceType::feiniu:
            return getAppLocalizations().unableToConnectToFeiniuMusic();
        default:
            return QStringLiteral("Can not connect to WebDAV");
    }
}

QCoro::Task<> ConnectClientController::onSave() {
    // The user can close the form while the ping is pending, which may destroy this object. All
    // that is needed after a suspension is therefore copied here, and `self` is tested before the
    // object is touched again.
    QPointer<ConnectClientController> self(this);
    Services& services = this->services();
    const SourceType kind = m_source;
    const bool firstLaunch = m_firstLaunch;
    // As typed, not trimmed.
    const ServerCredentials typed{m_url, m_username, m_password};
    bool connected = false;
    QString error;
    try {
        if (kind == SourceType::webdav)
            connected = co_await connectWebDav(services, typed);
        else
            connected = co_await connectStream(services, kind, typed);
    } catch (const std::exception& e) {
        // The masking happens before the text is used at all, because it goes both to the log and,
        // for kinds other than Feiniu, to the screen.
        error = redacted(QString::fromLocal8Bit(e.what()), typed.password);
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // An exception with an empty text does not enter this branch; `connected` is still false then,
    // so the general failure message below is shown instead.
    if (!error.isEmpty()) {
        logger().output(QStringLiteral("[ConnectClient] Saving the ") + sourceTypeName(kind) +
                        QStringLiteral(" connection failed: ") + error);
        if (self)
            showCenterMessage(kind == SourceType::feiniu ? connectionFailedMessage(kind) : error, kErrorMessageMs);
        co_return;
    }
    if (!connected) {
        showCenterMessage(connectionFailedMessage(kind));
        co_return;
    }
    // The form closes before the configuration is saved. On the first-launch screen it stays open
    // and keeps its fields.
    if (!firstLaunch && self)
        self->close();
    co_await services.config().save();
    // Without a keyring the password holds for this run only: the user hears so now, and
    // is asked for it at the next start.
    if (services.config().passwordNotKept(kind))
        showCenterMessage(getAppLocalizations().passwordNotKept(), kErrorMessageMs);
    else
        showCenterMessage(getAppLocalizations().savedSuccessfully());
    // A new client matters to the library only when its kind is the active source, so saving the
    // connection of another kind starts no synchronisation.
    if (!firstLaunch && kind != SourceType::webdav && kind == sourceType())
        co_await LibraryLoader::sync();
}

QCoro::Task<> ConnectClientController::onDelete() {
    QPointer<ConnectClientController> self(this);
    Services& services = this->services();
    const SourceType kind = m_source;
    const QString title = getAppLocalizations().deleteText();
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed)
        co_return;
    // Decided once, before the suspensions below, so that the client and the data are treated by
    // the same answer even if the active source changes meanwhile.
    const bool active = kind == sourceType();
    if (kind == SourceType::webdav) {
        // The library's folder list is emptied while the WebDAV client is still installed, and the
        // client goes afterwards. The local shared pointer keeps the library alive during the
        // wait.
        if (const std::shared_ptr<Library> current = active ? services.currentLibrary() : nullptr) {
            const QStringList none;
            co_await current->updateFolders(none);
        }
        services.webDavClient().reset();
    } else {
        const Config::ConnectionFields fields = services.config().fieldsOf(kind);
        fields.baseUrl->reset();
        fields.username->reset();
        fields.password->reset();
        if (active)
            services.streamClient().reset();
    }
    if (self)
        self->close();
    co_await services.config().save();
    // For the active source, playback is cleared before the library is synchronised. For an
    // inactive one there is nothing to play or show, so its data directory is simply removed if it
    // exists.
    if (active) {
        co_await services.engine().clear();
        co_await LibraryLoader::sync();
    } else if (QDir data(getDirPathFrom(kind)); data.exists()) {
        data.removeRecursively();
    }
}

QCoro::Task<> askForPasswordNotKept(Services& services) {
    const std::set<SourceType> missing = services.config().passwordsToAsk();
    const SourceType kind = sourceType();
    // Only the active source is asked about; a password missing for another kind causes no dialog
    // here.
    if (!missing.contains(kind))
        co_return;
    logger().output(QStringLiteral("[ConnectClient] The ") + sourceTypeName(kind) +
                    QStringLiteral(" password could not be read; asking for it"));
    showCenterMessage(getAppLocalizations().enterPasswordAgain(), ConnectClientController::kErrorMessageMs);
    QVariantMap properties;
    // The kind travels as its name, the same text form that setSourceName accepts.
    properties.insert(QStringLiteral("source"), sourceTypeName(kind));
    const QUrl form = ConnectClientController::kFormUrl;
    co_await services.dialogs().open(nullptr, form, properties);
}

// A QCoro task starts running when it is called and goes on after its handle is dropped, so the
// view returns at the first suspension.
void ConnectClientController::save() { onSave(); }
void ConnectClientController::remove() { onDelete(); }

}  // namespace vestrel
