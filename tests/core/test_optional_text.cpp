// The compact optional values of the song record: absent, present-but-empty and present
// values stay apart through every way the program copies and converts them, as with
// std::optional.

#include "core/optional_number.h"
#include "core/optional_text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vestrel;

namespace {

template <typename T>
T make(const char* text) {
    if constexpr (std::is_same_v<T, QString>)
        return QString::fromLatin1(text);
    else
        return QByteArray(text);
}

// Every way a value travels: copy, move, assignment, to and from std::optional.
template <typename T>
void expectKeeps(const std::optional<T>& source) {
    const BasicOptionalText<T> value = source;
    const BasicOptionalText<T> copied = value;
    BasicOptionalText<T> temporary = source;
    BasicOptionalText<T> moved = std::move(temporary);
    BasicOptionalText<T> assigned = make<T>("x");
    assigned = source;
    const BasicOptionalText<T>* const travelled[] = {&value, &copied, &moved, &assigned};
    for (const BasicOptionalText<T>* v : travelled) {
        EXPECT_EQ(v->has_value(), source.has_value());
        EXPECT_EQ(bool(*v), source.has_value());
        if (source) {
            EXPECT_FALSE((*v)->isNull());  // present never reads as absent
            EXPECT_EQ(**v, *source);
            EXPECT_EQ(v->value(), *source);
            EXPECT_TRUE(*v == *source);
            EXPECT_FALSE(*v == std::nullopt);
        } else {
            EXPECT_THROW(v->value(), std::bad_optional_access);
            EXPECT_TRUE(*v == std::nullopt);
            EXPECT_FALSE(*v == T());
        }
        EXPECT_TRUE(*v == source);
        EXPECT_TRUE(*v == value);
        const std::optional<T> back = *v;
        EXPECT_EQ(back.has_value(), source.has_value());
        EXPECT_EQ(back, source);
        EXPECT_EQ(v->value_or(make<T>("fallback")), source.value_or(make<T>("fallback")));
    }
    const std::optional<T> movedBack = std::move(moved);
    EXPECT_EQ(movedBack, source);
    EXPECT_EQ(movedBack && !movedBack->isNull(), source.has_value());
    assigned = std::nullopt;
    EXPECT_FALSE(assigned.has_value());
    assigned.emplace();  // a default-made value is present, not absent
    EXPECT_TRUE(assigned.has_value());
    assigned.reset();
    EXPECT_TRUE(assigned == std::nullopt);
}

TEST(OptionalText, AbsentEmptyAndPresentTextStayApart) {
    const std::optional<QString> cases[] = {
        std::nullopt,
        QString(),                       // present, though null
        QString(QLatin1StringView("")),  // present and empty
        QStringLiteral("Ünïcode ✓"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c ? ("present: \"" + c->toStdString() + "\"") : std::string("absent"));
        expectKeeps(c);
    }
    // Absent, empty and non-empty are three different values.
    const OptionalText absent, empty = QString(), text = QStringLiteral("a");
    EXPECT_FALSE(absent == empty);
    EXPECT_FALSE(empty == text);
    EXPECT_TRUE(empty == OptionalText(QString(QLatin1StringView(""))));
    EXPECT_FALSE(absent == std::optional<QString>(QString()));
    EXPECT_TRUE(text == "a");
    EXPECT_FALSE(absent == "");
}

TEST(OptionalText, AbsentEmptyAndPresentBytesStayApart) {
    const std::optional<QByteArray> cases[] = {std::nullopt, QByteArray(), QByteArray("", 0),
                                               QByteArray("\x00\xff", 2)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c ? "present, " + std::to_string(c->size()) + " bytes" : std::string("absent"));
        expectKeeps(c);
    }
}

TEST(OptionalNumber, KeepsEveryValueAndOrdersLikeStdOptional) {
    const std::optional<int> cases[] = {std::nullopt, INT_MIN + 1, -1, 0, 7, INT_MAX};
    for (const auto& a : cases) {
        const OptionalInt value = a;
        EXPECT_EQ(value.has_value(), a.has_value());
        EXPECT_EQ(std::optional<int>(value), a);
        EXPECT_TRUE(value == a);
        EXPECT_EQ(value.value_or(-5), a.value_or(-5));
        for (const auto& b : cases) {
            EXPECT_EQ(value < OptionalInt(b), a < b);
            EXPECT_EQ(value == OptionalInt(b), a == b);
        }
    }
    // INT_MIN marks absent: a present INT_MIN is kept present, as the next value up.
    OptionalInt lowest = INT_MIN;
    EXPECT_TRUE(lowest.has_value());
    EXPECT_EQ(*lowest, INT_MIN + 1);
    lowest = std::optional<int>(INT_MIN);
    EXPECT_TRUE(lowest.has_value());
    EXPECT_TRUE(OptionalInt() < lowest);
    lowest = std::nullopt;
    EXPECT_FALSE(lowest.has_value());

    // Durations: other units convert, the lowest one is kept present.
    using std::chrono::milliseconds;
    const OptionalMilliseconds seconds = std::chrono::seconds(2);
    EXPECT_EQ(seconds->count(), 2000);
    EXPECT_TRUE(seconds == std::chrono::seconds(2));
    EXPECT_TRUE(OptionalMilliseconds() < OptionalMilliseconds(milliseconds::min()));
    EXPECT_EQ(std::optional<milliseconds>(OptionalMilliseconds(milliseconds::min())),
              milliseconds::min() + milliseconds(1));
}

}  // namespace
