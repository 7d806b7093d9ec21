/*
 * Reads one project in a single left-joined statement and folds the rows into a StoredProject.
 * ReadStoredProject takes every characteristic of the project, ReadMasterRows only those whose
 * REF_FILENAME names the master, and both hand the query to Read.
 */
#include "storedproject.h"

#include "core/db/tevdatamodule.h"
#include "core/project/projectdatasets.h"
#include "platform/dataset/memdataset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace tev::test {

namespace {

// With the left join, a project without matching characteristics still yields one row whose LABEL
// is null: it sets exists but adds no rows. PARAMS repeats on every row, and the set keeps its
// marker once: "MARKER=12" gives 12.
StoredProject Read(QSqlQuery &query, bool withProjectRow)
{
    StoredProject result;
    QSet<QString> labels;
    while (query.next()) {
        result.exists = true;
        // ReadMasterRows passes false, so only its characteristic rows give markers and the
        // project row's marker is left out.
        if (withProjectRow) {
            const QString params = QString::fromUtf8(query.value(0).toByteArray());
            if (params.startsWith(QLatin1String("MARKER=")))
                result.markers.insert(params.mid(7).toInt());
        }
        if (query.value(1).isNull())
            continue;
        ++result.rows;
        labels.insert(query.value(1).toString());
        // NOMINAL is rounded to the marker, so a stored 12.0 counts as 12.
        result.markers.insert(qRound(query.value(2).toDouble()));
    }
    result.distinctLabels = int(labels.size());
    return result;
}

} // namespace

StoredProject ReadStoredProject(const QSqlDatabase &db, const QString &fileName)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare("select p.PARAMS, c.LABEL, c.NOMINAL from PROJECTS p "
                  "left join CHARACTERISTICS c on c.PROJECTID = p.PROJECTID "
                  "where p.FILENAME = :FILENAME");
    query.bindValue(":FILENAME", fileName);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    return Read(query, true);
}

StoredProject ReadMasterRows(const QSqlDatabase &db, const QString &fileName,
                             const QString &masterFileName)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare("select p.PARAMS, c.LABEL, c.NOMINAL from PROJECTS p "
                  "left join CHARACTERISTICS c on c.PROJECTID = p.PROJECTID "
                  " and c.REF_FILENAME = :REF_FILENAME "
                  "where p.FILENAME = :FILENAME");
    query.bindValue(":REF_FILENAME", masterFileName);
    query.bindValue(":FILENAME", fileName);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    return Read(query, false);
}

} // namespace tev::test
