/*
 * Runs dialogs as a list model of requests that QML draws, and lets C++ or QML await each answer.
 * open() appends a request and suspends; close() or dismiss() records the outcome and resumes it.
 * The row stays until closed() leads to release(), so the panel can still animate out after the
 * caller has its answer. The outcome is shared separately from the request, because the request
 * may be deleted first. Without an attached layer, open() ends at once with no value.
 */
#include "shell/dialogs.h"

#include "core/services.h"

#include "core/logger.h"
#include "settings/view_state.h"
#include "shell/qml_singleton.h"

#include <QCoro/QCoroQml>
#include <QCoro/QCoroSignal>
#include <QQmlComponent>

namespace vestrel {

DialogRequest::DialogRequest(QQmlComponent* component, QUrl source, QVariantMap properties)
    : m_component(component), m_source(std::move(source)), m_properties(std::move(properties)) {}

DialogRequest::~DialogRequest() {
    // A dialog that goes away unanswered (its window closed) still ends its task.
    finish(std::nullopt);
}

void DialogRequest::close(const QVariant& value) { finish(value); }

void DialogRequest::dismiss() { finish(std::nullopt); }

// Signals the end of the panel's closing, separate from the answer: it removes the row but does
// not set an outcome.
void DialogRequest::closed() { emit released(); }

void DialogRequest::finish(std::optional<QVariant> value) {
    // The first answer counts. Later calls, including the one from the destructor, change nothing
    // and emit nothing.
    if (m_outcome->done)
        return;
    // The outcome is complete before any signal goes out, since finished resumes the coroutine in
    // open(), which reads it.
    m_outcome->done = true;
    m_outcome->value = std::move(value);
    emit closingChanged();
    emit finished();
}

Dialogs& Dialogs::instance() {
    static auto* dialogs = [] {
        QCoro::Qml::registerTypes();
        return new Dialogs();
    }();
    return *dialogs;
}

Dialogs::Dialogs() {
    connect(this, &QAbstractItemModel::rowsInserted, this, &Dialogs::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &Dialogs::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &Dialogs::countChanged);
}

Dialogs* Dialogs::create(QQmlEngine* engine, QJSEngine*) {
    // An engine with its own Services gets the dialogs held there; otherwise QML shares the
    // instance that the free functions below use.
    Services* services = Services::of(engine);
    return shareWithQml(services ? services->dialogs() : instance());
}

void Dialogs::attachLayer(QObject* layer) { m_layer = layer; }

void Dialogs::detachLayer(QObject* layer) {
    // A layer that was already replaced may detach late; it must not close the dialogs of its
    // successor.
    if (m_layer != layer)
        return;
    m_layer = nullptr;
    // Nothing is left to draw the open dialogs: each ends without a value.
    while (!m_requests.isEmpty()) {
        // Newest first. release() takes the row out, which is what ends the loop.
        DialogRequest* request = m_requests.constLast();
        request->dismiss();
        release(request);
    }
}

int Dialogs::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_requests.size()); }

QVariant Dialogs::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_requests.size() || role != Qt::UserRole)
        return {};
    return QVariant::fromValue(m_requests.at(index.row()));
}

QHash<int, QByteArray> Dialogs::roleNames() const { return {{Qt::UserRole, "request"}}; }

void Dialogs::release(DialogRequest* request) {
    const qsizetype row = m_requests.indexOf(request);
    // Makes a second release harmless: a queued one may come after detachLayer() removed the row,
    // and the pointer is then compared but not dereferenced.
    if (row < 0)
        return;
    beginRemoveRows({}, int(row), int(row));
    m_requests.removeAt(row);
    endRemoveRows();
    // Deleted later because the request may still be emitting a signal further up the call stack.
    request->deleteLater();
}

QCoro::Task<std::optional<QVariant>> Dialogs::open(QQmlComponent* component, QUrl source, QVariantMap properties) {
    if (!hasLayer() || (!component && source.isEmpty())) {
        logger().output(QStringLiteral("[Dialogs] No window or no content to show a dialog with"));
        co_return std::nullopt;
    }
    auto* request = new DialogRequest(component, std::move(source), std::move(properties));
    // Held across the wait, so the final read does not touch the request, which may be gone by
    // then.
    const std::shared_ptr<const DialogRequest::Outcome> outcome = request->outcome();
    // Queued: the panel asks for its removal from its own handler.
    connect(
        request, &DialogRequest::released, this, [this, request] { release(request); }, Qt::QueuedConnection);
    const int row = int(m_requests.size());
    beginInsertRows({}, row, row);
    m_requests.append(request);
    endInsertRows();
    // Inserting the row can let QML build the dialog and answer it right away. finished has then
    // already fired, and waiting for it would never end.
    if (!outcome->done)
        co_await qCoro(request, &DialogRequest::finished);
    co_return outcome->value;
}

namespace {

// QML sees a dismissed dialog as undefined, the same as one closed with an invalid value.
QCoro::Task<QVariant> valueOrUndefined(QCoro::Task<std::optional<QVariant>> dialog) {
    const std::optional<QVariant> value = co_await dialog;
    co_return value.value_or(QVariant());
}

}  // namespace

QCoro::QmlTask Dialogs::showAnimationDialog(const QVariant& content, const QVariantMap& properties) {
    // Content is either a component or something convertible to a URL. Anything else gives an
    // empty URL, which open() logs and refuses.
    auto* component = qobject_cast<QQmlComponent*>(content.value<QObject*>());
    const QUrl source = component ? QUrl() : content.toUrl();
    return valueOrUndefined(open(component, source, properties));
}

// The namespace qualifier is needed: the unqualified name would find this member and call itself.
QCoro::QmlTask Dialogs::showConfirmDialog(const QString& title) { return vestrel::showConfirmDialog(title); }

QCoro::QmlTask Dialogs::getInputTextDialog(const QString& title) { return vestrel::getInputTextDialog(title); }

QCoro::Task<std::optional<QVariant>> showAnimationDialog(QUrl content, QVariantMap properties) {
    std::optional<QVariant> value = co_await Dialogs::instance().open(nullptr, content, properties);
    co_return value;
}

QCoro::Task<std::optional<QVariant>> showAnimationDialog(QQmlComponent* content, QVariantMap properties) {
    const QUrl noSource;
    std::optional<QVariant> value = co_await Dialogs::instance().open(content, noSource, properties);
    co_return value;
}

QCoro::Task<bool> showConfirmDialog(QString title) {
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    // In the big-picture form the gamepad and keyboard focus start on Cancel.
    properties.insert(QStringLiteral("cancelFocused"), viewModeNotifier().value() == ViewMode::bigPicture);
    const QUrl content = kConfirmDialogContent;
    const std::optional<QVariant> value = co_await Dialogs::instance().open(nullptr, content, properties);
    // Dismissal, a missing layer and a false answer all count as no.
    co_return value && value->toBool();
}

QCoro::Task<QString> getInputTextDialog(QString title) {
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    const QUrl content = kInputTextDialogContent;
    const std::optional<QVariant> value = co_await Dialogs::instance().open(nullptr, content, properties);
    // Callers cannot tell a dismissed dialog from an empty entry: both give an empty string.
    co_return value ? value->toString() : QString();
}

}  // namespace vestrel
