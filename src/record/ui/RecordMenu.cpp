/*
 * Fills a list's menu with the RIS and BibTeX export submenus and, only when that hook is set, the
 * completion command. Each action calls back into the hooks the list supplied.
 */
#include "record/ui/RecordMenu.h"

#include <QAction>
#include <QMenu>

namespace peldora {

void AddRecordCommands(QMenu* menu, const RecordMenuHooks& hooks) {
    const auto exportMenu = [&](const QString& caption, const QString& name, RecordFormat format) {
        QMenu* sub = menu->addMenu(caption);
        sub->setObjectName(QStringLiteral("menu") + name);
        // Each format gets a 全部 action (selected false) and then a 选中项 action (selected true).
        for (const bool selected : {false, true}) {
            QAction* a = sub->addAction(selected ? QStringLiteral("选中项") : QStringLiteral("全部"));
            a->setObjectName(QStringLiteral("menu") + name +
                             (selected ? QStringLiteral("选中项") : QStringLiteral("全部")));
            // The hooks are copied into the lambda, so the actions keep working after the caller's
            // struct is gone. With no entries hook or no dialogs, an action does nothing.
            QObject::connect(a, &QAction::triggered, menu, [hooks, selected, format] {
                if (hooks.entries && hooks.dialogs)
                    ExportRecords(hooks.entries(selected), format, *hooks.dialogs);
            });
        }
    };
    exportMenu(QStringLiteral("导出RIS..."), QStringLiteral("导出RIS"), RecordFormat::Ris);
    exportMenu(QStringLiteral("导出BibTeX..."), QStringLiteral("导出BibTeX"), RecordFormat::BibTeX);
    if (hooks.completeSelected) {
        QAction* a = menu->addAction(QStringLiteral("补全文献信息"));
        a->setObjectName(QStringLiteral("menu补全文献信息"));
        QObject::connect(a, &QAction::triggered, menu, hooks.completeSelected);
    }
}

} // namespace peldora
