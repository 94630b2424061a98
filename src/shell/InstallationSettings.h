#pragma once

#include <QString>

// The installation's settings: an environment variable, else a key of finctb.ini beside the
// host executable (or the file FINCTB_CONFIG names).
namespace finctb::shell {

// The password of the database role TALOR_USER: FINCTB_ROLE_PASSWORD, or role_password of
// the [database] group. Empty when neither is set. Never logged.
QString rolePasswordSetting();

// How many connections of its own the library opens beside the host's to run the comparison
// in parts: FINCTB_PART_CONNECTIONS, or part_connections of the [database] group; 2 when
// neither is set (or is no number), at most 8. 0 runs it as one statement on the host's
// connection.
int partConnectionsSetting();

} // namespace finctb::shell
