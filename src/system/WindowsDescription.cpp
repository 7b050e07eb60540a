/*
 * Writes facts about the running system into the CurrentVersion key of both views, and builds a
 * one-line description back from that key. PublishSystemVersion must run before
 * WindowsDescription, or the description falls back to the kernel version. The reads use the
 * registry's default view, and the publisher fills both views with the same values.
 * DetermineBitness answers "32" or "64" from the reported system types.
 */
#include "system/WindowsDescription.h"
#include "common/Text.h"
#include "platform/SystemFacts.h"
#include "system/Registry.h"

namespace peldora {

void PublishSystemVersion(Registry& registry, const SystemFacts& facts) {
    for (const QString& view : {QStringLiteral("32"), QStringLiteral("64")}) {
        registry.ensureKey(kCurrentVersionKey, view);
        // Empty facts write nothing, so a value set earlier in that key stays.
        if (!facts.productName.isEmpty())
            registry.setStringForSystem(kCurrentVersionKey, QStringLiteral("ProductName"),
                                        facts.productName, view);
        if (!facts.release.isEmpty()) {
            registry.setStringForSystem(kCurrentVersionKey, QStringLiteral("CurrentVersion"),
                                        facts.release, view);
            registry.setStringForSystem(kCurrentVersionKey, QStringLiteral("ReleaseId"),
                                        facts.release, view);
        }
        const QString kernel = facts.kernelVersion;
        registry.setStringForSystem(kCurrentVersionKey, QStringLiteral("CurrentBuildNumber"),
                                    kernel.section(u'-', 0, 0), view);
        registry.setStringForSystem(kCurrentVersionKey, QStringLiteral("BuildLab"), kernel, view);
    }
}

QString WindowsDescription(const Registry& registry, const SystemFacts& facts) {
    const auto read = [&](const QString& name) {
        return registry.readString(kCurrentVersionKey, name);
    };
    const QString product = read(QStringLiteral("ProductName"));
    if (product == Registry::kError) {
        // No product name: the kernel version names the system, as a file version would.
        return facts.kernelVersion.isEmpty() ? QStringLiteral("Unknown System Version!")
                                             : QStringLiteral("Linux ") + facts.kernelVersion;
    }
    const QString currentVersion = read(QStringLiteral("CurrentVersion"));
    const QString buildNumber = read(QStringLiteral("CurrentBuildNumber"));
    QString release = read(QStringLiteral("ReleaseId"));
    if (release == Registry::kError) release = currentVersion;
    const QString buildLab = read(QStringLiteral("BuildLab"));
    const QString servicePack = read(QStringLiteral("CSDVersion"));
    const QString ubr = registry.readDword(kCurrentVersionKey, QStringLiteral("UBR"));
    QString build;
    // PublishSystemVersion writes neither UBR nor CSDVersion, so with only its values the build
    // part is BuildLab. For example, product "Example OS", release "12" and kernel
    // "6.1.0-13-amd64" read "Example OS 版本:12 (内部版本:6.1.0-13-amd64)".
    if (ubr != Registry::kError)
        build = buildNumber + u'.' + ubr;
    else if (servicePack != Registry::kError)
        build = buildLab + QStringLiteral(" : ") + servicePack;
    else
        build = buildLab;
    return product + QStringLiteral(" 版本:") + release + QStringLiteral(" (内部版本:") + build +
           u')';
}

QString DetermineBitness(const SystemFacts& facts) {
    QStringList answers;
    for (const QString& type : facts.systemTypes) {
        const QString t = TrimSpaces(type);
        if (!t.isEmpty()) answers << t;
    }
    // Non-empty trimmed types are joined with ";" and searched for "x64" in any case, so
    // "x64-based PC" counts.
    if (answers.join(u';').contains(QStringLiteral("x64"), Qt::CaseInsensitive))
        return QStringLiteral("64");
    return facts.emulated32On64 ? QStringLiteral("64") : QStringLiteral("32");
}

} // namespace peldora
