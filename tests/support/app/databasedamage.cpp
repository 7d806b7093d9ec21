#include "support/app/databasedamage.h"

#include <QFile>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace tev::test {

namespace {

constexpr qint64 PageSize = 8192;
constexpr char DataPage = 5;
constexpr char IndexPage = 7;

} // namespace

void MarkAUsedPageFree(const QString &file)
{
    constexpr qint64 InventoryBits = 28; // after the page header and three counters
    QFile db(file);
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    ASSERT_TRUE(db.seek(PageSize + InventoryBits));
    char bits = 0;
    ASSERT_TRUE(db.getChar(&bits));
    ASSERT_TRUE(db.seek(PageSize + InventoryBits));
    ASSERT_TRUE(db.putChar(char(bits | 0x08)));
}

void BreakALeftSiblingPointer(const QString &file)
{
    constexpr qint64 LeftSibling = 20; // after the page header and the right sibling
    QFile db(file);
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    // The newest index has the last pages of the file.
    for (qint64 page = db.size() / PageSize - 1; page > 0; --page) {
        ASSERT_TRUE(db.seek(page * PageSize));
        const QByteArray header = db.read(LeftSibling + 4);
        const quint32 left = qFromLittleEndian<quint32>(header.constData() + LeftSibling);
        if (header.at(0) != IndexPage || left == 0)
            continue;
        const quint32 wrong = qToLittleEndian<quint32>(quint32(page));
        ASSERT_TRUE(db.seek(page * PageSize + LeftSibling));
        ASSERT_EQ(db.write(reinterpret_cast<const char *>(&wrong), 4), 4);
        return;
    }
    FAIL() << "no index page with a left neighbour";
}

namespace {

// A data page: the page header, its sequence in the table, the table's id, the count of its
// records and then for each record its offset and length on the page. A record: its
// transaction, back version page and line, flags and format, then its bytes.
constexpr qint64 Relation = 20;
constexpr qint64 Count = 22;
constexpr qint64 FirstOffset = 24;
constexpr int BackPage = 4;
constexpr int BackLine = 8;
constexpr int Flags = 10;
constexpr int RecordHeader = 13;
constexpr quint16 BackVersionFlag = 2;

// Calls change with the bytes of each data page of the table until it returns true, and writes
// the page back then.
void ChangeADataPage(const QString &file, int relationId,
                     const std::function<bool(QByteArray &)> &change)
{
    QFile db(file);
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    for (qint64 page = 1; page < db.size() / PageSize; ++page) {
        ASSERT_TRUE(db.seek(page * PageSize));
        QByteArray bytes = db.read(PageSize);
        if (bytes.at(0) != DataPage ||
            qFromLittleEndian<quint16>(bytes.constData() + Relation) != relationId ||
            !change(bytes))
            continue;
        ASSERT_TRUE(db.seek(page * PageSize));
        ASSERT_EQ(db.write(bytes), PageSize);
        return;
    }
    FAIL() << "no data page of the table " << relationId << " to change";
}

} // namespace

void CutARecordShort(const QString &file, int relationId)
{
    ChangeADataPage(file, relationId, [](QByteArray &page) {
        if (qFromLittleEndian<quint16>(page.constData() + Count) == 0)
            return false;
        const int offset = qFromLittleEndian<quint16>(page.constData() + FirstOffset);
        const int length = qFromLittleEndian<quint16>(page.constData() + FirstOffset + 2);
        // The bytes come in runs, each a count and that many bytes (or, counted negative, one
        // byte repeated).
        int lastRun = RecordHeader;
        for (int run = RecordHeader; run < length;) {
            lastRun = run;
            const qint8 count = qint8(page.at(offset + run));
            run += 1 + (count >= 0 ? count : 1);
        }
        qToLittleEndian<quint16>(quint16(lastRun), page.data() + FirstOffset + 2);
        return true;
    });
}

void OrphanBackVersions(const QString &file, int relationId)
{
    ChangeADataPage(file, relationId, [](QByteArray &page) {
        const int records = qFromLittleEndian<quint16>(page.constData() + Count);
        bool changed = false;
        for (int slot = 0; slot < records; ++slot) {
            const char *entry = page.constData() + FirstOffset + 4 * slot;
            const int offset = qFromLittleEndian<quint16>(entry);
            const int length = qFromLittleEndian<quint16>(entry + 2);
            char *record = page.data() + offset;
            if (length == 0 ||
                (qFromLittleEndian<quint16>(record + Flags) & BackVersionFlag) != 0 ||
                qFromLittleEndian<quint32>(record + BackPage) == 0)
                continue;
            qToLittleEndian<quint32>(0, record + BackPage);
            qToLittleEndian<quint16>(0, record + BackLine);
            changed = true;
        }
        return changed;
    });
}

} // namespace tev::test
