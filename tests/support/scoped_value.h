#pragma once
// Gives a variable (a delay a test shortens, a flag) a value for one scope and its old value
// back afterwards.

#include <utility>

template <typename T>
class ScopedValue {
public:
    ScopedValue(T& target, T value) : m_target(target), m_saved(std::exchange(target, std::move(value))) {}
    ~ScopedValue() { m_target = std::move(m_saved); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_target;
    T m_saved;
};
