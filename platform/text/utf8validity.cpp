#include "platform/text/utf8validity.h"

#include <QStringDecoder>

namespace tev {

bool IsValidUtf8(QByteArrayView bytes)
{
    // A stateless decoder counts a sequence cut off by the end of the bytes as an error, where a
    // stateful one would keep it for a next chunk that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString probe = utf8(bytes); // decoding is lazy; this runs it
    return !utf8.hasError();
}

} // namespace tev
