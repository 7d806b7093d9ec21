/*
 * Picks the encoding for rewriting a sequence file from the existing file's byte-order mark, or
 * from its whole content when the setting writes a mark.
 */
#include "core/sequence/sequencefileencoding.h"

#include "platform/file/regularfile.h"
#include "platform/text/utf8validity.h"

#include <QFile>

namespace tev {

TEncoding::Ptr ReplacedFileEncoding(const QString &FileName, const TEncoding::Ptr &Setting)
{
    QFile file;
    if (!OpenRegularFile(file, FileName).isEmpty())
        return Setting;
    int preamble = 0;
    // peek does not move the read position, so readAll below still reads the file from its first
    // byte.
    if (TEncoding::Ptr marked = TEncoding::DetectByPreamble(file.peek(3), nullptr, preamble))
        return marked;
    if (Setting->GetPreamble().isEmpty())
        return Setting;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Setting;
    return IsValidUtf8(bytes) ? TEncoding::UTF8() : TEncoding::ANSI();
}

} // namespace tev
