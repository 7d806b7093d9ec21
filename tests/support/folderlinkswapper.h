#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <stdio.h>
#include <thread>
#include <unistd.h>

namespace tev::test {

// The race of someone who swaps a folder on the way of a copy for a link to another folder:
// while the swapper lives, a thread of its own moves the folder aside, puts a link to linkTarget
// in its place, takes the link away and moves the folder back, over and over. It ends with the
// folder back in place. failed() tells whether a step went wrong, which would end the swapping
// early and leave a test that races nothing.
class FolderLinkSwapper
{
public:
    FolderLinkSwapper(const QString &folder, const QString &linkTarget)
        : m_folder(QFile::encodeName(folder))
        , m_aside(m_folder + ".aside")
        , m_target(QFile::encodeName(linkTarget))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~FolderLinkSwapper()
    {
        m_stop = true;
        m_thread.join();
    }
    FolderLinkSwapper(const FolderLinkSwapper &) = delete;
    FolderLinkSwapper &operator=(const FolderLinkSwapper &) = delete;

    bool failed() const { return m_failed; }

private:
    void run()
    {
        while (!m_stop) {
            if (::rename(m_folder.constData(), m_aside.constData()) != 0) {
                m_failed = true;
                return;
            }
            const bool linked = ::symlink(m_target.constData(), m_folder.constData()) == 0;
            std::this_thread::yield();
            const bool unlinked = !linked || ::unlink(m_folder.constData()) == 0;
            if (::rename(m_aside.constData(), m_folder.constData()) != 0 || !linked || !unlinked) {
                m_failed = true;
                return;
            }
        }
    }

    QByteArray m_folder, m_aside, m_target;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace tev::test
