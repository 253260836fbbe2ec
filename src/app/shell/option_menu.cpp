/*
 * Opens an option menu as a dialog or a bottom sheet, waits for the row position it closes with
 * and runs that entry. showOptionMenu drives the sequence: toProperties prepares the data for QML,
 * the dialog or OptionSheets::open yields the value, and runChoice checks it and acts.
 * OptionSheets tracks the request on show until release lets go of it, and open reads the result
 * from a shared outcome that can outlive the request.
 */
#include "shell/option_menu.h"

#include "core/logger.h"
#include "shell/qml_singleton.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QQuickItem>

namespace vestrel {

ScreenElement::ScreenElement(QObject* element) : m_given(true), m_element(element) {}

bool ScreenElement::mounted() const {
    // The pointer is null both when no element was given and when the given one has been deleted;
    // the flag tells these apart.
    if (!m_given)
        return true;
    if (m_element.isNull())
        return false;
    const auto* item = qobject_cast<const QQuickItem*>(m_element.data());
    return !item || item->window() != nullptr;
}

QStringList OptionMenu::keys() const {
    QStringList result;
    for (const OptionEntry& entry : entries)
        result.append(entry.key);
    return result;
}

QVariantMap OptionMenu::toProperties() const {
    QVariantList rows;
    for (const OptionEntry& entry : entries) {
        rows.append(QVariantMap{{QStringLiteral("key"), entry.key},
                                {QStringLiteral("text"), entry.text},
                                {QStringLiteral("icon"), entry.icon}});
    }
    // Indexed by the value of Style, so the order must match the enum: Style::queue is 2 and gives
    // "queue".
    static const char* const kStyleNames[] = {"song", "list", "queue"};
    QVariantMap properties{{QStringLiteral("entries"), rows},
                           {QStringLiteral("style"), QString::fromLatin1(kStyleNames[int(style)])}};
    if (headerSong) {
        properties.insert(QStringLiteral("title"), getTitle(headerSong));
        properties.insert(QStringLiteral("subtitle"),
                          getArtist(headerSong) + QStringLiteral(" - ") + getAlbum(headerSong));
        properties.insert(QStringLiteral("picture"), QVariant::fromValue(CoverPictureHandle(headerSong->picture())));
    }
    return properties;
}

QCoro::Task<> OptionMenu::runChoice(std::optional<QVariant> choice) const {
    if (!choice)
        co_return;
    bool isNumber = false;
    // A failed conversion returns 0, which would be the first row, so the flag has to be tested as
    // well.
    const int index = choice->toInt(&isNumber);
    if (!isNumber || index < 0 || index >= entries.size()) {
        logger().output(QStringLiteral("[OptionMenu] Ignored a choice outside the menu: %1").arg(choice->toString()));
        co_return;
    }
    if (timing == Timing::afterCloseDelay) {
        const std::chrono::milliseconds delay = actAfterCloseDelay;
        co_await QCoro::sleepFor(delay);
    }
    // This reference is used across the co_await below, so the menu must outlive the coroutine;
    // showOptionMenu holds a share of it until runChoice is done.
    const OptionEntry& entry = entries.at(index);
    if (entry.action)
        co_await entry.action();
}

QCoro::Task<> showOptionMenu(OptionMenuPtr menu) {
    const QUrl content = kOptionMenuContent;
    const QVariantMap properties = menu->toProperties();
    std::optional<QVariant> choice;
    if (menu->presentation == OptionMenu::Presentation::sheet)
        choice = co_await OptionSheets::instance().open(content, properties);
    else
        choice = co_await showAnimationDialog(content, properties);
    co_await menu->runChoice(std::move(choice));
}

OptionSheets& OptionSheets::instance() {
    static auto* sheets = new OptionSheets();
    return *sheets;
}

OptionSheets* OptionSheets::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

void OptionSheets::attachLayer(QObject* layer) { m_layer = layer; }

void OptionSheets::detachLayer(QObject* layer) {
    // A layer that leaves after another has registered must not close the sheet of the newer one.
    if (m_layer != layer)
        return;
    m_layer = nullptr;
    if (DialogRequest* request = m_current) {
        request->dismiss();
        release(request);
    }
}

void OptionSheets::release(DialogRequest* request) {
    // A release can arrive after another sheet has taken over. Then the old request is only
    // deleted and the current one stays.
    if (m_current == request) {
        m_current = nullptr;
        emit currentChanged();
    }
    request->deleteLater();
}

QCoro::Task<std::optional<QVariant>> OptionSheets::open(QUrl content, QVariantMap properties) {
    if (m_layer.isNull()) {
        logger().output(QStringLiteral("[OptionSheets] No window to show a sheet in"));
        co_return std::nullopt;
    }
    // One sheet at a time: the one showing goes without a value.
    if (DialogRequest* showing = m_current) {
        showing->dismiss();
        release(showing);
    }
    auto* request = new DialogRequest(nullptr, std::move(content), std::move(properties));
    // Taken now because the request may be deleted before the coroutine goes on.
    const std::shared_ptr<const DialogRequest::Outcome> outcome = request->outcome();
    // Queued: the sheet asks for its removal from its own handler.
    connect(
        request, &DialogRequest::released, this,
        [this, guard = QPointer<DialogRequest>(request)] {
            // The queued call can arrive after the request has been deleted, for instance when
            // another sheet replaced it.
            if (guard)
                release(guard);
        },
        Qt::QueuedConnection);
    m_current = request;
    emit currentChanged();
    // Handlers of currentChanged may already have closed the request. Waiting for finished after
    // it was emitted would never end.
    if (!outcome->done)
        co_await qCoro(request, &DialogRequest::finished);
    co_return outcome->value;
}

}  // namespace vestrel
