#include "platform/db/RoleChallenge.h"

#include "platform/db/Query.h"

#include <QMessageAuthenticationCode>
#include <crypt.h>
#include <memory>

namespace finctb::db {

namespace {

// Overwrites the key material before the memory goes back to the allocator.
void wipe(void* data, std::size_t size)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

} // namespace

QByteArray roleChallengeAnswer(const QString& password, const QByteArray& setting,
                               const QByteArray& challenge)
{
    QByteArray phrase = password.toUtf8();
    auto data = std::make_unique<crypt_data>();
    const char* hashed = crypt_r(phrase.constData(), setting.constData(), data.get());
    wipe(phrase.data(), std::size_t(phrase.size()));
    // crypt_r fails with null or a text starting with '*' (never a valid hash).
    QByteArray key = hashed && *hashed != '*' ? QByteArray(hashed) : QByteArray();
    wipe(data.get(), sizeof(crypt_data));
    if (key.isEmpty())
        return {};
    const QByteArray answer =
        QMessageAuthenticationCode::hash(challenge, key, QCryptographicHash::Sha256).toHex();
    wipe(key.data(), std::size_t(key.size()));
    return answer;
}

void setRoleByChallenge(Connection& connection, const QString& role, const QString& password)
{
    Query q(connection);
    q.setSql({QStringLiteral("SELECT CONFIGURACAO, DESAFIO FROM TALOR.ROLE_CHALLENGE(:papel)")});
    q.bindText(QStringLiteral("papel"), role);
    q.open();
    const QByteArray setting = q.field(QStringLiteral("CONFIGURACAO")).asString().toLatin1();
    const QByteArray challenge = q.field(QStringLiteral("DESAFIO")).asString().toLatin1();
    q.close();
    q.setSql({QStringLiteral("SELECT TALOR.SET_ROLE_BY_CHALLENGE(:papel, :resposta)")});
    q.bindText(QStringLiteral("papel"), role);
    // An empty answer is refused by the server like a wrong one.
    q.bindText(QStringLiteral("resposta"),
               QString::fromLatin1(roleChallengeAnswer(password, setting, challenge)));
    q.exec();
}

} // namespace finctb::db
