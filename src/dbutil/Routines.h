#pragma once

#include "dbutil/Variant.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <vector>

namespace finctb::db {
class Connection;
}

namespace finctb::dbutil {

// The shared connection of the plug-in's data module; throws when the library holds none.
// Defined with the data module, above the engine: engine code (the command-line tool) names
// its connection, and a default argument left to this one fails to link there.
db::Connection& Data_Base();
// The data module's own connections beside Data_Base() for the comparison's parts, opened
// when first needed; empty when none could be (the comparison then runs on Data_Base()).
std::vector<db::Connection*> PartConnections();

// Company name with a-z in capitals; "<Todas>" for codes <= 0 without a query.
QString NomeEmpresa(double Codigo, db::Connection& database = Data_Base());
// Logo of the session's current company; a null image when there is none or it does not
// hold a readable Windows bitmap. Never throws.
QImage LogotipoEmpresa(db::Connection& database = Data_Base());
// The session's current company as a 32-bit integer (null reads as 0).
QVariant EmpresaAtual(db::Connection& database = Data_Base());
// The database server's clock.
QDateTime DataHoraServidor(db::Connection& database = Data_Base());

void LimpaClausulaIn(int Chave, db::Connection& database = Data_Base());
// Inserts one member of key set Chave; refused kinds raise "Tipo de dado inválido!".
void InsereClausulaIn(int Chave, const Variant& Valor, db::Connection& database = Data_Base());

// Turns a-z into A-Z and leaves every other character, accented letters included, alone.
QString upperAscii(const QString& text);

} // namespace finctb::dbutil
