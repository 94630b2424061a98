#pragma once

#include "dbutil/Variant.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace finctb::db {
class Connection;
}

namespace finctb::dbutil {

// Each routine runs on the connection it is handed (the windows hand the shared one,
// shell::Data_Base(); the command-line tool its own).

// Company name with a-z in capitals; "<Todas>" for codes <= 0 without a query.
QString NomeEmpresa(double Codigo, db::Connection& database);
// Logo of the session's current company; a null image when there is none or it does not
// hold a readable Windows bitmap. Never throws.
QImage LogotipoEmpresa(db::Connection& database);
// The session's current company as a 32-bit integer (null reads as 0).
QVariant EmpresaAtual(db::Connection& database);
// The database server's clock.
QDateTime DataHoraServidor(db::Connection& database);

void LimpaClausulaIn(int Chave, db::Connection& database);
// Inserts one member of key set Chave; refused kinds raise "Tipo de dado inválido!".
void InsereClausulaIn(int Chave, const Variant& Valor, db::Connection& database);

// Turns a-z into A-Z and leaves every other character, accented letters included, alone.
QString upperAscii(const QString& text);

} // namespace finctb::dbutil
