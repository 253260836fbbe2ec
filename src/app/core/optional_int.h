#pragma once
// An optional int the size of an int, for the numeric tags of records a library holds by the
// hundred thousand. INT_MIN stands for absent, so a present INT_MIN cannot be kept: it is
// clamped to INT_MIN + 1 (no year, track, disc, bit rate or sample rate comes near it), which
// keeps it present and below every other value. The interface is the part of std::optional
// the program uses, ordered like it (absent first).

#include <climits>
#include <compare>
#include <optional>

namespace vestrel {

class OptionalInt {
public:
    using value_type = int;

    constexpr OptionalInt() noexcept = default;
    constexpr OptionalInt(std::nullopt_t) noexcept {}
    constexpr OptionalInt(int value) noexcept : m_value(present(value)) {}
    constexpr OptionalInt(const std::optional<int>& value) noexcept
        : m_value(value ? present(*value) : kAbsent) {}

    constexpr OptionalInt& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    constexpr operator std::optional<int>() const noexcept {
        return has_value() ? std::optional<int>(m_value) : std::nullopt;
    }

    constexpr bool has_value() const noexcept { return m_value != kAbsent; }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    // Like std::optional, reading an absent value through * is a fault of the caller.
    constexpr const int& operator*() const noexcept { return m_value; }
    constexpr int value() const {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    constexpr int value_or(int fallback) const noexcept { return has_value() ? m_value : fallback; }
    constexpr void reset() noexcept { m_value = kAbsent; }
    constexpr int emplace(int value) noexcept { return m_value = present(value); }

    // Absent is INT_MIN and every present value is above it: the plain order of the stored
    // ints is std::optional's order.
    friend constexpr bool operator==(OptionalInt a, OptionalInt b) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(OptionalInt a, OptionalInt b) noexcept = default;
    friend constexpr bool operator==(OptionalInt a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend constexpr bool operator==(OptionalInt a, const std::optional<int>& b) noexcept {
        return a == OptionalInt(b);
    }
    friend constexpr bool operator==(OptionalInt a, int b) noexcept { return a.has_value() && a.m_value == b; }

private:
    static constexpr int kAbsent = INT_MIN;
    static constexpr int present(int value) noexcept { return value == kAbsent ? kAbsent + 1 : value; }

    int m_value = kAbsent;
};

static_assert(sizeof(OptionalInt) == sizeof(int));

}  // namespace vestrel
