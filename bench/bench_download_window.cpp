// Fills the download window with rows in every status and shows it: prints how long the fill
// and the first paint take, then keeps the window up for the number of seconds given as the
// first argument (default 0) so it can be looked at or captured.
#include "Figure.h"
#include "download/ui/DownloadWindow.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace peldora;

namespace {

// One row's look: the size, received and percent texts are handed as they are to
// RowProgress::FromTexts, and they can be words as well as numbers.
struct Sample {
    const char* name;
    const char* type;
    const char* size;
    const char* received;
    const char* percent;
    RowStatus status;
};

// Ten samples covering waiting, downloading, completed, failed and skipped rows; main adds them
// twice, so the window gets 20 rows.
const Sample kSamples[] = {
    {"Thermal Properties of Rice Straw Composites", "pdf", "1843221", "1843221", "100%",
     RowStatus::Completed},
    {"A Study on Soil Erosion in Hokkaido", "pdf", "2290112", "1030550", "45%",
     RowStatus::Downloading},
    {"Seismic Response of Wooden Houses", "pdf", "", "", "", RowStatus::Waiting},
    {"Deep Learning for Protein Folding", "htm", "18432", "18432", "100%", RowStatus::Completed},
    {"Electrochemical Sensors Review", "pdf", "下载失败", "", "", RowStatus::Failed},
    {"Urban Heat Islands in Osaka", "pdf", "31457280", "", "大文件，跳过", RowStatus::Completed},
    {"Genome Analysis of Japanese Cedar", "pdf", "998001", "998001", "已存在，跳过",
     RowStatus::Completed},
    {"Coastal Sediment Transport", "pdf", "", "", "", RowStatus::Waiting},
    {"Nanoparticle Toxicity in Fish", "pdf", "未知", "120034", "", RowStatus::Failed},
    {"日本語論文のタイトル例", "pdf", "", "", "", RowStatus::Waiting},
};

} // namespace

int main(int argc, char** argv) {
    peldora::test::IsolateUserFolders();
    QApplication app(argc, argv);
    // toInt gives 0 for a missing or non-numeric argument, so by default the window closes as soon
    // as the event loop starts.
    const int holdSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    peldora::test::TestContext t;
    t.settings.WriteSetting(QStringLiteral("fFileDownload"), QStringLiteral("分辨率"),
                            QStringLiteral("0*0"));

    QElapsedTimer timer;
    timer.start();
    // The timer covers the window's construction as well as the fill.
    auto* window = new DownloadWindow(t.ctx());
    int n = 0;
    for (int round = 0; round < 2; ++round)
        for (const Sample& s : kSamples) {
            // The second round adds " II", so the two copies of a sample differ in name; their
            // keys already differ by n.
            const QString name = round == 0 ? QString::fromUtf8(s.name)
                                            : QString::fromUtf8(s.name) + QStringLiteral(" II");
            // n is both the number in the key and the row index passed to setProgress and
            // setStatus; this holds because the list starts empty and each AddRow here adds the
            // next row.
            window->list().AddRow(QStringLiteral("https://www.jstage.jst.go.jp/article/x/%1/_pdf").arg(n),
                           name, QString::fromUtf8(s.type), QStringLiteral("/home/user/12345/"),
                           QStringLiteral("https://www.jstage.jst.go.jp/result/global/-char/en"));
            DownloadList& list = window->list();
            list.setProgress(n, RowProgress::FromTexts(QString::fromUtf8(s.size),
                                                       QString::fromUtf8(s.received),
                                                       QString::fromUtf8(s.percent)));
            list.setStatus(n, s.status);
            ++n;
        }
    window->UpdateStatistics();
    window->setPanelText(2, QStringLiteral("正在下载:A Study on Soil Erosion in Hokkaido.pdf"));
    // Read before the window is shown; the second time, read after processEvents, also includes
    // showing and the first paint.
    const qint64 filled = timer.elapsed();
    // Without a window manager "maximized" means nothing; fill the screen instead.
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window->show();
    // One pass of the event loop, so the show and its first paint are handled before the time is
    // read.
    app.processEvents();
    std::printf("%d rows filled in %lld ms, shown in %lld ms\n", n, filled, timer.elapsed());
    PrintFigure("download window filled and shown", double(timer.elapsed()), "ms");
    std::fflush(stdout);
    // A delay of 0 fires on the first pass of app.exec(), so the window is closed at once unless
    // seconds were given.
    QTimer::singleShot(holdSeconds * 1000, &app, [window] {
        // The supervisor timer is stopped first, so it does not fire again while the list is
        // cleared and the window closed.
        window->state().supervisorTimer()->stop();
        window->list().Clear(); // no question on the way out
        window->close();
        QCoreApplication::quit();
    });
    // Returns once the single-shot above has called quit().
    return app.exec();
}
