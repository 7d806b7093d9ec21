#pragma once

// Characters that a sequence file's encoding cannot hold. The file gets the encoding's
// replacement for each ("?") while the database keeps them, so a save says which before it
// writes anything and lets the user cancel; a save that nobody could ask fails.

#include "platform/error.h"

#include <QString>

namespace tev {

// A save that was not made because the file's encoding cannot hold some of its characters.
// Nothing of it was written. Declined tells that the user was asked and chose not to save.
class UnencodableTextError : public Error
{
public:
    explicit UnencodableTextError(const QString &Message, bool Declined = false)
        : Error(Message)
        , m_declined(Declined)
    {}
    bool declined() const noexcept { return m_declined; }

private:
    bool m_declined;
};

// What the owner of a project answered when a save found such characters.
enum class TUnencodableAnswer {
    NotAsked, // nobody was asked (a script runs): the save fails with UnencodableTextError
    Write,    // write them as the encoding's replacement
    Cancel,   // write nothing and keep the changes in memory
};

// The characters for a message, each quoted with its code point: "Ł" (U+0141), "≤" (U+2264).
QString UnencodableCharacterList(const QString &Characters);

} // namespace tev
