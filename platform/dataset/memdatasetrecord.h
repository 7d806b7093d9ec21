#pragma once

// The records of MemDataSet and what its change tracking keeps of them (internal to the dataset).

#include "platform/dataset/memdataset.h"
#include "platform/dataset/recordvalues.h"

#include <optional>

namespace tev {

struct MemDataSet::Record
{
    Bookmark id = 0;
    RecordValues values;
    // The values before the first logged change; set only while the change log records.
    std::optional<RecordValues> original;
    bool loggedInsert = false;
};

struct MemDataSet::TrackedRecord
{
    bool inserted = false;
    bool deleted = false;
    // The values before the first change since the clear; none for a record new since.
    std::optional<RecordValues> before;
};

} // namespace tev
