#include "platform/db/DbError.h"

#include <QRegularExpression>
#include <QStringList>

namespace finctb::db {

QString connectionLostMessage()
{
    return QStringLiteral("A conexão com o banco de dados foi perdida.");
}

QString connectionLostAdvice()
{
    // What to do next: a window opened again takes new part connections, and a host whose
    // own session ended needs a new login.
    return connectionLostMessage() +
           QStringLiteral(" Feche esta janela e abra-a de novo; se a mensagem voltar, saia do "
                          "sistema e entre novamente. Persistindo, avise o suporte.");
}

QString withoutStatementExcerpt(const QString& libpqMessage)
{
    static const QRegularExpression excerpt(QStringLiteral("^LINE \\d+: "));
    QStringList kept;
    for (const QString& line : libpqMessage.split(u'\n')) {
        const QString bare = line.trimmed();
        if (excerpt.match(bare).hasMatch() || bare == QLatin1String("^"))
            continue;
        kept << line;
    }
    return kept.join(u'\n').trimmed();
}

QString DbError::userMessageFor(const QString& state)
{
    if (state.size() != 5)
        return {};
    const QStringView cls = QStringView(state).left(2);
    if (state == u"57014")
        return QStringLiteral("A operação foi cancelada ou excedeu o tempo limite de execução "
                              "no banco de dados.");
    // The server ended the session (shut down, restarted, the database dropped, an idle
    // session ended by the server's limits): the connection is gone as much as a broken one.
    if (cls == u"08" || state == u"57P01" || state == u"57P02" || state == u"57P03" ||
        state == u"57P04" || state == u"57P05" || state == u"25P03")
        return connectionLostAdvice();
    if (state == u"55P03" || state == u"40P01")
        return QStringLiteral("Os dados estão bloqueados por outro usuário ou processo. Tente "
                              "novamente em alguns instantes.");
    if (state == u"40001")
        return QStringLiteral("A operação coincidiu com outra que alterou os mesmos dados e não "
                              "foi concluída. Tente novamente.");
    if (cls == u"53")
        return QStringLiteral("O servidor de banco de dados está sem recursos (memória, disco ou "
                              "conexões). Tente novamente mais tarde ou avise o suporte.");
    if (state == u"42501")
        return QStringLiteral("Permissão negada: o usuário não tem acesso a esta operação.");
    if (cls == u"22")
        return QStringLiteral("Dados inválidos: um valor informado ou gravado não é aceito pelo "
                              "banco de dados.");
    return {};
}

QString DbError::technicalText() const
{
    // With state 42501 and statement "Q1" the result has three lines: the message, "SQLSTATE:
    // 42501" and "Comando: Q1".
    QString text = message();
    if (!sqlState_.isEmpty())
        text += QStringLiteral("\nSQLSTATE: ") + sqlState_;
    if (!statement_.isEmpty())
        text += QStringLiteral("\nComando: ") + statement_;
    return text;
}

} // namespace finctb::db
