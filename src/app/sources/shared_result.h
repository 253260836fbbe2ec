#pragma once
// One result that any number of coroutines wait for: the first caller starts the work,
// later callers `co_await` the same outcome (a sign-in in flight, for instance).

#include <coroutine>
#include <utility>
#include <vector>

namespace vestrel {

template <typename T>
class SharedResult {
public:
    bool isDone() const { return m_done; }

    // Stores the value and resumes every waiter, in the order they came.
    void finish(T value) {
        m_value = std::move(value);
        m_done = true;
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto handle : waiters)
            handle.resume();
    }

    auto operator co_await() {
        struct Awaiter {
            SharedResult* self;
            bool await_ready() const { return self->m_done; }
            void await_suspend(std::coroutine_handle<> handle) { self->m_waiters.push_back(handle); }
            T await_resume() const { return self->m_value; }
        };
        return Awaiter{this};
    }

private:
    bool m_done = false;
    T m_value{};
    std::vector<std::coroutine_handle<>> m_waiters;
};

}  // namespace vestrel
