#include "core/sequence/sequencefilebuilder.h"

namespace tev {

SequenceFileBuilder::SequenceFileBuilder(TEncoding::Ptr encoding)
    : m_encoding(encoding ? std::move(encoding) : TEncoding::ANSI())
{}

SequenceFileContent SequenceFileBuilder::take()
{
    SequenceFileContent content;
    const QByteArray preamble = m_encoding->GetPreamble();
    content.bytes = preamble + m_encoding->GetBytes(m_text);
    content.unencodable = m_encoding->Unencodable(m_text);
    // The lines as the file holds them: read back where the encoding changed the text.
    content.lines = std::make_shared<const CompactLines>(
        content.unencodable.isEmpty()
            ? CompactLines::fromText(m_text)
            : CompactLines::fromText(
                  m_encoding->GetString(QByteArrayView(content.bytes).sliced(preamble.size()))));
    m_text.clear();
    return content;
}

} // namespace tev
