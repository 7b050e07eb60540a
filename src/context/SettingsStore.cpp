/*
 * Keeps text settings in an INI file through QSettings, each under the address
 * "Peldora/section/key", with any slash or backslash inside a section or key escaped so it stays
 * one name. A read falls back to the caller's default only when the key is absent. Each write is
 * synced to the file at once. NumberText gives numbers their stored text form.
 */
#include "context/SettingsStore.h"

#include <QSettings>
#include <QStandardPaths>

namespace peldora {

namespace {
// QSettings reads "a/b" as a group path; the store's names are flat, so "/" and "\" are kept
// inside one name.
QString FlatName(QString name) {
    name.replace(u'\\', QStringLiteral("%5C"));
    name.replace(u'/', QStringLiteral("%2F"));
    return name;
}
// For example, section "设置" and key "a/b" give "Peldora/设置/a%2Fb".
QString Address(const QString& section, const QString& key) {
    return SettingsStore::kApplication + u'/' + FlatName(section) + u'/' + FlatName(key);
}
} // namespace

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Peldora/Peldora.ini");
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key,
                                   const QVariant& defaultValue) const {
    const QVariant value = m_settings->value(Address(section, key));
    // An absent key gives an invalid QVariant. A stored empty text is valid, so it comes back
    // empty rather than as the default.
    if (!value.isValid()) return defaultValue.toString();
    return value.toString();
}

void SettingsStore::WriteSetting(const QString& section, const QString& key,
                                 const QVariant& value) {
    m_settings->setValue(Address(section, key), value.toString());
    m_settings->sync();
}

// Precision 15 keeps at most 15 significant digits, so 1/3 becomes "0.333333333333333"; very large
// values switch to exponent form, as 1e20 gives "1e+20".
QString NumberText(double value) { return QString::number(value, 'g', 15); }

} // namespace peldora
