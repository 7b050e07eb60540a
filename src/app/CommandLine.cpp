/*
 * Turns the argument list into a CommandLineAnswer: run the windows, print the version or the
 * usage text, or refuse with exit code 2.
 */
#include "app/CommandLine.h"
#include "Version.h"

namespace peldora {

QString ProgramNameAndVersion() {
    return QStringLiteral("Peldora %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch);
}

QString UsageText() {
    return QStringLiteral(
        "Usage: peldora [--help | --version]\n"
        "Peldora searches J-STAGE in an embedded browser, collects the result entries that have a\n"
        "PDF link and downloads the PDFs. Started without arguments it opens its cover window;\n"
        "--version prints the name and version, --help prints this text.\n");
}

CommandLineAnswer ReadCommandLine(const QStringList& arguments) {
    CommandLineAnswer a;
    // Only the program path means an answer that starts the windows, with nothing printed.
    if (arguments.size() <= 1) return a;
    a.run = false;
    const QString& first = arguments.at(1);
    if (arguments.size() == 2 && first == QLatin1String("--version")) {
        a.out = ProgramNameAndVersion() + u'\n';
    } else if (arguments.size() == 2 && (first == QLatin1String("--help") || first == QLatin1String("-h"))) {
        a.out = UsageText();
    } else {
        // The first argument that is not understood is named; a lone option is still refused
        // when more follow it.
        QString unknown = first;
        // This branch is reached with a known option first only when more than two arguments
        // exist, so at(2) is in range. For example, "-h x" names "x", while "--foo --help" names
        // "--foo".
        if (first == QLatin1String("--version") || first == QLatin1String("--help") ||
            first == QLatin1String("-h"))
            unknown = arguments.at(2);
        a.err = QStringLiteral("peldora: unknown argument: %1\n").arg(unknown) + UsageText();
        a.exitCode = 2;
    }
    return a;
}

} // namespace peldora
