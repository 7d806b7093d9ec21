#include "core/db/firebirdembedded.h"

#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <ibase.h>
#include <unistd.h>
#include <vector>

namespace tev {

namespace {

bool g_prepared = false;

void SetIfUnset(const char *name, const QString &value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, QFile::encodeName(value));
}

QString StatusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

// Validations in a row of a repair, at most. Each pass enters, re-marks or frees what it can, and
// frees orphan pages only when it finds nothing else, so passes follow each other while one still
// changes what the next finds. The bound keeps a file that validation never settles from holding
// the start up.
constexpr int MaxValidationPasses = 10;
// Rounds of a repair's further steps (sweep, index rebuild, mend), at most: another round runs
// only while the one before changed what validation finds.
constexpr int MaxRepairRounds = 3;

// The engine's service manager in this process, for the repair action that gfix runs too.
class ServiceManager
{
public:
    explicit ServiceManager(const QString &userName)
    {
        QByteArray spb;
        spb.append(char(isc_spb_version)).append(char(isc_spb_current_version));
        const QByteArray user = userName.toUtf8().left(255);
        spb.append(char(isc_spb_user_name)).append(char(user.size())).append(user);
        ISC_STATUS_ARRAY status{};
        char name[] = "service_mgr";
        if (isc_service_attach(status, 0, name, &m_handle, ushort(spb.size()), spb.constData()))
            throw Error(QStringLiteral("Cannot reach the database engine's services: %1")
                            .arg(StatusText(status)));
    }
    ~ServiceManager()
    {
        ISC_STATUS_ARRAY status{};
        isc_service_detach(status, &m_handle);
    }
    ServiceManager(const ServiceManager &) = delete;
    ServiceManager &operator=(const ServiceManager &) = delete;

    // Runs the repair action with these options (isc_spb_rpr_...) on the file and returns what
    // the engine reports. A validation that finds something reports its summary as the action's
    // failure; any other failure throws.
    QStringList repair(const QString &fileName, quint32 options)
    {
        QByteArray request(1, char(isc_action_svc_repair));
        AppendFile(request, isc_spb_dbname, fileName);
        AppendOptions(request, options);
        // The summary comes as the failure of the start and once more of a query; the start's
        // may hold only its title line, when the engine has not put in the counts yet.
        QStringList summary;
        const QStringList lines = run(request, [&](const ISC_STATUS *status) {
            const QString text = StatusText(status);
            if (!text.contains(QLatin1String("Summary of validation errors")))
                throw Error(
                    QStringLiteral("Cannot check the database \"%1\": %2").arg(fileName, text));
            const QStringList lines = text.split(QLatin1Char('\n'));
            if (lines.size() > summary.size())
                summary = lines;
        });
        return lines + summary;
    }

    // Writes a backup of the database file into backupFile; throws when it cannot.
    void backup(const QString &fileName, const QString &backupFile)
    {
        QByteArray request(1, char(isc_action_svc_backup));
        AppendFile(request, isc_spb_dbname, fileName);
        AppendFile(request, isc_spb_bkp_file, backupFile);
        run(request, [&](const ISC_STATUS *status) {
            throw Error(QStringLiteral("Cannot back up the database \"%1\": %2")
                            .arg(fileName, StatusText(status)));
        });
    }

    // Creates the database file fileName, which must not exist, from a backup; throws when it
    // cannot.
    void restore(const QString &backupFile, const QString &fileName)
    {
        QByteArray request(1, char(isc_action_svc_restore));
        AppendFile(request, isc_spb_bkp_file, backupFile);
        AppendFile(request, isc_spb_dbname, fileName);
        AppendOptions(request, isc_spb_res_create);
        run(request, [&](const ISC_STATUS *status) {
            throw Error(QStringLiteral("Cannot restore the database \"%1\": %2")
                            .arg(fileName, StatusText(status)));
        });
    }

private:
    // Starts the action and reads what it writes until it has ended. A start or query that
    // fails is handed to failure, which may throw.
    QStringList run(const QByteArray &request,
                    const std::function<void(const ISC_STATUS *)> &failure)
    {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &m_handle, nullptr, ushort(request.size()),
                              request.constData()))
            failure(status);
        // The action may still run when the start returns, the more so on a busy machine: an
        // empty line then only says that nothing is written yet. Reading on until the engine
        // says the action has ended keeps its report from being lost with the attachment.
        QStringList lines;
        const char items[] = {isc_info_svc_line, isc_info_svc_running};
        // Once it has ended, one more query: a validation's summary may come with that one.
        int ended = 0;
        for (int failures = 0; failures < 3;) {
            char answer[4096];
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                                  sizeof answer, answer)) {
                failure(status);
                ++failures;
                continue;
            }
            failures = 0;
            bool running = false;
            bool wrote = false;
            for (const char *item = answer; item < answer + sizeof answer;) {
                if (*item == isc_info_svc_line) {
                    const int length = int(uchar(item[1])) | int(uchar(item[2])) << 8;
                    if (length > int(answer + sizeof answer - item) - 3)
                        break;
                    if (length > 0)
                        lines << QString::fromUtf8(item + 3, length);
                    wrote = wrote || length > 0;
                    item += 3 + length;
                } else if (*item == isc_info_svc_running) {
                    if (item + 5 > answer + sizeof answer)
                        break;
                    running = isc_vax_integer(item + 1, 4) != 0;
                    item += 5;
                } else {
                    break;
                }
            }
            if (!running && !wrote && ++ended == 2)
                break;
            if (running && !wrote)
                QThread::msleep(20);
        }
        return lines;
    }

    static void AppendFile(QByteArray &request, char item, const QString &fileName)
    {
        const QByteArray file = QFile::encodeName(fileName);
        request.append(item)
            .append(char(file.size() & 0xff))
            .append(char(file.size() >> 8))
            .append(file);
    }
    static void AppendOptions(QByteArray &request, quint32 options)
    {
        request.append(char(isc_spb_options));
        for (int i = 0; i < 4; ++i)
            request.append(char((options >> (8 * i)) & 0xff));
    }

    isc_svc_handle m_handle = 0;
};

// The counts of a validation's report: lines such as "Number of index page errors : 1".
FirebirdValidation ValidationOf(const QStringList &lines)
{
    static const QRegularExpression count(
        QStringLiteral("Number of .* (errors|warnings)\\s*:\\s*(\\d+)"));
    FirebirdValidation result;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = count.match(line);
        if (!match.hasMatch())
            continue;
        (match.captured(1) == QLatin1String("errors") ? result.errors : result.warnings) +=
            match.captured(2).toInt();
        result.summary << line.simplified();
    }
    return result;
}

constexpr quint32 FullValidation = isc_spb_rpr_validate_db | isc_spb_rpr_full;

// Whether the validation found index pages it cannot mend itself.
bool IndexPagesFlawed(const FirebirdValidation &validation)
{
    return validation.summary.filter(QLatin1String("index page")).size() > 0;
}

// An attachment of the client to an embedded database file, and at most one transaction on it,
// rolled back unless committed; detached when it goes.
class Attachment
{
public:
    // Without garbage collection a reader changes no record version: after a kill, one that
    // cleans up versions of the killed transaction before validation has mended the pages they
    // lie on leaves back versions that no record leads to, which validation counts ever after.
    Attachment(const QString &fileName, const QString &userName, bool garbageCollection)
        : m_fileName(fileName)
    {
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        const QByteArray user = userName.toUtf8().left(255);
        dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
        if (!garbageCollection)
            dpb.append(char(isc_dpb_no_garbage_collect)).append(char(0));
        const QByteArray file = QFile::encodeName(fileName);
        if (isc_attach_database(m_status, 0, file.constData(), &m_db, short(dpb.size()),
                                dpb.constData()))
            fail("open");
    }
    ~Attachment()
    {
        ISC_STATUS_ARRAY ignored{};
        if (m_tr)
            isc_rollback_transaction(ignored, &m_tr);
        isc_detach_database(ignored, &m_db);
    }
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    void begin(const QByteArray &tpb = {})
    {
        if (isc_start_transaction(m_status, &m_tr, 1, &m_db, ushort(tpb.size()), tpb.constData()))
            fail("read");
    }
    void commit()
    {
        if (isc_commit_transaction(m_status, &m_tr))
            fail("write");
    }
    void execute(const char *sql)
    {
        if (isc_dsql_execute_immediate(m_status, &m_db, &m_tr, 0, sql, SQL_DIALECT_V6, nullptr))
            fail("write");
    }
    // The values of a select of one column, as text; throws when it fails.
    QStringList column(const QByteArray &sql)
    {
        std::vector<char> area(XSQLDA_LENGTH(1));
        auto *out = reinterpret_cast<XSQLDA *>(area.data());
        out->version = SQLDA_VERSION1;
        out->sqln = 1;
        isc_stmt_handle statement = 0;
        const auto failed = [&] {
            ISC_STATUS_ARRAY ignored{};
            if (statement)
                isc_dsql_free_statement(ignored, &statement, DSQL_drop);
            fail("read");
        };
        if (isc_dsql_allocate_statement(m_status, &m_db, &statement) ||
            isc_dsql_prepare(m_status, &m_tr, &statement, 0, sql.constData(), SQL_DIALECT_V6,
                             out) ||
            out->sqld != 1)
            failed();
        // The engine gives every value as text.
        char data[sizeof(short) + 256];
        short null = 0;
        XSQLVAR &value = out->sqlvar[0];
        value.sqltype = SQL_VARYING | 1;
        value.sqllen = 256;
        value.sqlsubtype = 0;
        value.sqlscale = 0;
        value.sqldata = data;
        value.sqlind = &null;
        if (isc_dsql_execute(m_status, &m_tr, &statement, SQL_DIALECT_V6, nullptr))
            failed();
        QStringList values;
        ISC_STATUS fetched = 0;
        while ((fetched = isc_dsql_fetch(m_status, &statement, SQL_DIALECT_V6, out)) == 0) {
            short length = 0;
            std::memcpy(&length, data, sizeof length);
            values << (null ? QString() : QString::fromUtf8(data + sizeof length, length));
        }
        if (fetched != 100)
            failed();
        isc_dsql_free_statement(m_status, &statement, DSQL_drop);
        return values;
    }

private:
    [[noreturn]] void fail(const char *what)
    {
        throw Error(QStringLiteral("Cannot %1 the database \"%2\": %3")
                        .arg(QLatin1String(what), m_fileName, StatusText(m_status)));
    }

    QString m_fileName;
    ISC_STATUS_ARRAY m_status{};
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
};

// Builds every active index of the tables anew. A write cut off in an index can leave a page
// whose neighbours do not point back to it: validation reports it and cannot mend it, and while
// it is reported, validation frees no orphan pages either. Rebuilding the index writes it whole
// and leaves its old pages to the next validation.
void RebuildIndexes(const QString &fileName, const QString &userName)
{
    Attachment attachment(fileName, userName, true);
    attachment.begin();
    attachment.execute(
        "execute block as declare name varchar(63); begin "
        "for select trim(rdb$index_name) from rdb$indices "
        "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) = 0 "
        "into :name do "
        "execute statement 'alter index \"' || replace(name, '\"', '\"\"') || '\" active'; end");
    attachment.commit();
}

// Removes a file of the repair's own when it goes.
class TemporaryFile
{
public:
    explicit TemporaryFile(QString fileName)
        : m_fileName(std::move(fileName))
    {
        QFile::remove(m_fileName); // left by a repair that was cut off
    }
    ~TemporaryFile() { QFile::remove(m_fileName); }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const QString &fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

// Writes the database file anew from a backup of it, in place of the file, once the new one is
// found whole and with the rows of every table. Validation never removes a back version that no
// record leads to, as a kill in the middle of an update can leave it, and while validation finds
// one it frees no orphan page either; a file written anew has neither. Returns the validation of
// the new file; throws tev::Error when it cannot, leaving the file as it was.
FirebirdValidation RewriteFromBackup(const QString &fileName, const QString &userName)
{
    // Beside the file itself, where its name is a link, so that the new one takes its place.
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    const QString place = canonical.isEmpty() ? fileName : canonical;
    const TemporaryFile backup(place + QStringLiteral(".rebuild.fbk"));
    const TemporaryFile restored(place + QStringLiteral(".rebuild"));
    ServiceManager(userName).backup(fileName, backup.fileName());
    ServiceManager(userName).restore(backup.fileName(), restored.fileName());
    const FirebirdValidation validation = ValidateFirebirdDatabase(restored.fileName(), userName);
    if (!validation.clean())
        throw Error(QStringLiteral("The database \"%1\" written anew from its backup is not "
                                   "valid either (%2 errors, %3 warnings).")
                        .arg(fileName)
                        .arg(validation.errors)
                        .arg(validation.warnings));
    if (CountFirebirdRows(restored.fileName(), userName) != CountFirebirdRows(fileName, userName))
        throw Error(QStringLiteral("The database \"%1\" written anew from its backup lacks rows.")
                        .arg(fileName));
    QFile::setPermissions(restored.fileName(), QFile::permissions(place));
    const QByteArray from = QFile::encodeName(restored.fileName());
    const QByteArray to = QFile::encodeName(place);
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(from.constData(), to.constData()) != 0)
        throw Error(QStringLiteral("Cannot put the database \"%1\" written anew in place: %2")
                        .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    const int dir = ::open(QFile::encodeName(QFileInfo(place).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return validation;
}

} // namespace

void PrepareFirebirdEnvironment(const QString &vendorHome)
{
    if (g_prepared)
        return;
    g_prepared = true;
    // The engine refuses a plugin whose loaded path differs from the configured one, as happens
    // when the folder is reached through a symbolic link: use the canonical path.
    QString home = QFileInfo(vendorHome).canonicalFilePath();
    if (home.isEmpty())
        home = QDir::cleanPath(QDir(vendorHome).absolutePath());
    qputenv("FIREBIRD", QFile::encodeName(home));
    SetIfUnset("FIREBIRD_LOCK", home + QStringLiteral("/lock"));
    SetIfUnset("FIREBIRD_TMP", home + QStringLiteral("/tmp"));
    // The engine creates the lock folder itself but needs its parent; the sort folder must exist.
    QDir().mkpath(QFile::decodeName(qgetenv("FIREBIRD_TMP")));
}

bool FirebirdEnvironmentPrepared()
{
    return g_prepared;
}

void CreateFirebirdDatabase(const QString &fileName, const QString &userName, const QString &server,
                            const QString &password)
{
    auto quoted = [](QString text) {
        return text.replace(QLatin1Char('\''), QStringLiteral("''"));
    };
    QString target;
    QString credentials = QStringLiteral("USER '%1'").arg(quoted(userName));
    if (server.isEmpty()) {
        const QFileInfo info(fileName);
        if (!QDir().mkpath(info.absolutePath()))
            throw Error(
                QStringLiteral("Cannot create the folder \"%1\".").arg(info.absolutePath()));
        target = info.absoluteFilePath();
    } else {
        target = server + QLatin1Char(':') + fileName;
        credentials += QStringLiteral(" PASSWORD '%1'").arg(quoted(password));
    }
    const QByteArray statement = QStringLiteral("CREATE DATABASE '%1' %2 PAGE_SIZE 8192 "
                                                "DEFAULT CHARACTER SET UTF8")
                                     .arg(quoted(target), credentials)
                                     .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, statement.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        throw Error(QStringLiteral("Cannot create the database \"%1\": %2")
                        .arg(fileName, StatusText(status)));
    }
    if (isc_detach_database(status, &db))
        throw Error(QStringLiteral("Cannot close the new database \"%1\": %2")
                        .arg(fileName, StatusText(status)));
}

FirebirdValidation ValidateFirebirdDatabase(const QString &fileName, const QString &userName)
{
    return ValidationOf(
        ServiceManager(userName).repair(fileName, FullValidation | isc_spb_rpr_check_db));
}

FirebirdTableRows CountFirebirdRows(const QString &fileName, const QString &userName)
{
    Attachment attachment(fileName, userName, false);
    // One read-only snapshot: every table counted at the same moment.
    static const char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};
    attachment.begin(QByteArray::fromRawData(readOnly, sizeof readOnly));
    FirebirdTableRows rows;
    for (const QString &table :
         attachment.column("select trim(rdb$relation_name) from rdb$relations "
                           "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null")) {
        const QString quoted = QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        try {
            rows[table] =
                attachment
                    .column(QStringLiteral("select count(*) from \"%1\"").arg(quoted).toUtf8())
                    .value(0);
        } catch (const Error &e) {
            rows[table] = QStringLiteral("not counted (%1)").arg(e.message());
        }
    }
    return rows;
}

FirebirdRepair RepairFirebirdDatabase(const QString &fileName, const QString &userName)
{
    FirebirdRepair repair;
    // Each action on an attachment of its own, so that nothing of one action's report is left
    // for the next to read.
    const auto run = [&](quint32 options) {
        return ServiceManager(userName).repair(fileName, options);
    };
    const auto validate = [&] {
        FirebirdValidation last;
        for (int pass = 0; pass < MaxValidationPasses; ++pass) {
            FirebirdValidation next = ValidationOf(run(FullValidation));
            if (repair.passes++ == 0)
                repair.found = next;
            // A pass that finds just what the one before found freed nothing.
            const bool freedNothing = pass > 0 && next.summary == last.summary;
            last = std::move(next);
            if (last.clean() || freedNothing)
                break;
        }
        return last;
    };
    repair.left = validate();
    for (int round = 0; round < MaxRepairRounds && !repair.left.clean(); ++round) {
        const QStringList before = repair.left.summary;
        run(isc_spb_rpr_sweep_db);
        repair.swept = true;
        repair.left = validate();
        if (IndexPagesFlawed(repair.left)) {
            RebuildIndexes(fileName, userName);
            repair.indexesRebuilt = true;
            repair.left = validate();
        }
        if (repair.left.errors > 0) {
            run(isc_spb_rpr_mend_db | isc_spb_rpr_full | isc_spb_rpr_ignore_checksum);
            repair.mended = true;
            repair.left = validate();
        }
        if (repair.left.summary == before)
            break;
    }
    if (!repair.left.clean()) {
        try {
            repair.left = RewriteFromBackup(fileName, userName);
            repair.rewritten = true;
        } catch (const Error &e) {
            repair.rewriteFailure = e.message();
        }
    }
    return repair;
}

} // namespace tev
