#pragma once

#include <QByteArray>
#include <QString>

namespace finctb::db {

class Connection;

// The answer to the host database's role challenge: HMAC-SHA256 of the challenge's text,
// keyed with bcrypt(password, setting), in lower-case hex. Empty when bcrypt refuses the
// setting. The password itself never leaves the process.
QByteArray roleChallengeAnswer(const QString& password, const QByteArray& setting,
                               const QByteArray& challenge);

// Takes `role` on `connection` by answering the server's challenge with `password`; throws
// the server's refusal.
void setRoleByChallenge(Connection& connection, const QString& role, const QString& password);

} // namespace finctb::db
