#pragma once

#include <QString>

namespace finctb::shell {

// The installation's password of the database role TALOR_USER. It lives outside the code:
// the environment variable FINCTB_ROLE_PASSWORD, or the key role_password of the [database]
// group of finctb.ini beside the host executable (or the file FINCTB_CONFIG names).
// Empty when neither is set. Never logged.
QString rolePasswordSetting();

} // namespace finctb::shell
