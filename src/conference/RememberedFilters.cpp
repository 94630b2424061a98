/*
 * Stores a window's search filters in a per-user INI file and reads them back. The constructor
 * works out one group from the window, the database user and the company, and load, save and
 * forget all act on that group, each through a QSettings of its own. filtersOf turns a search into
 * the same structure, so it can be saved or shown again.
 */
#include "conference/RememberedFilters.h"

#include "balance/BalanceSearch.h"
#include "dbutil/Routines.h"
#include "platform/db/Query.h"

#include <QSettings>
#include <memory>

namespace finctb::conference {

namespace {

// Held by pointer because QSettings can be neither copied nor moved. Destroying it writes pending
// changes to the file, so a save is complete once its function returns.
std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("finctb"), QStringLiteral("filtros"));
}

// Dates as text: an INI file keeps them readable and free of the locale.
QString dateText(const QDate& date)
{
    // An invalid date becomes empty text, which load parses back to an invalid date.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

// The title kinds, advance titles, freight account and balances layout are not filled in here; a
// caller that wants them remembered must set them before saving.
SavedFilters filtersOf(const balance::BalanceSearch& search)
{
    const balance::BalanceParameters& p = search.parameters;
    SavedFilters f;
    f.company = p.codigoEmpresa;
    f.branches = search.branchCodes;
    f.start = p.dataInicial;
    f.end = p.dataFinal;
    f.base = p.dataBase;
    f.clients = p.cliente;
    f.suppliers = p.fornecedor;
    f.onlyDifferences = p.statusDif;
    f.withoutMovement = p.favorecidoSemSaldo;
    f.ledgerOnlyBalances = search.ledgerOnlyBalances;
    return f;
}

// For a user named a/b and company 12, the group is the window's name followed by /a%2Fb/12. It is
// fixed here, so a later change of company needs a new object.
RememberedFilters::RememberedFilters(const QString& window, db::Connection& connection)
{
    db::Query user(connection);
    // SESSION_USER stays the user who logged in, even after SET ROLE.
    user.setSql({QStringLiteral("SELECT SESSION_USER")});
    user.open();
    const QString name = user.isEmpty() ? QString() : user.fieldAt(0).asString();
    const qint64 company = dbutil::EmpresaAtual(connection).toLongLong();
    // Any character may stand in a user name; the group's path must stay one level each.
    group_ = window + u'/' + QString::fromLatin1(name.toUtf8().toPercentEncoding()) + u'/' +
             QString::number(company);
}

std::optional<SavedFilters> RememberedFilters::load() const
{
    const std::unique_ptr<QSettings> settingsFile = settings();
    QSettings& s = *settingsFile;
    s.beginGroup(group_);
    // save writes this key every time, so its absence means nothing was remembered. The caller
    // then gets nullopt and not a set of defaults with company 0.
    if (!s.contains(QStringLiteral("empresa")))
        return std::nullopt;
    SavedFilters f;
    f.company = s.value(QStringLiteral("empresa")).toDouble();
    f.branches = s.value(QStringLiteral("filiais")).toStringList();
    f.start = QDate::fromString(s.value(QStringLiteral("dataInicial")).toString(), Qt::ISODate);
    f.end = QDate::fromString(s.value(QStringLiteral("dataFinal")).toString(), Qt::ISODate);
    f.base = QDate::fromString(s.value(QStringLiteral("dataBase")).toString(), Qt::ISODate);
    // The second argument applies when the key is missing from the file: both kinds of counterpart
    // and the freight account start on, the other switches off.
    f.clients = s.value(QStringLiteral("clientes"), true).toBool();
    f.suppliers = s.value(QStringLiteral("fornecedores"), true).toBool();
    f.onlyDifferences = s.value(QStringLiteral("somenteDif"), false).toBool();
    f.titleKinds = s.value(QStringLiteral("especies")).toStringList();
    f.advanceTitles = s.value(QStringLiteral("adiantamento"), false).toBool();
    f.withoutMovement = s.value(QStringLiteral("semMovimentacao"), false).toBool();
    f.ledgerOnlyBalances = s.value(QStringLiteral("saldosSemTitulo"), false).toBool();
    f.freightAccount = s.value(QStringLiteral("freteVenda"), true).toBool();
    f.balancesLayout = s.value(QStringLiteral("somenteSaldos"), false).toBool();
    return f;
}

// Each key must match the one load reads; a name changed on one side only would silently bring
// back the default.
void RememberedFilters::save(const SavedFilters& f) const
{
    const std::unique_ptr<QSettings> settingsFile = settings();
    QSettings& s = *settingsFile;
    s.beginGroup(group_);
    s.setValue(QStringLiteral("empresa"), f.company);
    s.setValue(QStringLiteral("filiais"), f.branches);
    s.setValue(QStringLiteral("dataInicial"), dateText(f.start));
    s.setValue(QStringLiteral("dataFinal"), dateText(f.end));
    s.setValue(QStringLiteral("dataBase"), dateText(f.base));
    s.setValue(QStringLiteral("clientes"), f.clients);
    s.setValue(QStringLiteral("fornecedores"), f.suppliers);
    s.setValue(QStringLiteral("somenteDif"), f.onlyDifferences);
    s.setValue(QStringLiteral("especies"), f.titleKinds);
    s.setValue(QStringLiteral("adiantamento"), f.advanceTitles);
    s.setValue(QStringLiteral("semMovimentacao"), f.withoutMovement);
    s.setValue(QStringLiteral("saldosSemTitulo"), f.ledgerOnlyBalances);
    s.setValue(QStringLiteral("freteVenda"), f.freightAccount);
    s.setValue(QStringLiteral("somenteSaldos"), f.balancesLayout);
}

void RememberedFilters::forget() const
{
    // Removes the group with all its keys, so the next load gives nullopt; the groups of other
    // windows, users and companies stay.
    settings()->remove(group_);
}

} // namespace finctb::conference
