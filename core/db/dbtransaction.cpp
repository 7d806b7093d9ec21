/*
 * Runs work on a TTevConnection's database inside one transaction of Qt's driver, nested through
 * the depth kept in the connection's ConnectionState. Only the outermost DbTransaction begins,
 * commits or rolls back. Inner ones only enter and leave the depth, so their commit does nothing.
 * An outermost one destroyed uncommitted is rolled back.
 */
#include "core/db/dbtransaction.h"

#include "core/db/databaseerror.h"
#include "core/db/statementwatch.h"
#include "core/db/tevconnection.h"

#include <QLoggingCategory>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcTransaction, "tevora.data.transaction")

// Begins a transaction of Qt's driver; throws DatabaseError when it cannot.
void Begin(QSqlDatabase &db)
{
    StatementWatch watch(db, StatementWatch::Call::Other);
    if (!db.transaction())
        throw StatementError(db, db.lastError(), QStringLiteral("Cannot start a transaction"),
                             watch);
}

} // namespace

DbTransaction::DbTransaction(TTevConnection &connection)
{
    connection.recover();
    m_db = connection.database();
    m_state = ConnectionState::of(m_db);
    if (m_state && m_state->transactionDepth() > 0) {
        m_state->enterTransaction();
        return;
    }
    try {
        Begin(m_db);
    } catch (const DatabaseError &error) {
        // Only a lost connection marked retryable is opened again and begun once more; a second
        // failure propagates from the second Begin.
        if (error.failure() != DatabaseFailure::ConnectionLost || !error.retryable())
            throw;
        connection.recover();
        m_db = connection.database();
        m_state = ConnectionState::of(m_db);
        Begin(m_db);
    }
    m_outermost = true;
    if (m_state)
        m_state->enterTransaction();
}

DbTransaction::~DbTransaction()
{
    if (m_outermost && !m_done) {
        StatementWatch watch(m_db, StatementWatch::Call::Other);
        if (!m_db.rollback())
            qCWarning(lcTransaction) << "Rollback failed:" << m_db.lastError().text();
    }
    if (m_state)
        m_state->leaveTransaction();
}

void DbTransaction::commit()
{
    if (!m_outermost || m_done)
        return;
    // Set before the commit runs, so after a failed commit the destructor does not also try a
    // rollback.
    m_done = true;
    StatementWatch watch(m_db, StatementWatch::Call::Commit);
    if (!m_db.commit())
        throw StatementError(m_db, m_db.lastError(), QStringLiteral("Cannot commit"), watch);
}

} // namespace tev
