#pragma once

#include "platform/db/Connection.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/i18n/LanguageDispatcher.h"

#include <QObject>
#include <QString>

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
    void SetEmpresa(double codigo_empresa);
    void DataModuleCreate();

    // The folder the translation file is looked for in (the host executable's by default).
    static QString hostExecutableFolder();

    db::Connection Database1{QStringLiteral("Data_Base")};
    i18n::LanguageDispatcher siLangDispatcher_Main;
    grid::GridLocalizer cxLocalizer;

    static const QStringList defaultParams;
};

// The library-wide reference to the data module; set by the load sequence, cleared by LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace finctb
