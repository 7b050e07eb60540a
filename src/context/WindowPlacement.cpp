/*
 * Moves a window's placement, kept in twips, between WindowGeometry and the settings store, in one
 * section per window name. A save stores the screen description with the rectangle, or "0*0" alone
 * when maximized. A restore gives the rectangle back only when the stored screen text equals the
 * current one; otherwise the window comes back maximized. FirstStartGeometry computes the centred
 * rectangle for a window with no placement.
 */
#include "context/WindowPlacement.h"
#include "context/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace peldora {

QString ScreenDescription(long widthTwips, long heightTwips) {
    // For example, 19200 by 15360 twips divided by 15 give "1280*1024".
    const auto px = [](long twips) { return std::lround(double(twips) / kTwipsPerPixel); };
    return QString::number(px(widthTwips)) + u'*' + QString::number(px(heightTwips));
}

void SaveWindowPlacement(SettingsStore& store, const QString& windowName,
                         const WindowGeometry& geometry, const QString& screen) {
    if (geometry.maximized) {
        // The old rectangle keys stay, but "0*0" does not match a nonzero screen's description, so
        // the restore maximizes.
        store.WriteSetting(windowName, keys::kResolution, QStringLiteral("0*0"));
        return;
    }
    store.WriteSetting(windowName, keys::kResolution, screen);
    store.WriteSetting(windowName, keys::kTop, QString::number(geometry.top));
    store.WriteSetting(windowName, keys::kLeft, QString::number(geometry.left));
    store.WriteSetting(windowName, keys::kWidth, QString::number(geometry.width));
    store.WriteSetting(windowName, keys::kHeight, QString::number(geometry.height));
}

WindowGeometry RestoreWindowPlacement(const SettingsStore& store, const QString& windowName,
                                      const QString& screen) {
    WindowGeometry g;
    // "000" cannot come from ScreenDescription, which always holds a '*', so stored turns false
    // only when no resolution entry exists.
    const QString stored = store.ReadSetting(windowName, keys::kResolution, QStringLiteral("000"));
    if (stored != screen) {
        g.maximized = true;
        g.stored = stored != QLatin1String("000");
        return g;
    }
    // A stored value that is not a number counts as its default.
    const auto read = [&](const QString& key, long fallback) {
        bool ok = false;
        const long v = store.ReadSetting(windowName, key, QString::number(fallback)).toLong(&ok);
        return ok ? v : fallback;
    };
    // Minimums are in twips: width 4000 is about 267 px and height 3000 is 200 px. A stored width
    // of 2000 becomes 4000, and a negative top becomes 0.
    g.top = std::max(0L, read(keys::kTop, 100));
    g.left = std::max(0L, read(keys::kLeft, 100));
    g.width = std::max(4000L, read(keys::kWidth, 15000));
    g.height = std::max(3000L, read(keys::kHeight, 10000));
    return g;
}

QRect FirstStartGeometry(const QRect& available, const QSize& minimum) {
    // With no screen area, the window gets its minimum size at the origin.
    if (available.isEmpty()) return QRect(QPoint(0, 0), minimum);
    const auto side = [](int area, int least) {
        // For example, an area of 1920 with a least of 800 gives lround(1536) = 1536. A least of
        // 2000 is capped at 1920 by the outer min.
        return std::min(area, std::max(least, int(std::lround(area * kFirstStartShare))));
    };
    const int w = side(available.width(), minimum.width());
    const int h = side(available.height(), minimum.height());
    // Centring continues the example: x + (1920 - 1536) / 2 gives x + 192.
    return QRect(available.x() + (available.width() - w) / 2,
                 available.y() + (available.height() - h) / 2, w, h);
}

} // namespace peldora
