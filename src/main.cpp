#include "app/CommandLine.h"
#include "app/ui/CoverWindow.h"
#include "app/ui/MainWindows.h"
#include "app/ui/ProgramServices.h"
#include "platform/qt/Resources.h"
#include "platform/qt/WebEngineSetup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // The command line is read here and nowhere else: Qt and the embedded browser get the
    // program's name only, so no argument reaches them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const peldora::CommandLineAnswer answer = peldora::ReadCommandLine(arguments);
    if (!answer.run) {
        std::fputs(answer.out.toLocal8Bit().constData(), stdout);
        std::fputs(answer.err.toLocal8Bit().constData(), stderr);
        return answer.exitCode;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    peldora::PrepareWebEngineEnvironment();
    QApplication app(qtArgc, qtArgv);
    peldora::InitResources();
    QApplication::setApplicationName(QStringLiteral("Peldora"));
    QApplication::setApplicationVersion(peldora::ProgramNameAndVersion().section(u' ', 1));
    // Ties the windows to the menu entry (Wayland's app id) and gives them the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.peldora.Peldora"));
    QGuiApplication::setWindowIcon(peldora::ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    peldora::ProgramServices services;
    auto* cover = new peldora::CoverWindow(services.context());
    new peldora::MainWindows(services.context(), *cover); // owned by the cover
    cover->load();
    const int code = QApplication::exec();
    // Ending the program closes every window without its own close handling.
    qDeleteAll(QApplication::topLevelWidgets());
    return code;
}
