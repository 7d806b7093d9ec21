#pragma once

#include <QByteArrayView>

namespace tev {

// Whether bytes are valid UTF-8 to their very end: a sequence cut off by the end counts as
// invalid, as it does for a reader that has the whole text.
bool IsValidUtf8(QByteArrayView bytes);

} // namespace tev
