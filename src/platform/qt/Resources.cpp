/*
 * Registers the compiled-in Qt resources and assembles the program icon from its bundled PNG
 * sizes.
 */
#include "platform/qt/Resources.h"

#include <QSize>
#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace, so it is wrapped here and called from
// inside the namespace below.
static void InitPeldoraResources() { Q_INIT_RESOURCE(resources); }

namespace peldora {
void InitResources() { InitPeldoraResources(); }
QIcon ProgramIcon() {
    QIcon icon;
    // Each size is added with its own dimensions, so Qt can pick the closest image for each place
    // the icon is drawn.
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/org.peldora.Peldora.png").arg(size),
                     QSize(size, size));
    return icon;
}
} // namespace peldora
