#pragma once
#include <QSize>
#include <QString>

class QComboBox;
class QWidget;

namespace peldora {

// Widens a combo box's drop-down list to its longest entry, within the screen.
void FitComboDropWidth(QComboBox* combo);

// Whether a top-level window of that object name (any letter case) exists, shown or hidden.
bool IsFormLoaded(const QString& windowName);

// Opens a main window that has no placement of its own centred on its screen's available area,
// at the first-start share of it (see FirstStartGeometry), in the normal state, and not smaller
// than `least` (the size its controls need; the window's minimum size when empty).
void PlaceAtFirstStart(QWidget* window, const QSize& least = QSize());

} // namespace peldora
