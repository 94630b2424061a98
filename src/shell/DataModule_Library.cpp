/*
 * Holds the library's main database connection, Database1, and a set of further connections,
 * Partes, that are set up like it. The host hands over its PostgreSQL handle through DBSync, which
 * takes the session parameters from a table and adopts the handle with them. The after-connect
 * hooks of both then enable the role, set the NLS parameters and select the company. SetEmpresa
 * changes that company on Database1 and on the open parts, and empresa_ remembers it for parts
 * opened later. The functions in shell give other code access through the DataModule_Library
 * pointer.
 */
#include "shell/DataModule_Library.h"

#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/db/RoleChallenge.h"
#include "platform/ui/Application.h"
#include "shell/InstallationSettings.h"
#include "shell/SharedConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace finctb {

// Null until a module is assigned. Data_Base() throws in that state, while PartConnections()
// returns an empty list.
TDataModule_Library* DataModule_Library = nullptr;

// In force until DBSync replaces them with the host's list, so a key can be absent later. Readers
// of LANGUAGE and DEFAULT COMPANY therefore fall back to 1 themselves.
const QStringList TDataModule_Library::defaultParams = {
    QStringLiteral("NET PROTOCOL=TNS"),      QStringLiteral("OPEN MODE=READ/WRITE"),
    QStringLiteral("SCHEMA CACHE SIZE=8"),   QStringLiteral("LANGDRIVER=BLLT1PT0"),
    QStringLiteral("SQLQRYMODE=SERVER"),     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
    QStringLiteral("SCHEMA CACHE TIME=-1"),  QStringLiteral("MAX ROWS=-1"),
    QStringLiteral("BATCH COUNT=200"),       QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
    QStringLiteral("SCHEMA CACHE DIR="),     QStringLiteral("ENABLE BCD=FALSE"),
    QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
    QStringLiteral("ROWSET SIZE=20"),        QStringLiteral("BLOBS TO CACHE=6144"),
    QStringLiteral("BLOB SIZE=8192"),        QStringLiteral("DEFAULT COMPANY=1"),
};

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    // Qt's own dialogs and buttons speak the session's language too.
    connect(&siLangDispatcher_Main, &i18n::LanguageDispatcher::languageChanged, this,
            [](int language) { ui::Application::instance().useQtTranslations(language); });
    ui::Application::instance().useQtTranslations(siLangDispatcher_Main.activeLanguage());
    Database1.setParams(defaultParams);
    Database1.afterConnect = [this](db::Connection& sender) { Database1AfterConnect(sender); };
    Partes.setSize(shell::partConnectionsSetting());
    // Asks for the company when a part connects, not when the hook is set, so a part opened after
    // SetEmpresa starts with the new one.
    Partes.afterConnect = [this](db::Connection& sender) {
        afterConnectSteps(sender, currentCompany());
    };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    Partes.close();
    // Releases an adopted handle without closing the host's connection.
    Database1.close();
}

QString TDataModule_Library::hostExecutableFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

// The translation file is optional: when it is absent or fails to load, the localizer is left
// inactive and construction goes on.
void TDataModule_Library::DataModuleCreate()
{
    const QString path =
        QDir(hostExecutableFolder()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFile::exists(path))
        return;
    if (!cxLocalizer.loadFromFile(path))
        return;
    cxLocalizer.selectLanguage(1);
    cxLocalizer.setActive(true);
}

// Turns the session rows into "name=value" lines in n_value order: a row named *BDE*LANGUAGE with
// c_value 2 becomes "LANGUAGE=2" and a line break. The rows are deleted once read, so a second
// call does not get them again.
void TDataModule_Library::LeParametrosSessao(QString& Text)
{
    db::Query q(Database1);
    q.setSql({QStringLiteral(
        "select * from talor.talor_session where name like '*BDE*%' order by n_value")});
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.field(QStringLiteral("name")).asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + u'=' + q.field(QStringLiteral("c_value")).asString();
    }
    Text.clear();
    for (const QString& line : std::as_const(lines))
        Text += line + QStringLiteral("\r\n");
    q.setSql({QStringLiteral("delete from talor.talor_session where name like '*BDE*%'")});
    q.exec();
}

// Adopts the handle twice because the parameters can be read only through a connection, yet must
// be in place before the lasting adoption. The parts close first, and the company chosen on the
// previous connection is dropped so that DEFAULT COMPANY applies again.
void TDataModule_Library::DBSync(PGconn* handle)
{
    Partes.close();
    empresa_.reset();
    Database1.closeDatasets();
    Database1.close();
    Database1.adopt(handle);
    QString text;
    LeParametrosSessao(text);
    Database1.releaseHandle();
    // Matching \r\n first keeps one line break from counting as two. The text ends with a break,
    // so "A=1\r\nB=2\r\n" splits into three pieces, the last one empty and removed. With no
    // session rows the list ends up empty.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Database1.setParams(lines);
    Database1.adopt(handle);

    bool ok = false;
    int language = Database1.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        language = 1;
    siLangDispatcher_Main.setActiveLanguage(language);
}

// Reads the connection's own DEFAULT COMPANY rather than empresa_; a missing or non-numeric value
// gives company 1.
void TDataModule_Library::Database1AfterConnect(db::Connection& sender)
{
    bool ok = false;
    double company = parseFloat(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), &ok);
    afterConnectSteps(sender, ok ? company : 1);
}

// A company set by SetEmpresa wins over the DEFAULT COMPANY parameter, and 1 is the last resort.
double TDataModule_Library::currentCompany() const
{
    if (empresa_)
        return *empresa_;
    bool ok = false;
    const double company = parseFloat(Database1.paramValue(QStringLiteral("DEFAULT COMPANY")), &ok);
    return ok ? company : 1;
}

// The role comes first, before the two TALOR calls. An empty password throws before anything is
// sent to the connection.
void TDataModule_Library::afterConnectSteps(db::Connection& sender, double company)
{
    const QString password = shell::rolePasswordSetting();
    if (password.isEmpty())
        throw Error(QStringLiteral("A senha do papel TALOR_USER não está configurada."));
    // PostgreSQL has no password-protected roles: the host's database enables the role for
    // an answer to its challenge, so the password stays out of its statement log.
    db::setRoleByChallenge(sender, QStringLiteral("TALOR_USER"), password);
    db::Query q(sender);
    q.setSql({QStringLiteral("SELECT TALOR.SET_NLS_PARAMETERS()")});
    q.exec();
    q.setSql({QStringLiteral("SELECT PKG_TALOR.SET_EMPRESA(:empresa)")});
    q.bindFloat(QStringLiteral("empresa"), company);
    q.exec();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(Database1);
    q.setSql({QStringLiteral("SELECT PKG_TALOR.SET_EMPRESA(:empresa)")});
    q.bindFloat(QStringLiteral("empresa"), codigo_empresa);
    q.exec();
    // Stored after Database1 has accepted the company, so a failure there leaves the old value. It
    // must also precede the loop: a part closed below reads it through currentCompany() when it
    // reconnects.
    empresa_ = codigo_empresa;
    for (db::Connection* part : Partes.openConnections()) {
        try {
            db::Query onPart(*part);
            onPart.setSql(q.sql());
            onPart.bindFloat(QStringLiteral("empresa"), codigo_empresa);
            onPart.exec();
        } catch (const Error&) {
            // Opened again, with the company, when next needed.
            part->close();
        }
    }
}

std::vector<db::Connection*> TDataModule_Library::partConnections()
{
    return Partes.connectionsLike(Database1);
}

namespace shell {

db::Connection& Data_Base()
{
    if (!DataModule_Library)
        throw Error(QStringLiteral(
            "A biblioteca não está carregada: não há conexão com o banco de dados."));
    return DataModule_Library->Database1;
}

std::vector<db::Connection*> PartConnections()
{
    return DataModule_Library ? DataModule_Library->partConnections()
                              : std::vector<db::Connection*>{};
}

} // namespace shell

} // namespace finctb
