#pragma once
#include <QSize>

class QWidget;

namespace peldora {

// Opens a main window that has no placement of its own centred on its screen's available area,
// at the first-start share of it (see FirstStartGeometry), in the normal state, and not smaller
// than `least` (the size its controls need; the window's minimum size when empty).
void PlaceAtFirstStart(QWidget* window, const QSize& least = QSize());

} // namespace peldora
