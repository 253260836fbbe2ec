#pragma once
// Optional numbers the size of the plain number, for the numeric tags of records a library
// holds by the hundred thousand. The lowest value stands for absent (INT_MIN for an int), so a
// present lowest value cannot be kept: it is clamped to the next one up (no year, track, disc,
// bit rate, sample rate or duration comes near it), which keeps it present and below every
// other value. The interface is the part of std::optional the program uses, ordered like it
// (absent first).

#include <chrono>
#include <compare>
#include <limits>
#include <optional>
#include <type_traits>

namespace vestrel {

template <typename T>
class BasicOptionalNumber {
    template <typename U>
    static constexpr bool kConverts =
        !std::is_same_v<U, T> && !std::is_same_v<U, BasicOptionalNumber> && !std::is_same_v<U, std::optional<T>> &&
        !std::is_same_v<U, std::nullopt_t> && std::is_convertible_v<U, T>;

public:
    using value_type = T;

    constexpr BasicOptionalNumber() noexcept = default;
    constexpr BasicOptionalNumber(std::nullopt_t) noexcept {}
    constexpr BasicOptionalNumber(T value) noexcept : m_value(present(value)) {}
    // Other numbers that convert to T, such as seconds for milliseconds.
    template <typename U>
    requires kConverts<U>
    constexpr BasicOptionalNumber(U value) noexcept : m_value(present(T(value))) {}
    constexpr BasicOptionalNumber(const std::optional<T>& value) noexcept
        : m_value(value ? present(*value) : kAbsent) {}

    constexpr BasicOptionalNumber& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    constexpr operator std::optional<T>() const noexcept {
        return has_value() ? std::optional<T>(m_value) : std::nullopt;
    }

    constexpr bool has_value() const noexcept { return m_value != kAbsent; }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    // Like std::optional, reading an absent value through * is a fault of the caller.
    constexpr const T& operator*() const noexcept { return m_value; }
    constexpr const T* operator->() const noexcept { return &m_value; }
    constexpr T value() const {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    constexpr T value_or(T fallback) const noexcept { return has_value() ? m_value : fallback; }
    constexpr void reset() noexcept { m_value = kAbsent; }
    constexpr T emplace(T value) noexcept { return m_value = present(value); }

    // Absent is the lowest value and every present value is above it: the plain order of
    // the stored numbers is std::optional's order.
    friend constexpr bool operator==(BasicOptionalNumber a, BasicOptionalNumber b) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(BasicOptionalNumber a, BasicOptionalNumber b) noexcept = default;
    friend constexpr bool operator==(BasicOptionalNumber a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend constexpr bool operator==(BasicOptionalNumber a, const std::optional<T>& b) noexcept {
        return a == BasicOptionalNumber(b);
    }
    friend constexpr bool operator==(BasicOptionalNumber a, T b) noexcept { return a.has_value() && a.m_value == b; }
    template <typename U>
    requires kConverts<U>
    friend constexpr bool operator==(BasicOptionalNumber a, U b) noexcept { return a.has_value() && a.m_value == b; }

private:
    static constexpr T lowest() noexcept {
        if constexpr (std::is_arithmetic_v<T>)
            return std::numeric_limits<T>::min();
        else
            return T::min();
    }
    static constexpr T kAbsent = lowest();
    static constexpr T present(T value) noexcept { return value == kAbsent ? value + T(1) : value; }

    T m_value = kAbsent;
};

using OptionalInt = BasicOptionalNumber<int>;
using OptionalMilliseconds = BasicOptionalNumber<std::chrono::milliseconds>;

static_assert(sizeof(OptionalInt) == sizeof(int));
static_assert(sizeof(OptionalMilliseconds) == sizeof(std::chrono::milliseconds));

}  // namespace vestrel
