#pragma once
// The overlay that draws centred messages and the loading spinner above every page and
// dialog. It follows `centerMessages()` (core): each message that passes the throttle
// becomes a row that lives for its duration; `loading` is true while any caller holds the
// loading overlay up. QML sees it as the singleton `CenterOverlay`.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class CenterOverlay : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Widest a message box grows before its text wraps.
    Q_PROPERTY(int messageMaxWidth READ messageMaxWidth CONSTANT)

public:
    enum Role { TextRole = Qt::UserRole + 1, SerialRole };

    static CenterOverlay& instance();
    // The QML singleton is the process-wide instance.
    static CenterOverlay* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    bool loading() const;
    int messageMaxWidth() const { return 300; }
    // The texts shown now, oldest (lowest) first.
    QStringList messages() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The same operations as the free functions of core/center_message.h, for QML.
    Q_INVOKABLE void showCenterMessage(const QString& text, int duration = 2000);
    Q_INVOKABLE void showCenterLoading();
    Q_INVOKABLE void removeCenterLoading();
    // Haptic feedback when the user allows it. Desktops have none, so this does nothing
    // either way; it exists so that controls can ask without knowing.
    Q_INVOKABLE void tryVibrate();

signals:
    void loadingChanged();

private:
    CenterOverlay();
    void add(const QString& text, int durationMs);
    void remove(quint64 serial);

    struct Message {
        quint64 serial;
        QString text;
    };
    QList<Message> m_messages;
    quint64 m_nextSerial = 1;
};

}  // namespace vestrel
