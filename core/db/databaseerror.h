#pragma once

#include "platform/error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <cstdint>

namespace tev {

class StatementWatch;

// Why a statement failed, where the user has to act differently.
enum class DatabaseFailure {
    Other,
    // Another user's transaction changed the same rows first: nothing of this change was stored.
    Conflict,
    // Another user's transaction held the rows longer than the lock-wait limit: nothing of the
    // waiting write was stored.
    LockTimeout,
    // The connection to the server is gone; the next operation opens it again.
    ConnectionLost,
    // A primary or unique key already exists.
    DuplicateKey,
};

// A failed database statement. Its message starts with what happened in words a user can act
// on, followed by the engine's own message and the statement's first line.
class DatabaseError : public Error
{
public:
    DatabaseError(DatabaseFailure failure, const QString &message, bool retryable = true,
                  bool storedUnknown = false)
        : Error(message)
        , m_failure(failure)
        , m_retryable(retryable)
        , m_storedUnknown(storedUnknown)
    {}
    DatabaseFailure failure() const noexcept { return m_failure; }
    // For a lost connection: whether work that changed nothing yet may be tried once more at
    // once on the connection opened again. Not when the server did not answer or the connection
    // could not be opened again: that would only wait and fail again.
    bool retryable() const noexcept { return m_retryable; }
    // For a lost connection: it was lost during a commit, so the write may be stored or not; only
    // the database can tell once it answers again.
    bool storedUnknown() const noexcept { return m_storedUnknown; }

private:
    DatabaseFailure m_failure;
    bool m_retryable;
    bool m_storedUnknown;
};

// The error for a call (context: its statement's first line, or what was being done) that failed
// on db with error, watched by watch (finished here): what the call was tells what the message
// can say was stored. A Firebird connection is asked whether it still reaches its server; when
// it does not, it is marked lost (ConnectionState) so that the next operation opens it again.
DatabaseError StatementError(const QSqlDatabase &db, const QSqlError &error, const QString &context,
                             StatementWatch &watch);

// The same for a call that the Firebird client made itself on db's attachment, from the
// client's status vector (ISC_STATUS).
DatabaseError FirebirdStatementError(const QSqlDatabase &db, const std::intptr_t *status,
                                     const QString &context, StatementWatch &watch);

} // namespace tev
