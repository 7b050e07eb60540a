/*
 * Takes the window's screen, or the primary one, leaves the maximized state, and sets the
 * FirstStartGeometry rectangle using the larger of the window's minimum size and least.
 */
#include "context/ui/FirstStartPlacement.h"
#include "context/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace peldora {

void PlaceAtFirstStart(QWidget* window, const QSize& least) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    window->setGeometry(FirstStartGeometry(area, window->minimumSize().expandedTo(least)));
}

} // namespace peldora
