#pragma once
// QCoro::waitFor never returns when the awaited task throws, and waits for ever for a task
// that never finishes. `awaitTask` runs the task in a nested event loop, returns its result,
// rethrows its exception, and throws `AwaitTimeout` when the task has not finished within
// the time limit (30 s unless given), so a hung test fails instead of holding the suite.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace vestrel::test {

inline constexpr std::chrono::milliseconds kAwaitTimeout{30000};

struct AwaitTimeout : std::runtime_error {
    AwaitTimeout() : std::runtime_error("the awaited task did not finish in time") {}
};

namespace detail {
// What the runner writes. Shared, because a task that timed out still finishes later, after
// the waiting call has returned.
template <typename T>
struct AwaitState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr failure;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> runCatching(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            state->result = co_await task;
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}
}  // namespace detail

template <typename T>
T awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = kAwaitTimeout) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto runner = detail::runCatching<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(timeout);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
        if (!state->done)
            throw AwaitTimeout();
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

}  // namespace vestrel::test
