#pragma once
// Observable values: the process-wide state of every subsystem is made of them.
// QML reads them as `owner.somethingNotifier.value` and rebinds on `changed`.

#include <QObject>
#include <QVariant>

#include <concepts>
#include <utility>

namespace vestrel {

class ValueNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ variant WRITE setVariant NOTIFY changed)

public:
    using QObject::QObject;

    virtual QVariant variant() const = 0;
    virtual void setVariant(const QVariant& value) = 0;

    // Tells every listener that the value changed, whether it did or not.
    void notifyListeners() { emit changed(); }

signals:
    void changed();
};

// A typed observable value. Writes notify only when the value really changes (by
// operator==, so shared records compare by identity); `setAndNotify` always notifies.
template <typename T>
class Notifier final : public ValueNotifier {
public:
    explicit Notifier(T initial = T{}, QObject* parent = nullptr)
        : ValueNotifier(parent), m_value(std::move(initial)) {}

    const T& value() const { return m_value; }
    const T& operator()() const { return m_value; }

    void setValue(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (m_value == value)
                return;
        }
        m_value = std::move(value);
        emit changed();
    }

    void setAndNotify(T value) {
        m_value = std::move(value);
        emit changed();
    }

    QVariant variant() const override {
        if constexpr (requires { QVariant::fromValue(m_value); })
            return QVariant::fromValue(m_value);
        else
            return {};
    }

    void setVariant(const QVariant& value) override {
        if constexpr (requires { value.value<T>(); })
            setValue(value.value<T>());
    }

    // Calls `f` on every change for as long as `context` lives.
    template <typename F>
    QMetaObject::Connection listen(QObject* context, F&& f) const {
        return QObject::connect(this, &ValueNotifier::changed, context, std::forward<F>(f));
    }

private:
    T m_value;
};

}  // namespace vestrel

// Defines `Notifier<T>& name()`: a process-wide observable value, created on first use and
// never destroyed, so listeners never see it die during static destruction.
#define VESTREL_DEFINE_NOTIFIER(T, name, initial)                    \
    ::vestrel::Notifier<T>& name() {                                 \
        static auto* notifier = new ::vestrel::Notifier<T>(initial); \
        return *notifier;                                            \
    }
