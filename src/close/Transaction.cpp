/*
 * Runs a unit of work as its own transaction or as a savepoint, a choice made once in the
 * constructor and followed by commit and rollback. The destructor undoes whatever is still open.
 */
#include "close/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <libpq-fe.h>

namespace finctb::close {

namespace {

void execute(db::Connection& connection, const QString& sql)
{
    db::Query q(connection);
    q.setSql({sql});
    q.exec();
}

const QString kSavepoint = QStringLiteral("finctb_fechamento");

} // namespace

Transaction::Transaction(db::Connection& connection) : connection_(connection)
{
    nested_ = PQtransactionStatus(connection_.handle()) == PQTRANS_INTRANS;
    execute(connection_,
            nested_ ? QStringLiteral("SAVEPOINT ") + kSavepoint : QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    // An exception leaving a destructor would end the program.
    try {
        rollback();
    } catch (...) {
        // A connection that is gone has rolled back on its own.
    }
}

void Transaction::commit()
{
    execute(connection_,
            nested_ ? QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint : QStringLiteral("COMMIT"));
    // Reached only when the statement succeeded; if it throws, the destructor still rolls back.
    open_ = false;
}

void Transaction::rollback()
{
    if (!open_)
        return;
    // Cleared before the statements run, so a rollback that throws is not tried again by the
    // destructor.
    open_ = false;
    if (!connection_.isOpen())
        return;
    const PGTransactionStatusType status = PQtransactionStatus(connection_.handle());
    if (status != PQTRANS_INTRANS && status != PQTRANS_INERROR)
        return;
    if (nested_) {
        execute(connection_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        // ROLLBACK TO keeps the savepoint defined; the release removes it.
        execute(connection_, QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
    } else {
        execute(connection_, QStringLiteral("ROLLBACK"));
    }
}

} // namespace finctb::close
