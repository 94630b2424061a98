/*
 * Answers each call by looking in the environment first and in an ini file second, so both public
 * functions share one lookup. They differ only in how the text found becomes a value.
 */
#include "shell/InstallationSettings.h"

#include "shell/DataModule_Library.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

namespace finctb::shell {

namespace {

QString setting(const char* environmentVariable, const QString& key)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
    // A variable set to empty text counts as unset, so the file still gets its turn.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString path = qEnvironmentVariable("FINCTB_CONFIG");
    if (path.isEmpty())
        path = QDir(TDataModule_Library::hostExecutableFolder())
                   .filePath(QStringLiteral("finctb.ini"));
    if (!QFile::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(key).toString();
}

} // namespace

QString rolePasswordSetting()
{
    return setting("FINCTB_ROLE_PASSWORD", QStringLiteral("database/role_password"));
}

int partConnectionsSetting()
{
    constexpr int kDefault = 2;
    constexpr int kMost = 8;
    bool ok = false;
    const int count =
        setting("FINCTB_PART_CONNECTIONS", QStringLiteral("database/part_connections"))
            .trimmed()
            .toInt(&ok);
    // toInt fails on empty text, so no setting and "abc" both give 2. Numbers are clamped instead:
    // "12" becomes 8 and "-1" becomes 0.
    return ok ? std::clamp(count, 0, kMost) : kDefault;
}

} // namespace finctb::shell
