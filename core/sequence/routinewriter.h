#pragma once

// Writing the routine table of a sequence file (routinetable.h reads it).
namespace tev {

class MemDataSet;
class SequenceFileBuilder;

// Writes the rows of the active characteristics in the dataset's current order, each column's
// value followed by a TAB, one line each. The caller switches the filter off and sets the
// decimal separator to ".". Throws tev::Error for a characteristic whose label the reader would
// not read back (blank, or beginning with "$" once trimmed); the rows before it are written.
//
// A row as the reader kept it is written from the row's own characters, its fields where they
// lie; only the columns that the record keeps in fields of its own are read from the record.
void WriteRoutineRows(MemDataSet &Chars, SequenceFileBuilder &Out);

} // namespace tev
