#pragma once

#include "platform/db/ReplyWaiter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;
struct pg_result;
typedef struct pg_result PGresult;

namespace finctb::db {

class ClientEncoding;
class Query;

// One database connection: either a handle adopted from the host (never closed by us) or
// a connection opened from the parameter list. Queries on a closed connection open it.
class Connection
{
public:
    explicit Connection(QString databaseName = QStringLiteral("Data_Base"));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& databaseName() const { return databaseName_; }

    // Takes the host's open handle; a null or broken handle is refused with a DbError.
    void adopt(PGconn* handle);
    // Lets go of an adopted handle without closing it.
    void releaseHandle();
    // Closes every open dataset, then the connection (an adopted handle is only released).
    void close();
    void closeDatasets();

    bool isOpen() const { return handle_ != nullptr; }
    bool isAdopted() const { return adopted_; }

    // Opens a connection of our own from the parameter list (or from the libpq parameters of
    // connectLike) and runs the after-connect step.
    void open();
    // From now on opens to the same server and database, as the same user, as `origin` does:
    // its libpq parameters, the password included (kept in memory, never shown). Closes the
    // connection first. The server's notices on such a connection are dropped.
    void connectLike(PGconn* origin);
    // The live handle, opening the connection first when it is closed. A connection of our own
    // that broke is opened anew; a broken adopted one (the host's) throws DbError 08003 for
    // every later statement.
    PGconn* handle();
    // The live handle for a new statement; throws ConnectionBusy while the reply to another
    // statement is still pending on it.
    PGconn* idleHandle();
    // Closes a connection of our own that the server ended while it sat idle (an idle-session
    // timeout, a terminated backend): libpq learns of that only when it next reads, so what
    // waits on the socket is read now. The next handle() opens it again. True when closed.
    bool closeIfEnded();

    // Sets the client encoding (libpq's id) of a connection of our own, opening it when
    // closed; an adopted handle's encoding is its owner's and is refused.
    void setClientEncoding(int encoding);

    // How text travels on the live handle: its client encoding as the server last reported
    // it. An adopted handle keeps its owner's setting.
    std::shared_ptr<const ClientEncoding> encoding();

    // Lines "NAME=value". Changing them while a handle is in place is refused.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines);
    // Value of NAME (matched without regard to case), or a null QString when absent.
    QString paramValue(const QString& name) const;

    std::function<void(Connection&)> afterConnect;

    // How statements wait for their reply. Unset, libpq's calls block until it comes. Set,
    // statements are sent without waiting and the waiter is called with this connection
    // whenever the reply is not all there; one that throws gives the statement up, leaving
    // the connection busy.
    ReplyWaiter replyWaiter;
    // The last result of a statement just sent (sent: what PQsend* returned), waiting with
    // replyWaiter; throws DbError when it could not be sent.
    PGresult* awaitReply(int sent);

    // The name of the server-side prepared statement for this text and these parameter
    // types on the live handle, prepared on first use. The name is derived from the text
    // and types, so a statement another Connection object prepared on the same handle is
    // reused as it is. Throws DbError when the server refuses the text.
    QByteArray preparedStatement(const QByteArray& text, const std::vector<unsigned int>& types);
    // Forgets what was prepared (the session dropped it, e.g. DISCARD ALL): the next use
    // prepares again.
    void forgetPreparedStatements() { prepared_.clear(); }

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);
    QString conninfoFromParams() const;

    QString databaseName_;
    QStringList params_;
    PGconn* handle_ = nullptr;
    bool adopted_ = false;
    std::vector<Query*> queries_;
    std::map<QByteArray, QByteArray> prepared_;                  // text and types -> statement name
    std::vector<std::pair<QByteArray, QByteArray>> libpqParams_; // from connectLike
    std::shared_ptr<const ClientEncoding> encoding_;
};

} // namespace finctb::db
