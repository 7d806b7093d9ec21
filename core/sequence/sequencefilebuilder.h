#pragma once

#include "core/sequence/compactlines.h"
#include "platform/text/tencoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>

// The bytes of a sequence file, made as its lines are written: the encoding's byte-order mark,
// then each line followed by CR LF, exactly as the encoding's GetBytes gives the whole text.
// A save makes them before it writes anything, so that what the encoding cannot hold is known
// first.
namespace tev {

// What a write makes of a sequence file.
struct SequenceFileContent
{
    // The file's bytes, byte-order mark included.
    QByteArray bytes;
    // The file's lines, as the file holds them.
    std::shared_ptr<const CompactLines> lines;
    // The characters the encoding cannot hold, each written as its replacement ("?"): each
    // once, in the order in which they first appear.
    QString unencodable;
};

class SequenceFileBuilder
{
public:
    explicit SequenceFileBuilder(TEncoding::Ptr encoding);

    // Appends text to the line being written.
    void append(QStringView text) { m_text += text; }
    // Ends the line with CR LF.
    void endLine() { m_text += QLatin1String("\r\n"); }
    void addLine(QStringView line)
    {
        append(line);
        endLine();
    }

    // The content written so far; the builder is left empty.
    SequenceFileContent take();

private:
    TEncoding::Ptr m_encoding;
    QString m_text;
};

} // namespace tev
