#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace gf {

// The outcome of a fallible operation: a value, or the message text to show the user as it
// stands. No exceptions cross Qt or FFmpeg boundaries, so every such operation returns one.
template <typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString message) { return Result(std::move(message), 0); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }

    const QString &error() const { return m_error; }

private:
    Result(QString message, int) : m_error(std::move(message)) {}

    std::optional<T> m_value;
    QString m_error;
};

// For operations that produce nothing but may fail.
class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status failure(QString message) { Status s; s.m_error = std::move(message); s.m_failed = true; return s; }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    QString m_error;
    bool m_failed = false;
};

} // namespace gf
