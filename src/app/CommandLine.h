#pragma once
#include <QString>
#include <QStringList>

namespace peldora {

// What the command line asks for. The program takes no arguments besides --help and --version;
// anything else is refused.
struct CommandLineAnswer {
    bool run = true;     // start the windows; false: print and exit
    int exitCode = 0;    // when not running
    QString out;         // text for standard output
    QString err;         // text for standard error
};

// "Peldora 1.2.3"
QString ProgramNameAndVersion();
// The one usage paragraph of --help.
QString UsageText();
// arguments: the whole command line, the program's own path first.
CommandLineAnswer ReadCommandLine(const QStringList& arguments);

} // namespace peldora
