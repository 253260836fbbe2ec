/*
 * Turns the messages announced by the core message source into rows of a list model that QML
 * draws. Each message arrives through a signal, is appended with its own serial and starts a timer
 * that removes it by that serial. The loading state is not stored here but read from the source.
 * Calls from QML go out to the free functions and come back as signals.
 */
#include "shell/center_overlay.h"

#include "core/center_message.h"
#include "settings/shell_settings.h"
#include "shell/qml_singleton.h"

#include <QQmlEngine>
#include <QTimer>

namespace vestrel {

CenterOverlay::CenterOverlay() {
    CenterMessages& source = centerMessages();
    connect(&source, &CenterMessages::shown, this, &CenterOverlay::add);
    connect(&source, &CenterMessages::loadingChanged, this, &CenterOverlay::loadingChanged);
}

CenterOverlay& CenterOverlay::instance() {
    // Never deleted, so connections and QML references to it stay good until the process ends.
    static auto* overlay = new CenterOverlay();
    return *overlay;
}

CenterOverlay* CenterOverlay::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

bool CenterOverlay::loading() const { return centerMessages().isLoading(); }

QStringList CenterOverlay::messages() const {
    QStringList texts;
    for (const Message& message : m_messages)
        texts.append(message.text);
    return texts;
}

// The list is flat: a valid parent is a row, and rows have no children.
int CenterOverlay::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_messages.size()); }

QVariant CenterOverlay::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const Message& message = m_messages.at(index.row());
    switch (role) {
        case TextRole:
            return message.text;
        case SerialRole:
            return message.serial;
        default:
            return {};
    }
}

QHash<int, QByteArray> CenterOverlay::roleNames() const { return {{TextRole, "text"}, {SerialRole, "serial"}}; }

// The vestrel:: qualifier is needed here and in the two methods below: the bare name would find
// the member itself and recurse.
void CenterOverlay::showCenterMessage(const QString& text, int duration) { vestrel::showCenterMessage(text, duration); }

void CenterOverlay::showCenterLoading() { vestrel::showCenterLoading(); }

void CenterOverlay::removeCenterLoading() { vestrel::removeCenterLoading(); }

void CenterOverlay::tryVibrate() {
    if (!vibrationOnNotifier().value())
        return;
    // No desktop offers haptic feedback.
}

void CenterOverlay::add(const QString& text, int durationMs) {
    // Rows move up as earlier ones leave, so a row number would go stale: with serials 1, 2 and 3
    // showing, removing 1 takes serial 3 from row 2 to row 1.
    const quint64 serial = m_nextSerial++;
    const int row = int(m_messages.size());
    beginInsertRows({}, row, row);
    m_messages.append({serial, text});
    endInsertRows();
    // Each message removes only its own row, whatever came and went meanwhile.
    QTimer::singleShot(std::max(0, durationMs), this, [this, serial] { remove(serial); });
}

void CenterOverlay::remove(quint64 serial) {
    for (int row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).serial != serial)
            continue;
        beginRemoveRows({}, row, row);
        m_messages.removeAt(row);
        endRemoveRows();
        return;
    }
}

}  // namespace vestrel
