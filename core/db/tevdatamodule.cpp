/*
 * Implements the connection side of the data module. The constructor forwards the connection's
 * connect and disconnect signals as the module's own, points the Firebird client at its private
 * folder, loads the parameters from the connection file and tries one open, logging a failure
 * instead of throwing it. Reconnect and TestDBConnection reopen or probe parameters. Every
 * statement goes through Run, which first reopens a lost connection and may repeat a SELECT once.
 * The destructor writes the parameters back.
 */
#include "core/db/tevdatamodule.h"

#include "core/db/connectionfile.h"
#include "core/db/connectionstate.h"
#include "core/db/databaseerror.h"
#include "core/db/firebirdembedded.h"
#include "core/lib/paths.h"
#include "platform/error.h"
#include "platform/ini/tinifile.h"

#include <QDir>
#include <QLoggingCategory>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcData, "tevora.data")

const QString ConnectionName = QStringLiteral("Tevora");

} // namespace

TTevDataModule::TTevDataModule(const QString &appRootDir, QObject *parent)
    : QObject(parent)
    , FAppRootDir(appRootDir)
{
    // Owned through the Qt parent; FDatabase is a QPointer, so it reads null once the connection
    // is deleted.
    FDatabase = new TTevConnection(ConnectionName, this);
    connect(FDatabase, &TTevConnection::afterConnect, this, &TTevDataModule::DatabaseAfterConnect);
    connect(FDatabase, &TTevConnection::afterDisconnect, this,
            &TTevDataModule::DatabaseAfterDisconnect);
    FDatabase->close();

    // The client library reads its folders once, at its first call: set them before any.
    const QString vendorHome = AddBackSlash(appRootDir) + QStringLiteral("FB");
    FDatabase->setVendorHome(vendorHome);
    PrepareFirebirdEnvironment(vendorHome);

    LoadConnectionParams();
    try {
        // Only tev::Error is caught here; the module then stays disconnected.
        FDatabase->open();
    } catch (const Error &e) {
        qCInfo(lcData) << "Database not connected:" << e.message();
    }
}

TTevDataModule::~TTevDataModule()
{
    try {
        SaveConnectionParams();
    } catch (const std::exception &e) {
        qCWarning(lcData) << "Cannot write the connection file:" << e.what();
    }
}

bool TTevDataModule::Connected() const
{
    // The null check covers a connection already deleted through its parent.
    return FDatabase && FDatabase->connected();
}

void TTevDataModule::DatabaseAfterConnect()
{
    Q_EMIT AfterConnect(this);
}

void TTevDataModule::DatabaseAfterDisconnect()
{
    Q_EMIT AfterDisconnect(this);
}

bool TTevDataModule::Reconnect()
{
    FWriteStamps.reset(); // the parameters may name another database
    FProjectIdSequence.reset();
    FDatabase->close();
    try {
        FDatabase->open();
    } catch (const Error &e) {
        qCInfo(lcData) << "Reconnect failed:" << e.message();
        return false;
    }
    // An open that throws nothing is still checked, since connected() also needs the connection
    // not to be lost.
    return FDatabase->connected();
}

bool TTevDataModule::TestDBConnection(const TStringList &ConnectionParams, QString *Reason)
{
    TTevConnection temp(QStringLiteral("TempDB"));
    temp.setVendorHome(FDatabase->vendorHome());
    temp.setParams(ConnectionParams);
    // setParam matches names without regard to case and keeps empty values, so each of these five
    // names ends up as a line in temp's list.
    for (const QString &name :
         {QStringLiteral("DriverID"), QStringLiteral("Server"), QStringLiteral("Database"),
          QStringLiteral("User_Name"), QStringLiteral("Password")})
        temp.setParam(name, ConnectionParams.Values(name));
    try {
        temp.open();
    } catch (const Error &e) {
        qCInfo(lcData) << "Connection test failed:" << e.message();
        // The engine's text from openFailure, not the exception message, goes to the caller.
        if (Reason)
            *Reason = temp.openFailure();
        return false;
    }
    const bool result = temp.connected();
    temp.close();
    return result;
}

QString TTevDataModule::ConnectionFileName() const
{
    return tev::ConnectionFileName(FAppRootDir);
}

void TTevDataModule::LoadConnectionParams()
{
    TIniFile ini(ConnectionFileName());
    WriteDefaultConnectionSection(ini, FAppRootDir);
    FDatabase->setParams(ReadConnectionSection(ini, FAppRootDir));
}

void TTevDataModule::SaveConnectionParams()
{
    TIniFile ini(ConnectionFileName());
    WriteConnectionSection(ini, FDatabase->params());
}

QSqlDatabase TTevDataModule::UsableDatabase() const
{
    // recover throws ConnectionLost while the server is unreachable or one of our transactions is
    // still running.
    FDatabase->recover();
    return FDatabase->database();
}

bool TTevDataModule::MayRetry(const DatabaseError &error, const QString &sql) const
{
    // "select" is matched as a case-insensitive prefix, so text with leading spaces or a comment
    // is never retried.
    if (error.failure() != DatabaseFailure::ConnectionLost || !error.retryable() ||
        !sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    const ConnectionState *state = ConnectionState::of(FDatabase->database());
    // A connection with no ConnectionState counts as having no open transaction.
    return !state || state->transactionDepth() == 0;
}

QSqlQuery TTevDataModule::Run(const QString &sql, const SqlBindings &bindings) const
{
    try {
        return RunSqlFetched(UsableDatabase(), sql, bindings, FSqlTrace);
    } catch (const DatabaseError &e) {
        if (!MayRetry(e, sql))
            throw;
    }
    // Reached only when MayRetry allowed it; an error from this second try passes to the caller.
    return RunSqlFetched(UsableDatabase(), sql, bindings, FSqlTrace);
}

} // namespace tev
