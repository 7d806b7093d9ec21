#pragma once

#include <functional>

namespace tev {

class MemDataSet;

// Refuses, when a characteristic is posted, a text that its row of the sequence file cannot
// hold (a tab or a line break, rowtextbreaks.h): in the fields written as row values and in the
// values of the PARAMS lines that routine columns are written from. The error names the field
// (with the column it is shown as, where that differs), the PARAMS line and the character.
//
// The checks run while Active() is true, so that an owner can read stored rows as they are: an
// older run may have stored such a text, and its project must still open for the user to
// correct it (a save refuses to write it until then).
void GuardCharRowTexts(MemDataSet &Chars, std::function<bool()> Active);

} // namespace tev
