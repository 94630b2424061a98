#include "balance/SearchSession.h"

#include "balance/BalanceStatement.h"
#include "balance/CausesStatement.h"
#include "balance/ComparisonRun.h"
#include "balance/DetailSides.h"
#include "balance/DetailStatement.h"
#include "balance/DivergenceStart.h"
#include "balance/UnlistedRows.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SharedSnapshot.h"

#include <libpq-fe.h>
#include <memory>

#include <algorithm>

namespace finctb::balance {

namespace {

// The chart shows a year, or every month since the balances parted, up to three years.
constexpr int kHistoryMonths = 12;
constexpr int kHistoryMonthsAtMost = 36;

QDate openingDifferenceStart(const RowCauses& causes)
{
    for (const CausePart& part : causes.parts)
        if (part.divergingSince)
            return part.divergingSince->since;
    return {};
}

} // namespace

bool CounterpartDetail::earlierToExplain() const
{
    return divergingSince.isValid() && divergingSince < search.parameters.dataInicial;
}

QDate historyStart(const BalanceParameters& parameters, const QDate& divergingSince)
{
    const QDate end = parameters.dataFinal;
    QDate first = end.addMonths(1 - kHistoryMonths);
    if (divergingSince.isValid() && divergingSince < first)
        first = std::max(divergingSince, end.addMonths(1 - kHistoryMonthsAtMost));
    return first;
}

SearchSession::SearchSession(db::Connection& connection, BalanceSearch search,
                             std::vector<db::Connection*> parts,
                             db::ParallelStatements::Waiter waiter)
    : connection_(connection), search_(std::move(search)), parts_(std::move(parts)),
      waiter_(std::move(waiter)), runner_([](db::CancellableRun& run) { return run.open(); })
{
}

bool SearchSession::run(db::CancellableRun& run)
{
    return runner_(run);
}

bool SearchSession::runJob(const std::function<void(const OpenQuery& open)>& body)
{
    db::StatementJob job(
        [&](db::StatementJob& self) {
            writeKeySets();
            body([&self](db::Query& query) { self.open(query); });
        },
        waiter_);
    return run(job);
}

void SearchSession::writeKeySets()
{
    // Written before each step: the host's connection is shared with the host, whose own
    // lists may have taken the key-set table since the last one.
    balance::writeKeySets(connection_, search_);
}

std::optional<ComparisonResult> SearchSession::compare(db::Query& rows)
{
    ComparisonRun comparison(rows, search_, parts_, waiter_);
    db::Query unlisted(connection_);
    // With neither kind of counterpart nothing is selected, so nothing is left out.
    const BalanceParameters& p = search_.parameters;
    const bool anyKind = p.cliente || p.fornecedor;
    if (anyKind) {
        setUnlistedStatement(unlisted, search_);
        comparison.addCompanion(unlisted, QStringLiteral("outer.unlisted"));
    }
    if (!run(comparison))
        return std::nullopt;
    ranInParts_ = comparison.ranInParts();
    LeftOut leftOut = anyKind ? readUnlisted(unlisted) : LeftOut{};
    ComparisonResult compared = ComparisonResult::read(rows, search_);
    // What the search asked to list comes after the comparison's rows, in its order: the
    // counterparts without movement that its rule leaves out although they differ, and the
    // ledger-only balances.
    QList<ComparisonRow> listed = compared.rows();
    if (search_.parameters.favorecidoSemSaldo)
        listed << std::exchange(leftOut.withoutMovement, {});
    if (search_.ledgerOnlyBalances)
        listed << std::exchange(leftOut.ledgerOnly, {});
    return ComparisonResult(search_, std::move(listed), std::move(leftOut));
}

std::optional<CauseTables> SearchSession::explain(const ComparisonResult& result, bool dated)
{
    QList<ComparedRow> rows;
    rows.reserve(result.size());
    for (const ComparisonRow& row : result.rows())
        if (!row.ledgerOnly) // its cause is its own (ledgerOnlyCause)
            rows << comparedRowOf(row);
    // The causes of both sides split in two, as the comparison is in parts: a movement and
    // an item of different sides are never each other's.
    const BalanceParameters& p = result.search().parameters;
    std::vector<db::Connection*> parts;
    if (!parts_.empty() && p.cliente && p.fornecedor &&
        PQtransactionStatus(connection_.idleHandle()) == PQTRANS_IDLE)
        parts = usableParts(parts_, connection_);
    std::optional<QList<CauseDocument>> documents;
    QList<CauseDocument> breaks;
    std::vector<std::unique_ptr<db::Query>> datings;
    if (parts.size() >= 2) {
        documents.emplace();
        if (!causesInParts(parts, result.search(), rows, dated, *documents, breaks, datings))
            return std::nullopt;
    }
    std::optional<Explanation> e;
    const bool done = runJob([&](const OpenQuery& open) {
        e = documents ? explainRows(rows, std::move(*documents), breaks)
                      : explainRows(connection_, p, rows, open);
        if (!dated)
            return;
        // With parts, the rows whose opening balances differ were dated beside the causes;
        // what the causes leave an opening difference to without one (documents that do not
        // add up to it) is dated here.
        if (!documents) {
            dateOpeningDifferences(connection_, p, e->rows, open);
            return;
        }
        for (const auto& dating : datings)
            applyDating(*dating, e->rows);
        QList<RowCauses> undated = rowsOfUndatedCodes(e->rows);
        dateOpeningDifferences(connection_, p, undated, open);
        takeDates(undated, e->rows);
    });
    if (!done)
        return std::nullopt;
    return CauseTables(std::move(e->rows), std::move(e->documents));
}

bool SearchSession::causesInParts(const std::vector<db::Connection*>& parts,
                                  const BalanceSearch& search, const QList<ComparedRow>& rows,
                                  bool dated, QList<CauseDocument>& documents,
                                  QList<CauseDocument>& breaks,
                                  std::vector<std::unique_ptr<db::Query>>& datings)
{
    const QList<qint64> codes = codesOfDivergentRows(rows);
    struct Side
    {
        bool clients;
        std::unique_ptr<db::Query> causes;
        std::unique_ptr<db::Query> continuity;
    };
    std::vector<Side> sides;
    {
        for (db::Connection* part : parts)
            balance::writeKeySets(*part, search);
        const db::SharedSnapshot snapshot(parts);
        db::ParallelStatements statements(parts, waiter_);
        for (const bool clients : {true, false}) {
            BalanceParameters side = search.parameters;
            side.cliente = clients;
            side.fornecedor = !clients;
            Side s{clients, std::make_unique<db::Query>(*parts.front()), nullptr};
            s.causes->setName(clients ? QStringLiteral("Q_CausasClientes")
                                      : QStringLiteral("Q_CausasFornecedores"));
            s.causes->setSql(causesStatement());
            bindBalanceParameters(*s.causes, side);
            // The breaks of continuity of every divergent row's code, read beside the causes
            // rather than after them: the codes the causes leave an opening difference to
            // are among them, and only theirs are taken.
            if (!codes.isEmpty()) {
                s.continuity = std::make_unique<db::Query>(*parts.front());
                setContinuityStatement(*s.continuity, side, codes);
                s.continuity->setName(clients ? QStringLiteral("Q_ContinuidadeClientes")
                                              : QStringLiteral("Q_ContinuidadeFornecedores"));
            }
            sides.push_back(std::move(s));
        }
        // The longer statements first: the continuity's, then the causes'.
        for (const Side& s : sides)
            if (s.continuity)
                statements.add(*s.continuity);
        for (const Side& s : sides)
            statements.add(*s.causes);
        // The dating's groups after them, as connections come free.
        const int groups = dated ? int(parts.size()) : 0;
        for (int g = 0; g < groups; ++g)
            if (auto query = datingQuery(*parts.front(), search.parameters, rows, g, groups)) {
                statements.add(*query);
                datings.push_back(std::move(query));
            }
        if (!run(statements))
            return false;
    }
    for (const Side& s : sides) {
        documents << causeDocumentsOf(*s.causes);
        // A side's part reads the other side's few rows that no side rule gates: not its own.
        if (s.continuity)
            breaks << continuityBreaksOf(*s.continuity,
                                         s.clients ? QStringLiteral("C") : QStringLiteral("F"));
    }
    return true;
}

std::optional<CounterpartDetail> SearchSession::detail(const ComparisonRow& row, db::Query& rows)
{
    CounterpartDetail detail;
    detail.row = row;
    detail.search = search_;
    BalanceParameters& p = detail.search.parameters;
    p.statusDif = false;
    p.codigoFavorecido = double(row.code);
    const bool done = runJob([&](const OpenQuery& open) {
        setDetailSides(connection_, p, row.kind, open);
        rows.close();
        rows.setSql(detailStatement());
        bindBalanceParameters(rows, p);
        open(rows);

        Explanation e = explainRows(connection_, p, {comparedRowOf(row)}, open);
        if (!e.rows.isEmpty()) {
            dateOpeningDifferences(connection_, p, e.rows, open);
            detail.divergingSince = openingDifferenceStart(e.rows.first());
            detail.historyStart = historyStart(p, detail.divergingSince);
            detail.history = readBalanceHistory(connection_, p, detail.historyStart, open);
        }
        detail.causes = CauseTables(std::move(e.rows), std::move(e.documents));
    });
    if (!done) {
        rows.close();
        return std::nullopt;
    }
    return detail;
}

bool SearchSession::openDetail(db::Query& rows)
{
    const bool done = runJob([&](const OpenQuery& open) {
        rows.close();
        rows.setSql(detailStatement());
        bindBalanceParameters(rows, search_.parameters);
        open(rows);
    });
    if (!done)
        rows.close();
    return done;
}

std::optional<CauseTables> SearchSession::explainDocuments()
{
    std::optional<CauseTables> tables;
    const bool done = runJob([&](const OpenQuery& open) {
        // The code's breaks of continuity too: without its row, whatever its opening shows.
        const BalanceParameters& p = search_.parameters;
        QList<CauseDocument> documents = readCauseDocuments(connection_, p, open);
        documents << readContinuityBreaks(connection_, p, {qint64(p.codigoFavorecido)}, open);
        tables.emplace(QList<RowCauses>{}, std::move(documents));
    });
    return done ? tables : std::nullopt;
}

std::optional<EarlierCauses> SearchSession::earlierCauses(const CounterpartDetail& detail)
{
    if (!detail.earlierToExplain())
        return EarlierCauses{detail.search.parameters, std::nullopt};
    EarlierCauses earlier{earlierPeriod(detail.search.parameters, detail.divergingSince), {}};
    const bool done = runJob([&](const OpenQuery& open) {
        earlier.causes = explainCounterpart(connection_, earlier.period, detail.row.kind, open);
    });
    return done ? std::optional(earlier) : std::nullopt;
}

std::optional<QStringList> SearchSession::codeKinds(double code)
{
    BalanceParameters p = search_.parameters;
    p.codigoFavorecido = code;
    QStringList kinds;
    const bool done =
        runJob([&](const OpenQuery& open) { kinds = balance::codeKinds(connection_, p, open); });
    return done ? std::optional(kinds) : std::nullopt;
}

} // namespace finctb::balance
