#pragma once
#include "record/RecordExportFile.h"

#include <QList>
#include <functional>

class QMenu;

namespace peldora {

class Dialogs;

// What a list lends its record commands.
struct RecordMenuHooks {
    // The rows' records: every row, or the selected ones.
    std::function<QList<RecordEntry>(bool selectedOnly)> entries;
    Dialogs* dialogs = nullptr;
    // "补全文献信息" on the selected rows; the entry is left out when unset.
    std::function<void()> completeSelected;
};

// Adds the record commands to a list's menu: "导出RIS..." and "导出BibTeX..." (each with
// "全部" and "选中项") and "补全文献信息". Object names: menu导出RIS全部, menu导出RIS选中项,
// menu导出BibTeX全部, menu导出BibTeX选中项, menu补全文献信息.
void AddRecordCommands(QMenu* menu, const RecordMenuHooks& hooks);

} // namespace peldora
