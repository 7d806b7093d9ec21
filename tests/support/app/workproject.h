#pragma once

#include <QString>

namespace tev {
class TTevDataModule;
}

namespace tev::test {

// Stores a work project built on one master: its name is its file name, its rows rows of the
// master (labels L00001.., NOMINAL 1), and the master is its reference.
void StoreWorkOfMaster(TTevDataModule &data, const QString &fileName, const QString &masterFileName,
                       int rows);

} // namespace tev::test
