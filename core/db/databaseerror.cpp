#include "core/db/databaseerror.h"

#include "core/db/connectionstate.h"
#include "core/db/statementwatch.h"

#include <QSqlDriver>
#include <QVariant>

#include <ibase.h>

namespace tev {

namespace {

// Firebird's SQL codes for an update conflict or deadlock, and for a duplicate key.
const QString SqlCodeConflict = QStringLiteral("-913");
const QString SqlCodeDuplicateKey = QStringLiteral("-803");

QString EngineText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// Whether a Firebird connection still reaches its server: one small request on its handle. A
// server that went away fails it at once.
bool FirebirdConnectionAlive(const QSqlDatabase &db)
{
    const QVariant value = db.driver()->handle();
    if (!value.isValid() || value.metaType() != QMetaType::fromType<isc_db_handle>())
        return true; // nothing to ask
    isc_db_handle handle = *static_cast<const isc_db_handle *>(value.constData());
    if (handle == 0)
        return false;
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char buffer[32];
    ISC_STATUS_ARRAY status{};
    StatementWatch watch(db, StatementWatch::Call::Other);
    return isc_database_info(status, &handle, short(sizeof items), items, short(sizeof buffer),
                             buffer) == 0;
}

// What the failed call leaves stored, without a full stop. A transaction of ours is rolled back
// whole when it fails; a statement on its own (Qt's driver commits it within the call) stores
// nothing when it fails, but the statements before it stay; a connection lost while a write was
// being committed leaves it stored or not.
QString StoredText(const ConnectionState *state, StatementWatch::Call call, bool lost)
{
    using Call = StatementWatch::Call;
    if (call == Call::Commit)
        return lost ? QStringLiteral("Whether this write was stored is not known: the connection "
                                     "was lost during its commit")
                    : QStringLiteral("Nothing of this write was stored");
    const bool inTransaction = state && state->transactionDepth() > 0;
    if (call != Call::Write && !(state && state->transactionWritten()))
        return lost && call == Call::Read
                   ? QStringLiteral("It was lost while reading: nothing was written")
                   : QStringLiteral("Nothing was written");
    if (inTransaction)
        return QStringLiteral("Nothing of this write was stored");
    return lost ? QStringLiteral("Whether this step was stored is not known; the steps before it "
                                 "stay stored")
                : QStringLiteral("This step stored nothing; the steps before it stay stored");
}

// nativeCode: Firebird's SQL code as text; empty for other drivers.
DatabaseError MakeError(const QSqlDatabase &db, QString engineText, const QString &nativeCode,
                        const QString &context, StatementWatch &watch)
{
    const bool fired = watch.finish();
    const StatementWatch::Call call = watch.call();
    if (engineText.isEmpty() && !db.isOpen())
        engineText = QStringLiteral("The database is not connected.");
    const QString details =
        QStringLiteral("%1\n(%2)").arg(engineText, context.section(QLatin1Char('\n'), 0, 0));
    const bool firebird = db.driverName() == QLatin1String("QIBASE");
    ConnectionState *state = ConnectionState::of(db);
    const int lockWait = state ? state->lockWaitSeconds() : ConnectionState::DefaultLockWaitSeconds;
    // A connection closed on purpose is not lost: it stays closed.
    if (firebird && db.isOpen() && !FirebirdConnectionAlive(db)) {
        // A connection found dead after the watch stepped in is one whose server did not answer:
        // the watch gave up its attachment.
        const QString why = fired ? QStringLiteral(": the server did not answer for %1 seconds")
                                        .arg(StatementWatch::frozenServerSeconds(lockWait))
                                  : QString();
        const QString stored = StoredText(state, call, true);
        if (state)
            state->setLost(true);
        return DatabaseError(DatabaseFailure::ConnectionLost,
                             QStringLiteral("The connection to the database was lost%1. %2; "
                                            "nothing in memory is lost, and the next database "
                                            "operation connects again.\n")
                                     .arg(why, stored) +
                                 details,
                             !fired, call == StatementWatch::Call::Commit);
    }
    const QString stored = StoredText(state, call, false);
    // The watch cancels a write through Qt's driver after the limit; the engine's own lock
    // timeout ends a wait as an update conflict, and only a wait that lasted the limit is one.
    const bool conflict = firebird && nativeCode == SqlCodeConflict;
    if (fired || (conflict && lockWait > 0 && watch.elapsed() >= std::chrono::seconds(lockWait))) {
        return DatabaseError(
            DatabaseFailure::LockTimeout,
            QStringLiteral("Another user's change holds the data this write changes, and the "
                           "database gave up waiting for it after %1 seconds. %2; try again.\n")
                    .arg(lockWait)
                    .arg(stored) +
                details);
    }
    if (conflict)
        return DatabaseError(DatabaseFailure::Conflict,
                             QStringLiteral("Another user changed the same data at the same "
                                            "time. %1.\n")
                                     .arg(stored) +
                                 details);
    if (firebird && nativeCode == SqlCodeDuplicateKey)
        return DatabaseError(DatabaseFailure::DuplicateKey, details);
    return DatabaseError(DatabaseFailure::Other, details);
}

} // namespace

DatabaseError StatementError(const QSqlDatabase &db, const QSqlError &error, const QString &context,
                             StatementWatch &watch)
{
    return MakeError(db, EngineText(error), error.nativeErrorCode(), context, watch);
}

DatabaseError FirebirdStatementError(const QSqlDatabase &db, const std::intptr_t *status,
                                     const QString &context, StatementWatch &watch)
{
    static_assert(sizeof(ISC_STATUS) == sizeof(std::intptr_t));
    const auto *vector = reinterpret_cast<const ISC_STATUS *>(status);
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *cursor = vector;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << QString::fromUtf8(buffer);
    const QString code = QString::number(isc_sqlcode(vector));
    return MakeError(db, lines.join(QLatin1Char(' ')).trimmed(), code, context, watch);
}

} // namespace tev
