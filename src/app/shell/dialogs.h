#pragma once
// The shared animated dialog and the two standard dialogs built on it. A dialog is a QML
// content component shown on a rounded panel above a blurred, darkened window; the
// content closes it with a value (`dialog.close(value)`), and a tap outside the panel
// closes it with none. From C++ every dialog is a task that completes with the choice as
// soon as the dialog closes (its closing transition plays on afterwards); QML gets the
// same operations on the singleton `Dialogs` as awaitable tasks (`.then(result => ...)`).

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// One open dialog, as its panel sees it: the content to build, the properties it is built
// with, and the way to close it.
class DialogRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("dialogs are opened through Dialogs")
    // Exactly one of the two names the content.
    Q_PROPERTY(QQmlComponent* component READ component CONSTANT)
    Q_PROPERTY(QUrl source READ source CONSTANT)
    // Given to the content when it is built, together with `dialog` (this request).
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    // Set once the dialog closed; the panel then plays its closing transition.
    Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)

public:
    // The outcome, shared with the task that waits for it so that it outlives the request.
    struct Outcome {
        bool done = false;
        std::optional<QVariant> value;
    };

    DialogRequest(QQmlComponent* component, QUrl source, QVariantMap properties);
    ~DialogRequest() override;

    QQmlComponent* component() const { return m_component; }
    QUrl source() const { return m_source; }
    QVariantMap properties() const { return m_properties; }
    bool closing() const { return m_outcome->done; }
    std::shared_ptr<const Outcome> outcome() const { return m_outcome; }

    // Closes with `value` (the content's choice). Only the first close counts.
    Q_INVOKABLE void close(const QVariant& value);
    // Closes without a value (a tap outside the panel).
    Q_INVOKABLE void dismiss();
    // The closing transition has played: the panel may go.
    Q_INVOKABLE void closed();

signals:
    void finished();
    void closingChanged();
    void released();

private:
    void finish(std::optional<QVariant> value);

    QPointer<QQmlComponent> m_component;
    QUrl m_source;
    QVariantMap m_properties;
    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
};

// The stack of open dialogs (a list model with the role `request`, lowest first) and the
// operations that open them.
class Dialogs : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The opening and closing transition of every dialog, in milliseconds.
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)
    // The number of open dialogs (closing ones included).
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The length of the opening and of the closing transition. Tests shorten it.
    static inline std::chrono::milliseconds transitionDuration{300};

    static Dialogs& instance();
    static Dialogs* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    int transitionMs() const { return int(transitionDuration.count()); }
    int count() const { return int(m_requests.size()); }

    // The layer that draws the dialogs registers itself; without one every dialog closes
    // at once without a value.
    Q_INVOKABLE void attachLayer(QObject* layer);
    Q_INVOKABLE void detachLayer(QObject* layer);
    bool hasLayer() const { return !m_layer.isNull(); }

    // The open dialogs, lowest first (closing ones included until their transition ends).
    QList<DialogRequest*> openDialogs() const { return m_requests; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Opens a dialog; the task completes with its value, or none for a tap outside.
    QCoro::Task<std::optional<QVariant>> open(QQmlComponent* component, QUrl source, QVariantMap properties);

    // For QML: a task whose result is the value, or undefined for a tap outside.
    // `content` is a Component or the URL of a QML file.
    Q_INVOKABLE QCoro::QmlTask showAnimationDialog(const QVariant& content, const QVariantMap& properties = {});
    // For QML: true for Confirm; false for Cancel and a tap outside.
    Q_INVOKABLE QCoro::QmlTask showConfirmDialog(const QString& title);
    // For QML: the text typed when Confirm was pressed; "" for a tap outside.
    Q_INVOKABLE QCoro::QmlTask getInputTextDialog(const QString& title);

signals:
    void countChanged();

private:
    Dialogs();
    void release(DialogRequest* request);

    QPointer<QObject> m_layer;
    QList<DialogRequest*> m_requests;
};

// The content of the standard dialogs.
inline const QUrl kConfirmDialogContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/shell/ConfirmDialogContent.qml")};
inline const QUrl kInputTextDialogContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/shell/InputTextDialogContent.qml")};

// Shows `content` (a QML file or component) in the shared animated dialog, built with
// `properties` and `dialog`. Completes with the value the content closes it with, or none
// when a tap outside the panel closed it.
QCoro::Task<std::optional<QVariant>> showAnimationDialog(QUrl content, QVariantMap properties = {});
QCoro::Task<std::optional<QVariant>> showAnimationDialog(QQmlComponent* content, QVariantMap properties = {});
// "Are you sure you want to continue?" under `title`: true only for Confirm.
QCoro::Task<bool> showConfirmDialog(QString title);
// A one-line text field under `title`: the text as typed when Confirm is pressed (not
// trimmed), the empty text for a tap outside.
QCoro::Task<QString> getInputTextDialog(QString title);

}  // namespace vestrel
