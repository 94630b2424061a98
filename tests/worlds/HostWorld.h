#pragma once

#include "balance/BalanceParameters.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QVariant>
#include <initializer_list>
#include <utility>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace finctb::db {
class Connection;
}

namespace finctb::test {

using Columns = std::initializer_list<std::pair<const char*, QVariant>>;

// A small host world for the balance comparison, written through one session: a company
// (1) with one branch company (2, branch id 11, code 1), a company outside the scope (3),
// national currency 1, title kinds 1 and 3 (booked) and 2 (not booked), client 100 and
// supplier 200, all companies permitted to the session's user. Rows name only the columns
// the statement reads; the helpers fill the rest of a title with ordinary values.
class HostWorld
{
public:
    static const QDate kFrom; // 2024-03-01
    static const QDate kTo;   // 2024-03-31
    static QDate day(int month, int day) { return QDate(2024, month, day); }

    explicit HostWorld(PGconn* conn);

    void add(const char* table, Columns columns);
    void add(const char* table, const QVariantMap& columns);

    qint64 receivable(Columns overrides = {});
    qint64 payable(Columns overrides = {});
    void client(qint64 code, const QString& name);
    void supplier(qint64 code, const QString& name, const QVariant& entity = {},
                  const QVariant& account = {});
    // The ledger account of company 1 with number `conta` (internal code 10000 + conta),
    // created on first use; an analytic origin ('C' clients, 'F' suppliers) is set when given.
    qint64 account(qint64 conta, const QVariant& analyticOrigin = {});
    // One analytic balance row of the account with ledger number `conta` (created on first use).
    void balance(qint64 conta, const QString& origin, qint64 code, const QDate& date, double credit,
                 double debit, double running, const QVariant& branch = {});
    // Freight carrier: entity, supplier and the freight calculation that makes its balances count.
    void carrier(qint64 entity, qint64 supplierCode, const QString& name);

    // One item of a ledger entry: 'D' or 'C' on the account with number `conta`.
    struct Posting
    {
        qint64 conta;
        const char* tipo;
        double valor;
        QVariant analyticCode = {};
        QVariant branch = {};
    };
    // A ledger entry of company 1 with its items (accounts created on first use).
    void ledgerEntry(const QDate& date, const QVariant& document,
                     std::initializer_list<Posting> items, const QVariant& origin = "R");

    PGconn* connection() const { return conn_; }

private:
    PGconn* conn_;
    qint64 nextTitle_ = 1000;
    qint64 nextEntry_ = 0;
    QList<qint64> accounts_;
};

// The parameters of a search over the whole of March 2024, clients and suppliers.
balance::BalanceParameters marchParameters();

struct KeySets
{
    QList<double> branches{0, 11};
    QList<double> accounts;
    QList<double> kinds;
};

// Replaces the session's key sets (4 branches, 1 accounts, 3 kinds) with these.
void writeKeySets(db::Connection& connection, const KeySets& keys);

} // namespace finctb::test
