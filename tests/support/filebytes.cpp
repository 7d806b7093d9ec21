/*
 * Reads and writes whole files for tests: a failed read yields empty bytes, while a failed open or
 * short write fails the test.
 */
#include "filebytes.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tev::test {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace tev::test
