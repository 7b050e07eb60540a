#pragma once
// Transfers that only say whether they are busy, for the guards of the run state.
#include "download/schedule/TransferMethods.h"

namespace peldora::test {

class BusyTransfers : public TransferMethods {
public:
    bool executing = false; // the single-connection transfer
    int instances = 0;      // parallel downloaders alive

    bool singleExecuting() const override { return executing; }
    void Inet下载当前文件(RowId) override {}
    void cancelSingle() override {}
    bool slotBusy(int) const override { return false; }
    int instanceCount() const override { return instances; }
    void 多线程下载(int, RowId, const QString&, const QString&) override {}
    void unloadAll() override {}
    bool isPathReserved(const QString&) const override { return false; }
};

} // namespace peldora::test
