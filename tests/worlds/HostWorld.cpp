/*
 * Fills a PostgreSQL session with a small accounting world and sets the key sets a search over it
 * reads. The constructor inserts the companies, branch, permissions, title kinds, client and
 * supplier that the later helpers use as defaults. Nearly every row then goes through add(), which
 * builds one parameterised INSERT and throws std::runtime_error when the server refuses it. The
 * object numbers titles and ledger entries and remembers the accounts it created, so one object
 * should write the whole world: a second would start the same numbers again. Transactions are left
 * to the caller.
 */
#include "HostWorld.h"

#include "dbutil/Routines.h"

#include <QStringList>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace finctb::test {

const QDate HostWorld::kFrom(2024, 3, 1);
const QDate HostWorld::kTo(2024, 3, 31);

namespace {

QByteArray textOf(const QVariant& v)
{
    // PostgreSQL reads the ISO form, such as 2024-03-10, the same way under every DateStyle
    // setting.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate).toLatin1();
    // Fixed notation with six decimals: 0.5 goes as 0.500000, and digits past the sixth are
    // rounded away. Integers skip this branch, so 100 stays 100.
    if (v.metaType().id() == QMetaType::Double)
        return QByteArray::number(v.toDouble(), 'f', 6);
    return v.toString().toUtf8();
}

// The world is written on any session, a test's or a benchmark's: no test support here.
void execute(PGconn* conn, const QString& sql)
{
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    // Only statements that return no rows pass; a SELECT would end in the exception.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The text belongs to the result, so it is copied before PQclear() frees it.
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(message + " in: " + sql.toStdString());
}

} // namespace

HostWorld::HostWorld(PGconn* conn) : conn_(conn)
{
    add("talor.config_talor", {{"moeda_nacional", 1}});
    add("talor_fis.empresa", {{"codigo_empresa", 1}, {"razao_social", "EMPRESA UM"}});
    add("talor_fis.empresa", {{"codigo_empresa", 2}, {"razao_social", "EMPRESA DOIS"}});
    add("talor_fis.empresa", {{"codigo_empresa", 3}, {"razao_social", "EMPRESA TRES"}});
    // Branch 11 ties company 2 to company 1; KeySets lists the same id among its default branches.
    add("talor_fis.filial", {{"id_filial", 11},
                             {"codigo_empresa", 1},
                             {"codigo_empresa_filial", 2},
                             {"codigo_filial", 1},
                             {"coligada", 0}});
    // session_user stands in the SQL text because the server must evaluate it; bound as a
    // parameter it would be a plain string.
    for (int company : {1, 2, 3})
        execute(conn_, QStringLiteral("INSERT INTO talor.usuario_empresa (usuario, codigo_empresa) "
                                      "VALUES (session_user, %1)")
                           .arg(company));
    add("talor_fin.especie_titulo", {{"sequencial_especie_titulo", 1}, {"contabilizar", 1}});
    add("talor_fin.especie_titulo", {{"sequencial_especie_titulo", 2}, {"contabilizar", 0}});
    add("talor_fin.especie_titulo", {{"sequencial_especie_titulo", 3}, {"contabilizar", 1}});
    // Codes 100 and 200 are the ones receivable() and payable() put on a title unless overridden.
    client(100, QStringLiteral("CLIENTE CEM"));
    supplier(200, QStringLiteral("FORNECEDOR DUZENTOS"));
}

void HostWorld::add(const char* table, Columns columns)
{
    QVariantMap map;
    for (const auto& [name, value] : columns)
        map.insert(QString::fromLatin1(name), value);
    add(table, map);
}

void HostWorld::add(const char* table, const QVariantMap& columns)
{
    QStringList names, placeholders;
    // Owns the bytes that `values` points into, so it has to live until PQexecParams() returns.
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    texts.reserve(columns.size());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        // The name is already appended, so the size gives 1 for the first column, matching
        // PostgreSQL's numbering from $1.
        placeholders << QStringLiteral("$%1").arg(names.size());
        texts.push_back(textOf(it.value()));
        // A null pointer is how libpq sends SQL NULL; the text is still stored, but goes unused.
        values.push_back(it.value().isNull() ? nullptr : texts.back().constData());
    }
    // Identifiers cannot be bound, so table and column names enter the text as given; only the
    // values are parameters. An empty map yields invalid SQL and therefore throws.
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(QLatin1String(table), names.join(u','), placeholders.join(u','))
                               .toUtf8();
    // With no parameter types given, the server infers each one from its target column, which is
    // why text suffices for dates and numbers.
    PGresult* r = PQexecParams(conn_, sql.constData(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(message + " in: " + sql.toStdString());
}

// Numbers come from a counter shared with payable(): a first receivable gets 1001 and a payable
// after it 1002. The return value is read back from the row, so an overridden key is returned as
// overridden, though the counter has still advanced.
qint64 HostWorld::receivable(Columns overrides)
{
    QVariantMap row{{"sequencial_titulo_receber", ++nextTitle_},
                    {"codigo_empresa", 1},
                    {"codigo_empresa_local", 1},
                    {"codigo_cliente", 100},
                    {"sequencial_especie_titulo", 1},
                    {"origem", "N"},
                    {"codigo_empenho", 1001},
                    {"data_emissao", day(3, 10)},
                    {"valor", 100}};
    // insert() replaces a default of the same name; an override holding an empty QVariant writes
    // NULL in its place.
    for (const auto& [name, value] : overrides)
        row.insert(QString::fromLatin1(name), value);
    add("talor_fin.titulo_receber", row);
    return row.value("sequencial_titulo_receber").toLongLong();
}

qint64 HostWorld::payable(Columns overrides)
{
    QVariantMap row{{"sequencial_titulo_pagar", ++nextTitle_},
                    {"codigo_empresa", 1},
                    {"codigo_empresa_local", 1},
                    {"codigo_fornecedor", 200},
                    {"sequencial_especie_titulo", 1},
                    {"situacao_aprovacao", "A"},
                    {"origem", "N"},
                    {"data_emissao", day(3, 10)},
                    {"valor", 100}};
    for (const auto& [name, value] : overrides)
        row.insert(QString::fromLatin1(name), value);
    add("talor_fin.titulo_pagar", row);
    return row.value("sequencial_titulo_pagar").toLongLong();
}

void HostWorld::client(qint64 code, const QString& name)
{
    add("talor_fin.cliente", {{"codigo_cliente", code}, {"razao_social", name}});
}

void HostWorld::supplier(qint64 code, const QString& name, const QVariant& entity,
                         const QVariant& account)
{
    add("talor_mat.fornecedor", {{"codigo_fornecedor", code},
                                 {"razao_social", name},
                                 {"id_entidade", entity},
                                 {"codigo_conta_contabil", account}});
}

qint64 HostWorld::account(qint64 conta, const QVariant& analyticOrigin)
{
    // Ledger accounts of company 1: internal code = 10000 + number.
    const qint64 code = 10000 + conta;
    // Existence is judged by this object's list, not by a query, so an account inserted directly
    // through add() would be inserted a second time here.
    if (!accounts_.contains(conta)) {
        add("talor_fis.conta_contabil", {{"codigo_conta_contabil", code},
                                         {"codigo_empresa", 1},
                                         {"conta", conta},
                                         {"origem_analitica", analyticOrigin}});
        accounts_ << conta;
    } else if (!analyticOrigin.isNull()) {
        // An account may first appear through a posting, with no origin, and receive one later:
        // account(500) creates code 10500, and account(500, "C") then updates it. A call without
        // an origin leaves the stored one alone.
        execute(conn_, QStringLiteral("UPDATE talor_fis.conta_contabil SET origem_analitica "
                                      "= '%1' WHERE codigo_conta_contabil = %2")
                           .arg(analyticOrigin.toString())
                           .arg(code));
    }
    return code;
}

void HostWorld::ledgerEntry(const QDate& date, const QVariant& document,
                            std::initializer_list<Posting> items, const QVariant& origin)
{
    const qint64 entry = ++nextEntry_;
    // The header goes in before its items, which carry its number.
    add("talor_fis.lancamento_contabil", {{"id_lancamento_contabil", entry},
                                          {"codigo_empresa", 1},
                                          {"data", date},
                                          {"documento", document},
                                          {"origem", origin}});
    // account() runs while the item's values are being gathered, so a new account's row precedes
    // the item that refers to it. Debits and credits are written as given, without comparing their
    // totals.
    for (const Posting& item : items)
        add("talor_fis.item_lancamento_contabil", {{"id_lancamento_contabil", entry},
                                                   {"codigo_conta_contabil", account(item.conta)},
                                                   {"id_filial", item.branch},
                                                   {"tipo", item.tipo},
                                                   {"valor", item.valor},
                                                   {"codigo_analitico", item.analyticCode}});
}

// The running balance is stored as passed, not derived from credit and debit. The origin goes on
// the balance row alone; the account's own origin has to be set through account().
void HostWorld::balance(qint64 conta, const QString& origin, qint64 code, const QDate& date,
                        double credit, double debit, double running, const QVariant& branch)
{
    add("talor_fis.saldo_conta", {{"codigo_conta_contabil", account(conta)},
                                  {"id_filial", branch},
                                  {"origem_analitica", origin},
                                  {"codigo_analitico", code},
                                  {"data", date},
                                  {"total_credito", credit},
                                  {"total_debito", debit},
                                  {"saldo_atual", running}});
}

// One number serves as key of the entity, expense type, freight calculation and carrier row, which
// links them: carrier(300, 250, ...) makes supplier 250 point to entity 300, and calculation 300
// to the booked expense type 300. Each call therefore needs an entity number not used before.
void HostWorld::carrier(qint64 entity, qint64 supplierCode, const QString& name)
{
    add("talor_ven.entidade", {{"id_entidade", entity}, {"nome", name}});
    supplier(supplierCode, name, entity);
    add("talor_fro.tipo_despesa", {{"sequencial_tipo_despesa", entity}, {"contabilizar", 1}});
    add("talor_ven.calculo_frete", {{"id_calculo_frete", entity}, {"id_tipo_despesa", entity}});
    add("talor_ven.transportadora_frete_venda", {{"sequencial_transportadora", entity},
                                                 {"codigo_empresa", 1},
                                                 {"id_calculo_frete", entity}});
}

balance::BalanceParameters marchParameters()
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = HostWorld::kFrom;
    p.dataFinal = HostWorld::kTo;
    // The base date is the last day of the period, not the day the test runs.
    p.dataBase = HostWorld::kTo;
    return p;
}

void writeKeySets(db::Connection& connection, const KeySets& keys)
{
    // Clearing comes first so that members of an earlier search don't linger; an empty list leaves
    // its set empty. With the default KeySets, set 4 receives 0 and 11 while sets 1 and 3 are only
    // cleared.
    const auto fill = [&](int key, const QList<double>& members) {
        dbutil::LimpaClausulaIn(key, connection);
        for (double m : members)
            dbutil::InsereClausulaIn(key, dbutil::Variant::real(m), connection);
    };
    fill(4, keys.branches);
    fill(1, keys.accounts);
    fill(3, keys.kinds);
}

} // namespace finctb::test
