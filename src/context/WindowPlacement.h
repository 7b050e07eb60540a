#pragma once
#include <QRect>
#include <QSize>
#include <QString>

namespace peldora {

class SettingsStore;

// Twips, the unit the placement is stored in: 15 to a pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;

// Where a window is, in twips, and whether it is maximized.
struct WindowGeometry {
    bool maximized = false;
    long top = 0;
    long left = 0;
    long width = 0;
    long height = 0;
    // False when the window has no placement of its own yet (never closed before).
    bool stored = true;
};

// The screen as "width*height", each twips value divided by 15 and rounded.
QString ScreenDescription(long widthTwips, long heightTwips);

// Saves a window's placement under its name; a maximized window only records "0*0".
void SaveWindowPlacement(SettingsStore& store, const QString& windowName,
                         const WindowGeometry& geometry, const QString& screen);
// The placement to apply: maximized when the screen changed since the save (or the window was
// closed maximized), else the stored rectangle, raised to its minimums. A window that was never
// saved comes back maximized with stored == false, for the caller to open it at its first-start
// size instead.
WindowGeometry RestoreWindowPlacement(const SettingsStore& store, const QString& windowName,
                                      const QString& screen);

// The share of the available screen area a main window takes when it has no placement of its own.
inline constexpr double kFirstStartShare = 0.8;

// Where a main window opens when it has no placement of its own: centred on the available area
// (the screen less panels and docks), kFirstStartShare of its width and height, not below the
// window's minimum size, and never larger than the area itself.
QRect FirstStartGeometry(const QRect& available, const QSize& minimum = QSize());

} // namespace peldora
