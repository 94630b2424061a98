/*
 * Puts several connections into read-only transactions that share one snapshot and ends them
 * together. The constructor begins on the first connection and exports, then begins and imports on
 * the others in turn; end() rolls back. The exporting transaction must still be open while the
 * others import. The connections are not owned and must outlive the object.
 */
#include "platform/db/SharedSnapshot.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace finctb::db {

namespace {

void execute(Connection& connection, const QString& sql)
{
    Query q(connection);
    q.setSql({sql});
    q.exec();
}

const QString kBegin = QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");

} // namespace

SharedSnapshot::SharedSnapshot(std::vector<Connection*> connections)
    : connections_(std::move(connections))
{
    if (connections_.empty())
        return;
    try {
        Connection& first = *connections_.front();
        execute(first, kBegin);
        Query exported(first);
        exported.setSql({QStringLiteral("SELECT pg_export_snapshot() SNAPSHOT")});
        exported.open();
        const QString snapshot = exported.field(QStringLiteral("SNAPSHOT")).asString();
        // SET TRANSACTION SNAPSHOT takes no parameter: the identifier goes into the text,
        // and only in the form the server gives it.
        static const QRegularExpression identifier(
            QStringLiteral("^[0-9A-Fa-f]+(-[0-9A-Fa-f]+)+$"));
        if (!identifier.match(snapshot).hasMatch())
            throw DbError(
                QStringLiteral("Identificador de instantâneo inesperado: %1").arg(snapshot));
        for (std::size_t i = 1; i < connections_.size(); ++i) {
            execute(*connections_[i], kBegin);
            // The import has to come before any query of its transaction, so it directly follows
            // BEGIN.
            execute(*connections_[i],
                    QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(snapshot));
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the transactions already begun are
        // ended here.
        end();
        throw;
    }
}

SharedSnapshot::~SharedSnapshot()
{
    end();
}

void SharedSnapshot::end()
{
    for (Connection* connection : connections_) {
        if (!connection->isOpen())
            continue;
        try {
            const PGTransactionStatusType status = PQtransactionStatus(connection->handle());
            // A connection that never began, after a failure halfway, is idle and stays open.
            if (status == PQTRANS_IDLE)
                continue;
            // A failed transaction still accepts ROLLBACK. In any other state, or when ROLLBACK
            // itself fails, control reaches close().
            if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) {
                execute(*connection, QStringLiteral("ROLLBACK"));
                continue;
            }
        } catch (const Error&) {
            // Closed below.
        }
        connection->close();
    }
}

} // namespace finctb::db
