#pragma once
// QCoro::waitFor never returns when the awaited task throws. `awaitTask` runs the task
// in a nested event loop, returns its result and rethrows its exception.

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace vestrel::test {

namespace detail {
template <typename T>
QCoro::Task<> runCatching(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* failure, bool* done,
                          QEventLoop* loop) {
    try {
        *result = co_await task;
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<> runCatchingVoid(QCoro::Task<> task, std::exception_ptr* failure, bool* done, QEventLoop* loop) {
    try {
        co_await task;
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}
}  // namespace detail

template <typename T>
T awaitTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runCatchingVoid(std::move(task), &failure, &done, &loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        auto runner = detail::runCatching<T>(std::move(task), &result, &failure, &done, &loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

}  // namespace vestrel::test
