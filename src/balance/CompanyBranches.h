#pragma once

#include <QStringList>

namespace finctb::db {
class Connection;
}

namespace finctb::balance {

// Q_Empresa: the companies the session's user may see that are no other company's branch,
// by name; columns "Código", EMPRESA (code with two digits, " - ", name), "RAZAO SOCIAL",
// CGC, INSCRICAO_ESTADUAL, CODIGO_EMPRESA.
const QStringList& companyListStatement();

// Q_Filial: the default active branches of :CODIGO_EMPRESA (its own and, for an affiliate,
// those it is a branch of) and the head office, by branch code.
const QStringList& branchListStatement();

// An affiliate's branches are fixed: the windows lock its branch list.
bool isAffiliate(db::Connection& connection, double company);

} // namespace finctb::balance
