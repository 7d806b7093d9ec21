/*
 * Runs statements through the Firebird client API on the attachment that Qt's driver opened, in a
 * transaction of the session's own. begin checks that the connection is free, the constructor
 * starts the transaction and records it in the ConnectionState, and end commits or rolls back and
 * clears that record. Statements written with :NAME parameters become positional ones bound by
 * name, and selectEach first tries the InlineTextBlobsSql wrapping so short text BLOBs arrive in
 * the row. Statement owns the XSQLDA buffers and per-column Slots; the descriptors point into the
 * slots' storage, so both must stay in place between bind, execute and fetch.
 */
#include "core/db/firebirdsession.h"

#include "core/db/connectionstate.h"
#include "core/db/databaseerror.h"
#include "core/db/firebirdinlinetext.h"
#include "core/db/statementwatch.h"
#include "core/db/tevconnection.h"

#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include <ibase.h>

namespace tev {

namespace {

// AttachmentOf reads the driver's handle as isc_db_handle, and the session keeps both handles as
// plain unsigned ints; these checks stop the build if the client headers define the handle types
// differently.
static_assert(std::is_same_v<isc_db_handle, unsigned int>);
static_assert(std::is_same_v<isc_tr_handle, unsigned int>);

// A BLOB is written in pieces of this many bytes (a segment holds at most 64 KB).
constexpr int BlobSegment = 32768;
// The longest text a parameter can carry.
constexpr int MaxTextBytes = 32765;
// Output columns of types read here as text (dates, times, booleans): their longest text.
constexpr int OtherAsTextBytes = 64;
// The character set of every connection: Qt's driver attaches with it.
const QString ConnectionCharacterSet = QStringLiteral("UTF8");
// The engine's ids of the character sets whose texts it hands over as stored bytes; a text BLOB
// column describes its character set in its scale.
constexpr short CharacterSetNone = 0;
constexpr short CharacterSetOctets = 1;

// Gives 0 for anything but an open QIBASE connection whose driver handle holds an isc_db_handle;
// callers take 0 as "no attachment to use".
isc_db_handle AttachmentOf(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QIBASE") || !db.driver() || !db.isOpen())
        return 0;
    const QVariant handle = db.driver()->handle();
    // The exact metatype check is what makes the static_cast below valid: the variant's data is
    // reinterpreted only when it holds this very type.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

// The statement with each ":NAME" outside quotes replaced by "?"; names receives the names in
// order.
QString PositionalSql(const QString &sql, QStringList &names)
{
    // Scans one character at a time, copying quoted text untouched until its own quote closes it.
    // Example: "where A = :Id and B = ':x'" gives "where A = ? and B = ':x'" with names ["Id"]. A
    // colon not followed by a letter or underscore stays as it is.
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_') ||
                    sql[end] == QLatin1Char('$')))
                ++end;
            names << sql.mid(i + 1, end - i - 1);
            out += QLatin1Char('?');
            // Moves i to the name's last character, so the loop's ++i continues right after the
            // name.
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// A QByteArray goes as its raw bytes, which suits OCTETS data; any other value is converted to
// text and sent as UTF-8, the connection's character set.
QByteArray TextBytes(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

// The engine's default transaction (concurrency, wait for locks, read-write), as Qt's driver
// starts it, with a lock timeout of the connection's lock-wait limit (none for 0). The engine ends
// such a wait within the last second of its timeout, so it is given one second more: a wait lasts
// the whole limit.
std::vector<char> TransactionParameters(int lockWaitSeconds)
{
    std::vector<char> tpb{isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    if (lockWaitSeconds > 0) {
        // Example: a limit of 10 seconds gives 11, appended as a length byte 4 followed by 11, 0,
        // 0, 0, low byte first, which is how a parameter buffer encodes integers.
        const qint32 seconds = lockWaitSeconds + 1;
        tpb.push_back(isc_tpb_lock_timeout);
        tpb.push_back(char(sizeof seconds));
        for (size_t i = 0; i < sizeof seconds; ++i)
            tpb.push_back(char((seconds >> (8 * i)) & 0xFF));
    }
    return tpb;
}

// Room for the descriptors of count values.
std::vector<char> NewDescriptors(int count)
{
    // Room is kept for at least one XSQLVAR, so a statement with no parameters or no columns still
    // gets a well-formed descriptor; sqln tells the engine how many entries fit.
    std::vector<char> buffer(XSQLDA_LENGTH(std::max(count, 1)), 0);
    auto *da = reinterpret_cast<XSQLDA *>(buffer.data());
    da->version = SQLDA_VERSION1;
    da->sqln = short(std::max(count, 1));
    return buffer;
}

} // namespace

// One statement prepared in the session's transaction. Parameters are bound in the types the
// engine asks for, changed where the client may: integers as 64-bit integers, numbers with
// decimals as doubles, texts as VARCHAR of their UTF-8 bytes, BLOBs as the id of a new BLOB.
class FirebirdSession::Statement : public PreparedSql
{
public:
    // context: the statement as the caller wrote it, for errors.
    Statement(FirebirdSession &session, const QString &sql, const QString &context)
        : m_session(session)
        , m_sql(context)
    {
        ISC_STATUS_ARRAY status{};
        StatementWatch watch(m_session.m_db, StatementWatch::preparing(sql));
        isc_db_handle attachment = m_session.m_attachment;
        // The API takes pointers to handles, so copies of the session's handles are passed in; the
        // new statement handle is stored in m_handle.
        if (isc_dsql_allocate_statement(status, &attachment, &m_handle))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        const QByteArray text = sql.toUtf8();
        isc_tr_handle transaction = m_session.m_transaction;
        // The text is sent as UTF-8 in dialect 3; any failure becomes a FirebirdStatementError
        // carrying the caller's text, not the rewritten one.
        if (isc_dsql_prepare(status, &transaction, &m_handle, 0, text.constData(), SQL_DIALECT_V6,
                             nullptr))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        // The statement type decides whether execute is watched as a write or a read; describing
        // inputs and outputs needs a prepared handle, and each output slot gets storage before any
        // fetch can fill it.
        m_write = !isSelect(watch);
        describe(m_in, m_inSlots, true, watch);
        describe(m_out, m_outSlots, false, watch);
        for (int i = 0; i < outputs()->sqld; ++i)
            prepareOutput(outputs()->sqlvar[i], m_outSlots[size_t(i)]);
    }

    ~Statement() override
    {
        ISC_STATUS_ARRAY status{};
        StatementWatch watch(m_session.m_db, StatementWatch::Call::Other);
        // DSQL_drop releases the handle along with any open cursor, so a statement dropped
        // mid-fetch leaves nothing open.
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
    }

    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds by zero-based position; the FieldType argument is ignored, and the wire type is chosen
    // from the slot the engine described rather than from the value.
    void bind(int position, const QVariant &value, FieldType) override
    {
        if (position < 0 || position >= inputs()->sqld)
            throw Error(QStringLiteral("Parameter %1 out of range in %2")
                            .arg(position)
                            .arg(m_sql.section(QLatin1Char('\n'), 0, 0)));
        XSQLVAR &v = inputs()->sqlvar[position];
        Slot &slot = m_inSlots[size_t(position)];
        // The indicator must point at this slot's own flag; descriptors reference slot memory and
        // are re-pointed on every bind.
        v.sqlind = &slot.null;
        // A null keeps the described type, scale and length, because an earlier bind may have
        // changed them, for example to SQL_INT64. The data is grown to cover a length prefix, the
        // described length and 8 bytes, so sqldata points at memory at least as long as the
        // declared type.
        if (!value.isValid() || value.isNull()) {
            slot.null = -1;
            slot.data.resize(
                std::max<size_t>(slot.data.size(), sizeof(short) + size_t(slot.length) + 8));
            v.sqltype = short(slot.type | 1);
            v.sqlscale = slot.scale;
            v.sqllen = slot.length;
            v.sqldata = slot.data.data();
            return;
        }
        slot.null = 0;
        switch (slot.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // Integers of scale 0 always travel as INT64 with scale 0, so binding 7 to a SMALLINT
            // parameter sends an INT64 holding 7.
            if (slot.scale == 0) {
                setNumber<ISC_INT64>(v, slot, SQL_INT64, value.toLongLong());
                break;
            }
            // A NUMERIC(10,2) parameter bound with 12.34 is sent as the double 12.34 with scale 0,
            // not as the scaled integer 1234.
            [[fallthrough]]; // numbers with decimals go through double, as in Qt's driver
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            setNumber<double>(v, slot, SQL_DOUBLE, value.toDouble());
            break;
        case SQL_TEXT:
        case SQL_VARYING: {
            const QByteArray bytes = TextBytes(value);
            // The limit counts bytes, not characters: 20000 characters that each take two bytes in
            // UTF-8 come to 40000 bytes and are refused.
            if (bytes.size() > MaxTextBytes)
                throw DatabaseError(DatabaseFailure::Other,
                                    QStringLiteral("A text of %1 bytes is too long for the "
                                                   "database.\n(%2)")
                                        .arg(bytes.size())
                                        .arg(m_sql.section(QLatin1Char('\n'), 0, 0)));
            // VARYING layout: a 2-byte length, then the bytes with no terminator. The data is
            // resized before sqldata is taken, because resizing may move the buffer.
            slot.data.resize(sizeof(short) + size_t(bytes.size()));
            const short length = short(bytes.size());
            std::memcpy(slot.data.data(), &length, sizeof length);
            std::memcpy(slot.data.data() + sizeof length, bytes.constData(), size_t(bytes.size()));
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = length;
            v.sqldata = slot.data.data();
            break;
        }
        // A BLOB parameter is written as a new BLOB in the session's transaction before execution;
        // the parameter itself carries only the BLOB's id.
        case SQL_BLOB: {
            StatementWatch watch(m_session.m_db, StatementWatch::Call::Write);
            const ISC_QUAD id = writeBlob(TextBytes(value), watch);
            slot.data.resize(sizeof id);
            std::memcpy(slot.data.data(), &id, sizeof id);
            v.sqltype = SQL_BLOB | 1;
            v.sqllen = sizeof id;
            v.sqldata = slot.data.data();
            break;
        }
        // Any other described type has no conversion here, so the bind fails instead of sending a
        // value in the wrong format.
        default:
            throw Error(QStringLiteral("A parameter of database type %1 cannot be written (%2).")
                            .arg(slot.type)
                            .arg(m_sql.section(QLatin1Char('\n'), 0, 0)));
        }
    }

    void execute() override
    {
        ISC_STATUS_ARRAY status{};
        isc_tr_handle transaction = m_session.m_transaction;
        // A wait for a lock ends by the transaction's own lock timeout.
        StatementWatch watch(m_session.m_db,
                             m_write ? StatementWatch::Call::Write : StatementWatch::Call::Read);
        // The input descriptor is passed only when the statement has parameters.
        if (isc_dsql_execute(status, &transaction, &m_handle, SQL_DIALECT_V6,
                             inputs()->sqld > 0 ? inputs() : nullptr))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
    }

    // The names of the result's columns and which of them are text BLOBs.
    QStringList columnNames()
    {
        // simplified() trims the alias and collapses runs of whitespace inside it, the same
        // treatment fetchEach gives the names it hands on.
        QStringList names;
        for (int i = 0; i < outputs()->sqld; ++i) {
            const XSQLVAR &v = outputs()->sqlvar[i];
            names << QString::fromUtf8(v.aliasname, v.aliasname_length).simplified();
        }
        return names;
    }
    std::vector<InlineColumn> inlineColumns() const
    {
        // Subtype 1 marks a text BLOB, and its scale holds the character set. So BLOB SUB_TYPE 1
        // CHARACTER SET WIN1252 becomes Converted, character set NONE becomes Bytes, and a binary
        // BLOB stays AsItIs.
        std::vector<InlineColumn> kinds;
        for (const Slot &slot : m_outSlots) {
            if (slot.type != SQL_BLOB || slot.subType != 1)
                kinds.push_back(InlineColumn::AsItIs);
            else if (slot.scale == CharacterSetNone || slot.scale == CharacterSetOctets)
                kinds.push_back(InlineColumn::Bytes);
            else
                kinds.push_back(InlineColumn::Converted);
        }
        return kinds;
    }

    // This statement runs the wrapped select of InlineTextBlobsSql for a select whose columns
    // are what kinds says: its rows read as the select's own.
    void readInlined(const std::vector<InlineColumn> &kinds)
    {
        // Example: kinds [AsItIs, Converted, AsItIs, Bytes] give m_reported 4 and m_longColumn
        // [-1, 4, -1, 5]. The wrapped result's columns 4 and 5 hold the long BLOBs of columns 1
        // and 3, and only the first four columns are handed on.
        m_reported = int(kinds.size());
        m_longColumn.assign(kinds.size(), -1);
        int next = m_reported;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] != InlineColumn::AsItIs)
                m_longColumn[i] = next++;
    }

    // Runs the statement and hands on every row of its result as it is fetched.
    void fetchEach(const SqlColumnsReader &onColumns, const SqlRowReader &onRow)
    {
        execute();
        XSQLDA *out = outputs();
        // Without readInlined every output column is reported; with it, the trailing long-BLOB
        // columns are kept back.
        const int count = m_reported >= 0 ? m_reported : out->sqld;
        std::vector<SqlColumn> columns;
        for (int i = 0; i < count; ++i) {
            const XSQLVAR &v = out->sqlvar[i];
            const Slot &slot = m_outSlots[size_t(i)];
            // A wrapped text column is reported as a Memo of length 0, as its BLOB would be,
            // although the engine now describes it as a VARCHAR.
            if (inlined(i)) {
                columns.push_back({QString::fromUtf8(v.aliasname, v.aliasname_length).simplified(),
                                   FieldType::Memo, 0});
                continue;
            }
            columns.push_back(
                {QString::fromUtf8(v.aliasname, v.aliasname_length).simplified(), columnType(slot),
                 slot.type == SQL_VARYING || slot.type == SQL_TEXT ? slot.length : 0});
        }
        onColumns(columns);
        ISC_STATUS_ARRAY status{};
        for (;;) {
            std::vector<QVariant> row;
            {
                // Each fetch watched on its own: the reader's work between fetches is not the
                // database's, and a large result read row by row takes longer than any one call.
                StatementWatch watch(m_session.m_db, StatementWatch::Call::Read);
                // 100 means the cursor has no more rows; any other nonzero code is an error.
                const ISC_STATUS rc = isc_dsql_fetch(status, &m_handle, SQL_DIALECT_V6, out);
                if (rc == 100)
                    break;
                if (rc != 0)
                    throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
                row.resize(size_t(count));
                // When the short VARCHAR is null, the value is taken from the long column. If the
                // BLOB itself is null, that column is null too, so readValue gives an invalid
                // QVariant either way.
                for (int i = 0; i < count; ++i) {
                    // A text too long to come in the row comes as its BLOB.
                    const int from =
                        inlined(i) && m_outSlots[size_t(i)].null < 0 ? m_longColumn[size_t(i)] : i;
                    row[size_t(i)] = readValue(out->sqlvar[from], m_outSlots[size_t(from)], watch);
                }
            }
            onRow(std::move(row));
        }
        // The cursor is closed but the handle is kept; if onRow throws, the cursor stays open
        // until the statement is dropped.
        if (out->sqld > 0)
            isc_dsql_free_statement(status, &m_handle, DSQL_close);
    }

private:
    // data is the memory sqldata points into and null is the flag sqlind points to. Since resizing
    // data may reallocate it, every resize is followed by setting sqldata again.
    struct Slot
    {
        std::vector<char> data;
        short null = -1;
        // The type, scale and length the engine described.
        short type = 0;
        short scale = 0;
        short length = 0;
        short subType = 0;
    };

    // True only for a column that readInlined paired with a long column; without readInlined,
    // m_longColumn is empty and no column counts.
    bool inlined(int column) const
    {
        return size_t(column) < m_longColumn.size() && m_longColumn[size_t(column)] >= 0;
    }

    // Whether the prepared statement is a select, which writes nothing; the engine tells.
    bool isSelect(StatementWatch &watch)
    {
        // The info reply is the item byte, a 2-byte little-endian length, then the value. A reply
        // starting with anything else counts as not a select, so the statement is watched as a
        // write.
        const char items[] = {isc_info_sql_stmt_type};
        char buffer[16] = {};
        ISC_STATUS_ARRAY status{};
        if (isc_dsql_sql_info(status, &m_handle, short(sizeof items), items, short(sizeof buffer),
                              buffer))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        if (buffer[0] != isc_info_sql_stmt_type)
            return false;
        const short length = short(isc_vax_integer(buffer + 1, 2));
        return isc_vax_integer(buffer + 3, length) == isc_info_sql_stmt_select;
    }

    // These pointers stay valid only until describe replaces the buffers; nothing may hold them
    // across it.
    XSQLDA *inputs() { return reinterpret_cast<XSQLDA *>(m_in.data()); }
    XSQLDA *outputs() { return reinterpret_cast<XSQLDA *>(m_out.data()); }

    void describe(std::vector<char> &buffer, std::vector<Slot> &slots, bool input,
                  StatementWatch &watch)
    {
        ISC_STATUS_ARRAY status{};
        // Starts with room for 8 entries. If the engine reports more (sqld > sqln), it describes
        // again with exactly sqld; a 12-column select takes two passes.
        for (int count = 8;;) {
            buffer = NewDescriptors(count);
            auto *da = reinterpret_cast<XSQLDA *>(buffer.data());
            const ISC_STATUS failed =
                input ? isc_dsql_describe_bind(status, &m_handle, SQL_DIALECT_V6, da)
                      : isc_dsql_describe(status, &m_handle, SQL_DIALECT_V6, da);
            if (failed)
                throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
            if (da->sqld <= da->sqln)
                break;
            count = da->sqld;
        }
        auto *da = reinterpret_cast<XSQLDA *>(buffer.data());
        slots.assign(size_t(da->sqld), Slot());
        for (int i = 0; i < da->sqld; ++i) {
            XSQLVAR &v = da->sqlvar[i];
            Slot &slot = slots[size_t(i)];
            // The low bit of sqltype is the nullable flag; stripping it lets slot.type be compared
            // with the SQL_* constants.
            slot.type = short(v.sqltype & ~1);
            slot.scale = v.sqlscale;
            slot.length = v.sqllen;
            slot.subType = v.sqlsubtype;
        }
    }

    // Scale is set to 0 because the value is already a plain integer or an unscaled double.
    template <typename T> void setNumber(XSQLVAR &v, Slot &slot, short type, T value)
    {
        slot.data.resize(sizeof value);
        std::memcpy(slot.data.data(), &value, sizeof value);
        v.sqltype = short(type | 1);
        v.sqlscale = 0;
        v.sqllen = sizeof value;
        v.sqldata = slot.data.data();
    }

    void prepareOutput(XSQLVAR &v, Slot &slot)
    {
        switch (slot.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_BLOB:
        case SQL_TEXT:
            // At least 8 bytes, so a slot never holds less than the widest numeric value or a BLOB
            // id.
            slot.data.resize(size_t(std::max<short>(v.sqllen, 8)));
            break;
        case SQL_VARYING:
            slot.data.resize(sizeof(short) + size_t(v.sqllen));
            break;
        default:
            // The engine writes other types as text.
            v.sqltype = SQL_VARYING;
            v.sqllen = OtherAsTextBytes;
            slot.type = SQL_VARYING;
            slot.length = OtherAsTextBytes;
            slot.data.resize(sizeof(short) + OtherAsTextBytes);
            break;
        }
        // Setting the nullable bit on every column makes the engine report nulls through sqlind
        // for all of them.
        v.sqltype = short(v.sqltype | 1);
        v.sqldata = slot.data.data();
        v.sqlind = &slot.null;
    }

    // The field type of a column, as for a result read through Qt's driver.
    static FieldType columnType(const Slot &slot)
    {
        switch (slot.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            return slot.scale == 0 ? FieldType::Integer : FieldType::Double;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return FieldType::Double;
        case SQL_BLOB:
            return FieldType::Memo;
        default:
            return FieldType::String;
        }
    }

    QVariant readValue(const XSQLVAR &v, const Slot &slot, StatementWatch &watch)
    {
        if (slot.null < 0)
            return QVariant();
        const char *data = slot.data.data();
        // Divides once per negative scale: a NUMERIC(9,2) stored as 1234 with scale -2 becomes
        // 12.34.
        auto scaled = [&](double value) {
            for (int s = slot.scale; s < 0; ++s)
                value /= 10;
            return value;
        };
        switch (slot.type) {
        case SQL_SHORT: {
            short value;
            std::memcpy(&value, data, sizeof value);
            return slot.scale == 0 ? QVariant(int(value)) : QVariant(scaled(value));
        }
        case SQL_LONG: {
            ISC_LONG value;
            std::memcpy(&value, data, sizeof value);
            return slot.scale == 0 ? QVariant(int(value)) : QVariant(scaled(value));
        }
        case SQL_INT64: {
            ISC_INT64 value;
            std::memcpy(&value, data, sizeof value);
            return slot.scale == 0 ? QVariant(int(value)) : QVariant(scaled(double(value)));
        }
        case SQL_FLOAT: {
            float value;
            std::memcpy(&value, data, sizeof value);
            return double(value);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double value;
            std::memcpy(&value, data, sizeof value);
            return value;
        }
        case SQL_TEXT:
            // A fixed CHAR column is read over its whole described length.
            return QString::fromUtf8(data, v.sqllen);
        case SQL_VARYING: {
            short length;
            std::memcpy(&length, data, sizeof length);
            return QString::fromUtf8(data + sizeof length, length);
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            // The BLOB is read whole in the session's transaction and decoded as UTF-8, which is
            // also what a wrapped column's long BLOB goes through.
            return QString::fromUtf8(readBlob(id, watch));
        }
        }
        return QVariant();
    }

    ISC_QUAD writeBlob(const QByteArray &bytes, StatementWatch &watch)
    {
        ISC_STATUS_ARRAY status{};
        isc_db_handle attachment = m_session.m_attachment;
        isc_tr_handle transaction = m_session.m_transaction;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        // Without parameters, as Qt's driver creates them, so that the stored BLOBs are the same.
        if (isc_create_blob2(status, &attachment, &transaction, &blob, &id, 0, nullptr))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        // Writes in 32768-byte segments: 70000 bytes go as 32768, 32768 and 4464. Empty bytes
        // write no segment and give an empty BLOB.
        for (qsizetype at = 0; at < bytes.size(); at += BlobSegment) {
            const auto length = (unsigned short)std::min<qsizetype>(BlobSegment, bytes.size() - at);
            if (isc_put_segment(status, &blob, length, bytes.constData() + at)) {
                // The error is built from status before the cancel, which uses a separate status
                // array, so the reported message is the write's own.
                const DatabaseError error =
                    FirebirdStatementError(m_session.m_db, status, m_sql, watch);
                ISC_STATUS_ARRAY ignored{};
                isc_cancel_blob(ignored, &blob);
                throw error;
            }
        }
        if (isc_close_blob(status, &blob))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        return id;
    }

    QByteArray readBlob(ISC_QUAD id, StatementWatch &watch)
    {
        ISC_STATUS_ARRAY status{};
        isc_db_handle attachment = m_session.m_attachment;
        isc_tr_handle transaction = m_session.m_transaction;
        isc_blob_handle blob = 0;
        if (isc_open_blob2(status, &attachment, &transaction, &blob, &id, 0, nullptr))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        QByteArray bytes;
        char buffer[BlobSegment];
        for (;;) {
            unsigned short length = 0;
            const ISC_STATUS rc = isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
            // A return of 0, or isc_segment for a segment longer than the buffer, both leave data
            // in the buffer, and the rest of a long segment arrives on the next call;
            // isc_segstr_eof ends the read.
            if (rc != 0 && status[1] != isc_segment) {
                if (status[1] == isc_segstr_eof)
                    break;
                const DatabaseError error =
                    FirebirdStatementError(m_session.m_db, status, m_sql, watch);
                ISC_STATUS_ARRAY ignored{};
                isc_close_blob(ignored, &blob);
                throw error;
            }
            bytes.append(buffer, length);
        }
        if (isc_close_blob(status, &blob))
            throw FirebirdStatementError(m_session.m_db, status, m_sql, watch);
        return bytes;
    }

    // A reference: a statement must not outlive its session, whose attachment and transaction it
    // uses for every call.
    FirebirdSession &m_session;
    QString m_sql;
    isc_stmt_handle m_handle = 0;
    // Not a select: it may write.
    bool m_write = true;
    std::vector<char> m_in;
    std::vector<char> m_out;
    std::vector<Slot> m_inSlots;
    std::vector<Slot> m_outSlots;
    // For a wrapped select (readInlined): the columns handed on, and for each the column of its
    // long BLOB, or -1.
    int m_reported = -1;
    std::vector<int> m_longColumn;
};

// The session needs a live attachment, and a connection that is lost or already inside a
// transaction of its own is refused. A connection without a ConnectionState passes on the
// attachment alone.
bool FirebirdSession::available(const QSqlDatabase &db)
{
    if (AttachmentOf(db) == 0)
        return false;
    const ConnectionState *state = ConnectionState::of(db);
    return !state || (!state->lost() && state->transactionDepth() == 0);
}

// Gives nullptr when the connection cannot host a session. It retries once after recover only when
// the failure is a lost connection marked retryable, since nothing has run yet.
std::unique_ptr<FirebirdSession> FirebirdSession::begin(TTevConnection &connection, SqlTrace trace)
{
    connection.recover();
    if (!available(connection.database()))
        return nullptr;
    try {
        return std::make_unique<FirebirdSession>(connection.database(), trace);
    } catch (const DatabaseError &e) {
        // Found gone only now: nothing has been done yet, so once more on a new connection;
        // not after a server that did not answer, which would only be waited for again.
        if (e.failure() != DatabaseFailure::ConnectionLost || !e.retryable())
            throw;
    }
    connection.recover();
    if (!available(connection.database()))
        return nullptr;
    return std::make_unique<FirebirdSession>(connection.database(), std::move(trace));
}

FirebirdSession::FirebirdSession(QSqlDatabase db, SqlTrace trace)
    : m_db(std::move(db))
    , m_trace(std::move(trace))
    , m_state(ConnectionState::of(m_db))
    , m_attachment(AttachmentOf(m_db))
{
    // Refused before any call to the client library, so a non-Firebird or closed connection never
    // starts a transaction.
    if (m_attachment == 0)
        throw DatabaseError(DatabaseFailure::Other,
                            QStringLiteral("The connection is not an open Firebird connection."));
    ISC_STATUS_ARRAY status{};
    isc_db_handle attachment = m_attachment;
    isc_tr_handle transaction = 0;
    const std::vector<char> parameters =
        TransactionParameters(m_state ? m_state->lockWaitSeconds() : 0);
    StatementWatch watch(m_db, StatementWatch::Call::Other);
    // The transaction spans this single attachment, with the parameters built above; its handle is
    // stored only once it has started.
    if (isc_start_transaction(status, &transaction, 1, &attachment, short(parameters.size()),
                              parameters.data()))
        throw FirebirdStatementError(m_db, status, QStringLiteral("Cannot start a transaction"),
                                     watch);
    m_transaction = transaction;
    // Recording the transaction makes available() refuse another session on this connection until
    // end clears the record.
    if (m_state)
        m_state->enterTransaction();
}

FirebirdSession::~FirebirdSession()
{
    // Ending without a commit always rolls back whatever was not committed.
    end(false);
}

void FirebirdSession::commit()
{
    end(true);
}

void FirebirdSession::end(bool commit)
{
    // A second end, after commit or after the destructor, does nothing.
    if (m_transaction == 0)
        return;
    // Cached statements are dropped first, while their transaction still exists.
    m_statements.clear();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = m_transaction;
    std::optional<DatabaseError> error;
    if (commit) {
        StatementWatch watch(m_db, StatementWatch::Call::Commit);
        if (isc_commit_transaction(status, &transaction))
            error = FirebirdStatementError(m_db, status, QStringLiteral("Cannot commit"), watch);
    }
    // A failed commit is followed by a rollback. If even that fails, the transaction handle is
    // disconnected so the session lets it go.
    if (!commit || error) {
        StatementWatch watch(m_db, StatementWatch::Call::Other);
        ISC_STATUS_ARRAY rollback{};
        // A connection that is gone cannot roll back; its handle is let go.
        if (isc_rollback_transaction(rollback, &transaction))
            fb_disconnect_transaction(rollback, &transaction);
    }
    // The handle and the connection's record are cleared before the commit error is thrown, so the
    // ConnectionState stays balanced whichever way end leaves.
    m_transaction = 0;
    if (m_state)
        m_state->leaveTransaction();
    if (error)
        throw *error;
}

void FirebirdSession::selectEach(const QString &sql, const SqlBindings &bindings,
                                 const SqlColumnsReader &onColumns, const SqlRowReader &onRow)
{
    // The plain select is prepared first, only to learn its column names and kinds; it remains the
    // fallback.
    std::unique_ptr<Statement> statement = prepareNamed(sql, bindings);
    const std::vector<InlineColumn> kinds = statement->inlineColumns();
    const QString wrapped =
        InlineTextBlobsSql(sql, statement->columnNames(), kinds, ConnectionCharacterSet);
    if (!wrapped.isEmpty()) {
        try {
            // Prepared with the original text as context, so errors name the caller's select and
            // the trace records it only once.
            std::unique_ptr<Statement> inlined = prepareNamed(wrapped, bindings, sql);
            inlined->readInlined(kinds);
            statement = std::move(inlined);
        } catch (const DatabaseError &e) {
            // A select the engine does not take as a derived table is read as it stands.
            if (e.failure() != DatabaseFailure::Other)
                throw;
        }
    }
    statement->fetchEach(onColumns, onRow);
}

void FirebirdSession::run(const QString &sql, const SqlBindings &bindings)
{
    prepareNamed(sql, bindings)->execute();
}

PreparedSql &FirebirdSession::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<Statement>(*this, sql, sql));
    return **it;
}

std::unique_ptr<FirebirdSession::Statement>
FirebirdSession::prepareNamed(const QString &sql, const SqlBindings &bindings,
                              const QString &asWritten)
{
    // asWritten is empty for a caller's own statement, which is traced; a wrapped select passes
    // the original as asWritten and is not traced again.
    const QString &context = asWritten.isEmpty() ? sql : asWritten;
    if (m_trace && asWritten.isEmpty())
        m_trace(sql);
    if (m_transaction == 0)
        throw Error(QStringLiteral("The transaction has ended."));
    QStringList names;
    auto statement = std::make_unique<Statement>(*this, PositionalSql(sql, names), context);
    // Each placeholder is bound from the first binding whose name matches case-insensitively: :id
    // takes a binding named ID. A name used twice is bound at each of its positions, and a name
    // with no binding is bound as null.
    for (int i = 0; i < names.size(); ++i) {
        const auto it = std::find_if(bindings.begin(), bindings.end(), [&](const auto &b) {
            return b.first.compare(names[i], Qt::CaseInsensitive) == 0;
        });
        statement->bind(i, it != bindings.end() ? it->second : QVariant(), FieldType::String);
    }
    return statement;
}

} // namespace tev
