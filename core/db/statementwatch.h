#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

#include <chrono>

namespace tev {

// Bounds the time one call of the Firebird client (a statement, a fetch, a commit, a detach)
// may block the thread that makes it, and keeps what the call was for the error that reports it.
//
// A wait for another user's lock ends by the transaction's own lock timeout, which the engine
// keeps: the Firebird client's own transactions (FirebirdSession) carry the connection's
// lock-wait limit (ConnectionState::lockWaitSeconds). Qt's driver starts its transactions with
// the engine's default parameters, which cannot carry one, so a call through it that may wait for
// a lock (a write, LockWait::Watch) is cancelled by a watchdog thread once it has run for the
// limit, through the client library's cancel call on the connection's handle; the call then fails
// and the caller reports why. A read never waits for a lock (every transaction reads its own
// snapshot), so a read that works long is never cancelled.
//
// A server that does not answer at all (stopped, or its machine unreachable without the network
// telling) never ends a call. So a call on a server connection still blocked after the frozen-
// server limit (frozenServerSeconds: the lock-wait limit and AbortGraceSeconds) has its
// attachment aborted on the client side, which needs no answer from the server: the call fails at
// once, the connection counts as lost, and the next operation opens it again. The server rolls
// back what the aborted attachment left open. The embedded engine runs inside the program and
// cannot stop answering apart from it, so its calls are never aborted.
//
// The watchdog thread is the one thread the program starts for the database, and it only ever
// cancels or aborts: statements stay on the thread that runs them, which is the main thread.
class StatementWatch
{
public:
    // How much longer than the lock-wait limit a call on a server connection may block before
    // its attachment is aborted: the lock timeout of the engine ends first, and a busy server
    // has time to answer a cancel.
    static constexpr int AbortGraceSeconds = 5;

    // What the call does, for what its failure can say was stored.
    enum class Call {
        Read,   // runs, prepares or fetches a select, reads a BLOB
        Write,  // may write: runs a statement that is not a select, writes a BLOB
        Commit, // ends a transaction that may have written
        Other,  // writes nothing: prepares a write, starts or rolls back a transaction, detaches
    };
    // What preparing sql is: part of a read for a select.
    static Call preparing(const QString &sql);
    // Who ends a wait of the call for another transaction's lock.
    enum class LockWait {
        Engine, // the transaction's own lock timeout, or nothing to wait for
        Watch,  // the watch, after the lock-wait limit (Qt's driver)
    };

    // Starts watching a call about to be made on db. Nothing is armed for other drivers than
    // Firebird, for a connection that is not open, and for a lock-wait limit of 0.
    StatementWatch(const QSqlDatabase &db, Call call, LockWait lockWait = LockWait::Engine);
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    // Ends the watch once the call has returned; true when the watchdog cancelled or aborted it.
    // Later calls return the same.
    bool finish();

    Call call() const { return m_call; }
    // How long the call ran, up to finish().
    std::chrono::milliseconds elapsed() const { return m_elapsed; }

    // The longest a call on a server connection with this lock-wait limit blocks.
    static int frozenServerSeconds(int lockWaitSeconds)
    {
        return lockWaitSeconds + AbortGraceSeconds;
    }

private:
    quint64 m_id = 0;
    bool m_finished = false;
    bool m_fired = false;
    Call m_call;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::milliseconds m_elapsed{0};
};

} // namespace tev
