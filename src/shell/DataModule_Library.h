#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/i18n/LanguageDispatcher.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace finctb {

// The library's one non-visual container: the shared connection every query runs on
// (database name "Data_Base"), the language dispatcher and the grid's localizer.
class TDataModule_Library : public QObject
{
    Q_OBJECT

public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    // Adopts the host's handle, consumes the session parameters and selects the language.
    // A failing step ends the sequence there; the steps before it stay done.
    void DBSync(PGconn* handle);
    // Reads and deletes the host's "*BDE*" rows; one "NAME=value" line each, CRLF-ended.
    void LeParametrosSessao(QString& Text);
    void Database1AfterConnect(db::Connection& sender);
    // Sets the session's company on the host's connection and on the library's own.
    void SetEmpresa(double codigo_empresa);
    void DataModuleCreate();

    // The folder the translation file is looked for in (the host executable's by default).
    static QString hostExecutableFolder();

    // The connections the comparison's parts run on beside Database1, opened like it when
    // first needed (their number is an installation setting); empty when none could be.
    std::vector<db::Connection*> partConnections();

    db::Connection Database1{QStringLiteral("Data_Base")};
    // The library's own connections beside Database1; closed before it.
    db::ConnectionPool Partes{QStringLiteral("Partes")};
    i18n::LanguageDispatcher siLangDispatcher_Main;
    grid::GridLocalizer cxLocalizer;

    static const QStringList defaultParams;

private:
    // The role, the language settings and the company, on a connection just opened.
    void afterConnectSteps(db::Connection& connection, double company);
    double currentCompany() const;
    std::optional<double> empresa_; // set by SetEmpresa
};

// The library-wide reference to the data module; set by the load sequence, cleared by LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace finctb
