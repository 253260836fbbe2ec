#pragma once
// Optional text and bytes the size of the plain value, for records a library holds by the
// hundred thousand. Absent is the null value; a present value is never null (a null one is
// kept as an empty, non-null value), so absent and present-but-empty stay apart exactly as
// with std::optional. The interface is the part of std::optional the program uses; the
// value is read-only in place (assign or emplace to change it), so no edit through a
// reference can turn a present empty value into an absent one.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace vestrel {

template <typename T>
class BasicOptionalText {
    template <typename U>
    static constexpr bool kConverts =
        !std::is_same_v<std::remove_cvref_t<U>, BasicOptionalText> &&
        !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
        !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
        !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> && std::is_constructible_v<T, U&&>;

    // Literals, pointers and views: what the value compares with besides itself.
    template <typename U>
    static constexpr bool kComparesWith =
        std::is_array_v<U> || std::is_pointer_v<U> || std::is_same_v<U, QLatin1StringView> ||
        std::is_same_v<U, QStringView> || std::is_same_v<U, QByteArrayView>;

public:
    using value_type = T;

    BasicOptionalText() noexcept = default;
    BasicOptionalText(std::nullopt_t) noexcept {}
    BasicOptionalText(const T& value) : m_value(present(T(value))) {}
    BasicOptionalText(T&& value) : m_value(present(std::move(value))) {}
    template <typename U>
    requires kConverts<U>
    explicit(!std::is_convertible_v<U&&, T>) BasicOptionalText(U&& value)
        : m_value(present(T(std::forward<U>(value)))) {}
    BasicOptionalText(const std::optional<T>& value) : m_value(value ? present(T(*value)) : T()) {}
    BasicOptionalText(std::optional<T>&& value) : m_value(value ? present(std::move(*value)) : T()) {}

    BasicOptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    operator std::optional<T>() const& { return has_value() ? std::optional<T>(m_value) : std::nullopt; }
    operator std::optional<T>() && { return has_value() ? std::optional<T>(std::move(m_value)) : std::nullopt; }

    bool has_value() const noexcept { return !m_value.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }

    // Like std::optional, reading an absent value through * or -> is a fault of the caller.
    const T& operator*() const& noexcept { return m_value; }
    T operator*() && noexcept { return std::move(m_value); }
    const T* operator->() const noexcept { return &m_value; }

    const T& value() const& {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    T value() && {
        if (!has_value())
            throw std::bad_optional_access();
        return std::move(m_value);
    }
    template <typename U>
    T value_or(U&& fallback) const& {
        return has_value() ? m_value : T(std::forward<U>(fallback));
    }
    template <typename U>
    T value_or(U&& fallback) && {
        return has_value() ? std::move(m_value) : T(std::forward<U>(fallback));
    }

    void reset() noexcept { m_value = T(); }
    template <typename... Args>
    const T& emplace(Args&&... args) {
        m_value = present(T(std::forward<Args>(args)...));
        return m_value;
    }
    void swap(BasicOptionalText& other) noexcept { m_value.swap(other.m_value); }

    friend bool operator==(const BasicOptionalText& a, const BasicOptionalText& b) {
        return a.has_value() == b.has_value() && a.m_value == b.m_value;
    }
    friend bool operator==(const BasicOptionalText& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend bool operator==(const BasicOptionalText& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!b || a.m_value == *b);
    }
    friend bool operator==(const BasicOptionalText& a, const T& b) { return a.has_value() && a.m_value == b; }
    // Text literals and views compare with the value, as with std::optional.
    template <typename U>
    requires kComparesWith<U>
    friend bool operator==(const BasicOptionalText& a, const U& b) { return a.has_value() && a.m_value == b; }

private:
    // A present value is never the null value, which stands for absent.
    static T present(T value) {
        if (!value.isNull())
            return value;
        if constexpr (std::is_same_v<T, QByteArray>)
            return QByteArray("", 0);
        else
            return T(QLatin1StringView(""));
    }

    T m_value;
};

using OptionalText = BasicOptionalText<QString>;
using OptionalBytes = BasicOptionalText<QByteArray>;

static_assert(sizeof(OptionalText) == sizeof(QString));
static_assert(sizeof(OptionalBytes) == sizeof(QByteArray));

}  // namespace vestrel
