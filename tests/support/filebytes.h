#pragma once

#include <QByteArray>
#include <QString>

namespace tev::test {

// A file's bytes; empty when it cannot be read.
QByteArray ReadBytes(const QString &path);
// Writes the file whole; a failure fails the test.
void WriteBytes(const QString &path, const QByteArray &bytes);

} // namespace tev::test
