/*
 * Seeds the database with a work project that references one master: it writes the header and
 * characteristic datasets through the data module, then links the master to the stored project
 * row.
 */
#include "workproject.h"

#include "core/db/tevdatamodule.h"
#include "core/project/projectdatasets.h"
#include "platform/dataset/memdataset.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace tev::test {

void StoreWorkOfMaster(TTevDataModule &data, const QString &fileName, const QString &masterFileName,
                       int rows)
{
    MemDataSet header;
    MemDataSet chars;
    CreateProjectDataSet(header);
    CreateCharDataSet(chars);
    header.append();
    header.fieldByName("PROJECTNAME").setAsString(fileName);
    header.fieldByName("FILENAME").setAsString(fileName);
    header.post();
    for (int i = 1; i <= rows; ++i) {
        chars.append();
        chars.fieldByName("CHARID").setAsInteger(i);
        // Labels are five digits wide and zero padded: i = 7 gives L00007, so up to 99999 they
        // sort in row order.
        chars.fieldByName("LABEL").setAsString(QString("L%1").arg(i, 5, 10, QChar('0')));
        chars.fieldByName("FEATURE").setAsString("F");
        chars.fieldByName("REF_FILENAME").setAsString(masterFileName);
        chars.fieldByName("NOMINAL").setAsFloat(1);
        chars.fieldByName("DECIMALS").setAsInteger(3);
        chars.fieldByName("ACTIVE").setAsInteger(1);
        chars.post();
    }
    data.WriteProject(fileName, header, chars, TTevDBUpdateMode::dbumSaveAll);
    // The new project's id is looked up by file name; if no row is found, the assertion returns
    // before the reference is added.
    QSqlQuery id(data.Database()->database());
    id.prepare("select PROJECTID from PROJECTS where FILENAME = ?");
    id.addBindValue(fileName);
    ASSERT_TRUE(id.exec() && id.next());
    data.AddRefProject(id.value(0).toInt(), masterFileName, "M");
}

} // namespace tev::test
