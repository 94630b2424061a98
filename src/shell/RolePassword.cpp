/*
 * Finds the role password by trying the environment first and the ini file second, looking again
 * at each call.
 */
#include "shell/RolePassword.h"

#include "shell/DataModule_Library.h"

#include <QDir>
#include <QSettings>

namespace finctb::shell {

QString rolePasswordSetting()
{
    const QString fromEnvironment = qEnvironmentVariable("FINCTB_ROLE_PASSWORD");
    // Empty text counts as unset here, so clearing the variable makes the file's value apply.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString path = qEnvironmentVariable("FINCTB_CONFIG");
    if (path.isEmpty())
        path = QDir(TDataModule_Library::hostExecutableFolder())
                   .filePath(QStringLiteral("finctb.ini"));
    if (!QFile::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(QStringLiteral("database/role_password")).toString();
}

} // namespace finctb::shell
