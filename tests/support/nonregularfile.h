#pragma once

#include "support/fifoguard.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

namespace tev::test {

// The kinds of name that exist but are no regular file, each with the reason a reader that
// refuses it gives: a FIFO, a folder and a device (/dev/zero, reached through a link).
struct NonRegularKind
{
    const char *name;
    const char *reason;
};

inline constexpr NonRegularKind kNonRegularKinds[] = {
    {"pipe", "it is a pipe (FIFO), not a regular file"},
    {"folder", "it is a folder"},
    {"device", "it is a device, not a regular file"},
};

// Makes a name of one of these kinds, and removes it again; a FIFO keeps a writer while the
// object lives, so that a reader that opens it anyway ends instead of hanging.
class NonRegularFile
{
public:
    NonRegularFile(const QString &path, const NonRegularKind &kind)
        : m_path(path)
    {
        const QString name = QString::fromLatin1(kind.name);
        if (name == QLatin1String("pipe")) {
            m_fifo = std::make_unique<FifoGuard>(path);
            m_made = m_fifo->made();
        } else if (name == QLatin1String("folder")) {
            m_made = QDir().mkpath(path);
        } else {
            m_made = QFile::link(QStringLiteral("/dev/zero"), path);
        }
    }

    ~NonRegularFile()
    {
        m_fifo.reset();
        if (!QDir().rmdir(m_path))
            QFile::remove(m_path);
    }
    NonRegularFile(const NonRegularFile &) = delete;
    NonRegularFile &operator=(const NonRegularFile &) = delete;

    bool made() const { return m_made; }

private:
    QString m_path;
    std::unique_ptr<FifoGuard> m_fifo;
    bool m_made = false;
};

} // namespace tev::test
