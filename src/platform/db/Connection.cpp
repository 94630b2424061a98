/*
 * Keeps one libpq handle, adopted or opened here, and hands it to statements. A statement reaches
 * the server through handle(), which opens the connection on demand and replaces one of our own
 * that broke. Statement names in prepared_ exist only in the current session, so code that drops
 * the handle clears them too. With replyWaiter set, a statement is sent first and awaitReply()
 * then collects its results; otherwise the blocking libpq calls are used. Queries are held as
 * plain pointers, so they must be attached and detached as they come and go.
 */
#include "platform/db/Connection.h"

#include "platform/db/ClientEncoding.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <utility>

namespace finctb::db {

namespace {

// Backslashes are doubled before quotes are escaped; in the other order the backslash added for a
// quote would itself be doubled and the quote would end the value. For example, a'b\c becomes
// 'a\'b\\c'.
QString quotedConninfoValue(const QString& value)
{
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

// libpq keywords a parameter list may carry directly (password is handled like the rest,
// but never appears in a message).
const QSet<QString>& libpqKeywords()
{
    // Built once, on the first call, from the options this libpq knows. They are in lower case, so
    // a name must be lowered before it is looked up. If libpq returns no list, the set stays
    // empty.
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconndefaults(),
                                                                             PQconninfoFree);
        for (PQconninfoOption* o = options.get(); o && o->keyword; ++o)
            set.insert(QString::fromLatin1(o->keyword));
        return set;
    }();
    return keywords;
}

// Connects the way PQconnectdbParams does, but with a receiver that keeps the server's
// notices to itself in place before the server says anything (a session's debug messages,
// a host function's remarks): they are no one's business on a connection of our own.
PGconn* connectQuietly(const char* const* keywords, const char* const* values)
{
    // The final 0 makes libpq take a dbname value literally instead of expanding it as a
    // connection string. The caller owns the returned handle even when connecting failed.
    PGconn* conn = PQconnectStartParams(keywords, values, 0);
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return conn;
    PQsetNoticeReceiver(
        conn, [](void*, const PGresult*) {}, nullptr);
    // PQconnectPoll does not apply connect_timeout, so the limit is enforced here. A missing,
    // zero, negative or non-numeric value leaves seconds at 0, which means no limit.
    int seconds = 0;
    for (int i = 0; keywords[i]; ++i)
        if (qstrcmp(keywords[i], "connect_timeout") == 0)
            seconds = std::max(0, std::atoi(values[i]));
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    // libpq asks that the first wait be for writing, before PQconnectPoll has been called.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        // The socket is asked for again on each pass because libpq may change it while connecting,
        // for instance when it moves to another address.
        pollfd socket{PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // The wait is what remains until the deadline: with a limit of 10 s and 3.2 s gone, 6800
        // ms. It is held at 0 or more because poll takes a negative value as waiting without end.
        const int wait =
            seconds > 0
                ? int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 deadline - Clock::now())
                                                 .count()))
                : -1;
        const int ready = ::poll(&socket, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            break; // out of time: the status is not OK
        status = PQconnectPoll(conn);
    }
    return conn;
}

} // namespace

Connection::Connection(QString databaseName) : databaseName_(std::move(databaseName))
{
}

Connection::~Connection()
{
    close();
    // A query may outlive this object, so its pointer back is cleared.
    for (Query* q : queries_)
        q->connection_ = nullptr;
}

void Connection::adopt(PGconn* handle)
{
    // Checked before close(), so a refused handle leaves the present connection as it was.
    if (handle == nullptr || PQstatus(handle) != CONNECTION_OK)
        throw DbError(
            QStringLiteral("O identificador de banco de dados recebido não é uma conexão aberta."));
    close();
    handle_ = handle;
    adopted_ = true;
}

void Connection::releaseHandle()
{
    if (adopted_) {
        closeDatasets();
        prepared_.clear();
        handle_ = nullptr;
        adopted_ = false;
    }
}

void Connection::closeDatasets()
{
    // Query::close() must not attach or detach a query, since that would change the list during
    // this loop.
    for (Query* q : queries_)
        q->close();
}

QByteArray Connection::preparedStatement(const QByteArray& text,
                                         const std::vector<unsigned int>& types)
{
    // The types are part of the key, so one text used with other types is prepared separately:
    // SELECT $1 with types 23 and 25 gives the key SELECT $1,23,25.
    QByteArray key = text;
    for (unsigned int type : types)
        key += ',' + QByteArray::number(type);
    if (const auto it = prepared_.find(key); it != prepared_.end())
        return it->second;

    // The prefix and 24 hexadecimal digits make 31 characters, below the 63 bytes at which a
    // standard PostgreSQL server cuts names.
    const QByteArray name =
        "finctb_" + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24);
    PGconn* conn = handle();
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        replyWaiter
            ? awaitReply(PQsendPrepare(conn, name.constData(), text.constData(), int(types.size()),
                                       types.data()))
            : PQprepare(conn, name.constData(), text.constData(), int(types.size()), types.data()),
        PQclear);
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    constexpr char kAlreadyPrepared[] = "42P05"; // same name, hence same text, on this session
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK &&
        !(state && qstrcmp(state, kAlreadyPrepared) == 0)) {
        const char* primary =
            result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        // When the link itself failed, no SQLSTATE comes from the server, so the connection
        // failure code is supplied for callers that look at the state.
        QString sqlState = state ? QString::fromLatin1(state) : QString();
        if (sqlState.isEmpty() && PQstatus(conn) == CONNECTION_BAD)
            sqlState = QString::fromLatin1(kConnectionFailure);
        throw DbError(primary ? QString::fromUtf8(primary)
                              : QString::fromUtf8(PQerrorMessage(conn)).trimmed(),
                      sqlState);
    }
    // Reached only on success, so a refused text is sent again at its next use.
    prepared_.emplace(key, name);
    return name;
}

void Connection::close()
{
    closeDatasets();
    prepared_.clear();
    if (handle_ && !adopted_)
        PQfinish(handle_);
    handle_ = nullptr;
    adopted_ = false;
}

void Connection::setParams(const QStringList& lines)
{
    if (isOpen())
        throw DbError(
            QStringLiteral("Os parâmetros de uma conexão aberta não podem ser alterados."));
    params_ = lines;
}

QString Connection::paramValue(const QString& name) const
{
    // The first matching line wins. Spaces around the name are ignored but those in the value are
    // kept.
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QStringLiteral("") : line.mid(eq + 1);
    }
    return {};
}

QString Connection::conninfoFromParams() const
{
    // BDE names first, then any libpq keyword the list carries.
    QStringList parts;
    bool hasServer = false;
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without an equals sign or without a name before it. Only the first sign
        // splits the line, so a value may contain others.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        QString keyword;
        if (key.compare(QLatin1String("SERVER NAME"), Qt::CaseInsensitive) == 0)
            keyword = QStringLiteral("host");
        else if (key.compare(QLatin1String("USER NAME"), Qt::CaseInsensitive) == 0)
            keyword = QStringLiteral("user");
        else if (libpqKeywords().contains(key.toLower()))
            keyword = key.toLower();
        // Names that are not recognised are dropped silently, and an empty value is left out so
        // that libpq's default applies. SERVER NAME=db1 and port=5433 become host='db1'
        // port='5433'.
        if (keyword.isEmpty() || value.isEmpty())
            continue;
        if (keyword == QLatin1String("host") || keyword == QLatin1String("hostaddr") ||
            keyword == QLatin1String("service"))
            hasServer = true;
        parts << keyword + u'=' + quotedConninfoValue(value);
    }
    // Without this check libpq would quietly choose a default server.
    if (!hasServer)
        throw DbError(
            QStringLiteral("Banco de dados %1: os parâmetros de conexão não indicam o servidor.")
                .arg(databaseName_));
    return parts.join(u' ');
}

void Connection::connectLike(PGconn* origin)
{
    // The origin is read after this close(), so it must not be a handle that this object owns.
    close();
    libpqParams_.clear();
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(origin),
                                                                         PQconninfoFree);
    for (PQconninfoOption* o = options.get(); o && o->keyword; ++o)
        if (o->val && *o->val)
            libpqParams_.emplace_back(o->keyword, o->val);
}

void Connection::open()
{
    if (isOpen())
        return;
    PGconn* conn = nullptr;
    if (!libpqParams_.empty()) {
        std::vector<const char*> keywords;
        std::vector<const char*> values;
        // These pointers borrow from libpqParams_, which must not change until the connection
        // attempt ends.
        for (const auto& [keyword, value] : libpqParams_) {
            keywords.push_back(keyword.constData());
            values.push_back(value.constData());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);
        conn = connectQuietly(keywords.data(), values.data());
    } else {
        const QByteArray conninfo = conninfoFromParams().toUtf8();
        conn = PQconnectdb(conninfo.constData());
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is copied before PQfinish frees it. It can be empty when connectQuietly()
        // ran out of time.
        QString message = QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed();
        if (message.isEmpty())
            message = QStringLiteral("o tempo limite de conexão se esgotou");
        PQfinish(conn);
        throw DbError(message, QString::fromLatin1(kUnableToConnect));
    }
    // Set before afterConnect runs, so that statements in that step find the connection open
    // instead of opening it again. If the step throws, the connection is closed, and the next
    // open() runs it anew.
    handle_ = conn;
    adopted_ = false;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

PGconn* Connection::handle()
{
    if (handle_ && PQstatus(handle_) == CONNECTION_BAD) {
        // The host's connection is the host's to restore; ours is simply opened again (the
        // results already read stay with their queries).
        if (adopted_)
            throw DbError(connectionLostMessage(), QString::fromLatin1(kConnectionMissing));
        PQfinish(std::exchange(handle_, nullptr));
        prepared_.clear();
    }
    if (!isOpen())
        open();
    return handle_;
}

PGconn* Connection::idleHandle()
{
    PGconn* conn = handle();
    // An open transaction with no command running passes; only a command still in progress is
    // refused.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        throw ConnectionBusy();
    return conn;
}

bool Connection::closeIfEnded()
{
    if (!handle_ || adopted_)
        return false;
    // While a statement is active, readable bytes may be its reply, so they are left alone.
    if (PQstatus(handle_) == CONNECTION_OK && PQtransactionStatus(handle_) != PQTRANS_ACTIVE) {
        // Nothing is owed to an idle session: anything readable is the server's farewell
        // (or a notice), and reading it lets libpq see the end.
        // The farewell and the end of the stream may come in separate reads.
        pollfd socket{PQsocket(handle_), POLLIN, 0};
        // The zero timeout means this never waits: it reads only what has already arrived.
        while (PQstatus(handle_) == CONNECTION_OK && ::poll(&socket, 1, 0) > 0)
            if (!PQconsumeInput(handle_))
                break;
    }
    if (PQstatus(handle_) != CONNECTION_BAD)
        return false;
    PQfinish(std::exchange(handle_, nullptr));
    prepared_.clear();
    return true;
}

void Connection::setClientEncoding(int encoding)
{
    if (adopted_)
        throw DbError(QStringLiteral(
            "A codificação de caracteres da conexão do sistema não pode ser alterada."));
    if (PQclientEncoding(handle()) == encoding)
        return;
    Query q(*this);
    // A function call is used because SET takes no bound parameters. The false makes the setting
    // last for the session, not just the transaction.
    q.setSql({QStringLiteral("SELECT pg_catalog.set_config('client_encoding', :encoding, false)")});
    q.bindText(QStringLiteral("encoding"), QString::fromLatin1(pg_encoding_to_char(encoding)));
    q.exec();
}

ConnectionBusy::ConnectionBusy()
    : Notice(QString::fromUtf8("Há uma consulta em andamento nesta conexão. Aguarde o seu "
                               "término, ou cancele-a, e tente novamente."))
{
}

PGresult* Connection::awaitReply(int sent)
{
    // Uses handle_ directly, since handle() could open a new connection on which this statement
    // was never sent.
    PGconn* conn = handle_;
    if (!sent) {
        const QString message = withoutStatementExcerpt(QString::fromUtf8(PQerrorMessage(conn)));
        throw DbError(message.isEmpty() ? connectionLostMessage() : message,
                      PQstatus(conn) == CONNECTION_BAD ? QString::fromLatin1(kConnectionFailure)
                                                       : QString());
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> last(nullptr, PQclear);
    // libpq accepts no new command until PQgetResult has returned null, so results are read to the
    // end. Each one replaces and frees the one before; the caller must clear the last, which may
    // be null.
    for (;;) {
        while (PQisBusy(conn)) {
            replyWaiter({conn});
            if (!PQconsumeInput(conn))
                break; // broken: PQgetResult reports it
        }
        PGresult* result = PQgetResult(conn);
        if (!result)
            break;
        last.reset(result);
    }
    return last.release();
}

std::shared_ptr<const ClientEncoding> Connection::encoding()
{
    const int id = PQclientEncoding(handle());
    // A changed encoding gets a new object instead of altering the old one, so whoever still holds
    // the old pointer can go on using it.
    if (!encoding_ || encoding_->id() != id)
        encoding_ = std::make_shared<const ClientEncoding>(id);
    return encoding_;
}

void Connection::attach(Query* query)
{
    queries_.push_back(query);
}

void Connection::detach(Query* query)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

} // namespace finctb::db
