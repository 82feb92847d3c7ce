/*
 * Collects Qt log messages for the lifetime of the object, each formatted by gf::formatLogLine, so
 * tests can compare exact line text. The constructor installs a static handler and points
 * s_current at itself. The destructor restores the previous handler and clears s_current. A mutex
 * guards the stored lines, because messages may arrive from other threads.
 */
#pragma once

#include "common/Log.h"

#include <QStringList>

#include <mutex>

// Collects the log lines as the application prints them, for checks on their exact text.
class LogCapture
{
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Only the lines that start with `prefix`, e.g. "[Spokelight]".
    QStringList lines(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }
    bool contains(const QString &line) const { return lines().contains(line); }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    // Drops messages when no capture is alive. It does not call the previous handler, so captured
    // lines are not also printed.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogCapture *self = s_current) {
            std::lock_guard lock(self->m_mutex);
            self->m_lines.append(gf::formatLogLine(type, context.category, message));
        }
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};
