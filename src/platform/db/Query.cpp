/*
 * Runs one SQL statement with named parameters through libpq and serves its rows as typed values.
 * bound() turns the text and the stored bindings into positional arguments, runStatement() sends
 * them plainly or as a prepared statement, and checked() turns a failed result into a DbError.
 * open() keeps the result through adoptResult(), while exec() keeps only the affected row count. A
 * Field holds no data: it points back to its query and converts the server's text at each call, so
 * it must not outlive the query, and what it reads changes when the query is closed or run again.
 */
#include "platform/db/Query.h"

#include "platform/db/ClientEncoding.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ParamScanner.h"

#include <QRegularExpression>
#include <libpq-fe.h>
#include <vector>

namespace finctb::db {

namespace {

// Type OIDs of the PostgreSQL catalog we read or bind.
enum : Oid
{
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kBpchar = 1042,
    kVarchar = 1043,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// Types not listed are read as text. Numeric counts as Float, so value() returns it as a double;
// asDecimal() works from the digits instead.
FieldType fieldTypeOf(Oid oid)
{
    switch (oid) {
    case kBool:
        return FieldType::Boolean;
    case kBytea:
        return FieldType::Blob;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return FieldType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return FieldType::Float;
    case kDate:
        return FieldType::Date;
    case kTimestamp:
    case kTimestampTz:
        return FieldType::DateTime;
    default:
        return FieldType::Text;
    }
}

// Tries ISO order first, then day/month/year, so 05/03/2024 is 5 March. Only the first ten
// characters count, which lets a timestamp through; other text gives an invalid date.
QDate parseDate(const QString& text)
{
    QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
    return d;
}

// For "2024-03-05 14:07:09.123456-03" the clock part starts at position 11, loses its zone at the
// sign and is cut to "14:07:09.123". The offset is not applied: the clock reading stays as the
// server wrote it. A missing or unreadable time becomes midnight, while an unreadable date makes
// the whole value invalid.
QDateTime parseDateTime(const QString& text)
{
    const QDate date = parseDate(text);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (text.size() > 11) {
        QString clock = text.mid(11);
        const qsizetype zone = clock.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        if (zone >= 0)
            clock.truncate(zone);
        time = QTime::fromString(clock.left(12), Qt::ISODateWithMs);
        if (!time.isValid())
            time = QTime::fromString(clock.left(8), QStringLiteral("HH:mm:ss"));
    }
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

// Prefers the fields of the result and falls back to the connection's message when there is none.
// It reads from the result, so it must run before PQclear.
DbError errorOf(PGconn* conn, PGresult* result, const ClientEncoding& encoding)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString message = primary ? encoding.decode(primary)
                              : withoutStatementExcerpt(encoding.decode(PQerrorMessage(conn)));
    if (message.isEmpty())
        message = connectionLostMessage();
    QString sqlState = state ? QString::fromLatin1(state) : QString();
    // libpq's own reports of a broken connection carry no SQLSTATE.
    if (sqlState.isEmpty() && PQstatus(conn) == CONNECTION_BAD)
        sqlState = QString::fromLatin1(kConnectionFailure);
    return DbError(message, sqlState);
}

} // namespace

// ---- Field

const char* Field::raw() const
{
    // A row of zero or more, as cell() passes, pins the field to that row; a negative one follows
    // the query's current row. On an empty or closed query rowCount_ is 0, so the test below stops
    // before result_ is touched and the value reads as null.
    const int row = row_ >= 0 ? row_ : query_->row_;
    if (row >= query_->rowCount_ || PQgetisnull(query_->result_, row, column_))
        return nullptr;
    return PQgetvalue(query_->result_, row, column_);
}

const QString& Field::name() const
{
    return query_->fieldNames_[column_];
}
FieldType Field::type() const
{
    return query_->fieldTypes_[column_];
}
bool Field::isNull() const
{
    return raw() == nullptr;
}

QString Field::asString() const
{
    const char* r = raw();
    if (!r)
        return {};
    if (type() == FieldType::Boolean)
        return r[0] == 't' ? QStringLiteral("True") : QStringLiteral("False");
    return query_->encoding_->decode(r);
}

double Field::asFloat() const
{
    const char* r = raw();
    return r ? QByteArray(r).toDouble() : 0.0;
}

core::Decimal Field::asDecimal() const
{
    // Parsed from the text and not through a double, so decimal digits are not rounded on the way.
    // Null and unparsable text both give a default Decimal.
    return isNull() ? core::Decimal() : core::Decimal::parse(asString()).value_or(core::Decimal());
}

qint64 Field::asInteger() const
{
    const char* r = raw();
    if (!r)
        return 0;
    if (type() == FieldType::Boolean)
        return r[0] == 't' ? 1 : 0;
    bool ok = false;
    const qint64 v = QByteArray(r).toLongLong(&ok);
    // Text that is no whole number goes through a double and loses its fraction: "12.7" gives 12.
    return ok ? v : static_cast<qint64>(QByteArray(r).toDouble());
}

QDate Field::asDate() const
{
    const char* r = raw();
    return r ? parseDate(QString::fromLatin1(r)) : QDate();
}

QDateTime Field::asDateTime() const
{
    const char* r = raw();
    return r ? parseDateTime(QString::fromLatin1(r)) : QDateTime();
}

QByteArray Field::asBytes() const
{
    const char* r = raw();
    if (!r)
        return {};
    if (type() != FieldType::Blob)
        return QByteArray(r);
    size_t length = 0;
    // libpq allocates the decoded bytes, hence the copy and PQfreemem. The length is passed along
    // because the data may contain zero bytes.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(r), &length);
    if (!bytes)
        return {};
    QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    PQfreemem(bytes);
    return out;
}

QVariant Field::value() const
{
    if (isNull())
        return {};
    switch (type()) {
    case FieldType::Integer:
        return asInteger();
    case FieldType::Float:
        return asFloat();
    case FieldType::Boolean:
        return asInteger() != 0;
    case FieldType::Date:
        return asDate();
    case FieldType::DateTime:
        return asDateTime();
    case FieldType::Blob:
        return asBytes();
    case FieldType::Text:
        break;
    }
    return asString();
}

QString Field::displayLabel() const
{
    // Labels and formats are stored under the upper-cased column name, so they can be set before
    // the query is opened and survive a new run. Without a label the column's own name is shown.
    return query_->displayLabels_.value(name().toUpper(), name());
}

QString Field::displayFormat() const
{
    return query_->displayFormats_.value(name().toUpper());
}

// ---- Query

Query::Query(Connection& connection) : connection_(&connection)
{
    connection.attach(this);
}

Query::~Query()
{
    close();
    if (connection_)
        connection_->detach(this);
}

void Query::setSql(const QStringList& lines)
{
    // Rows of the old text are dropped at once, so they can't be read as if they came from the new
    // one. The bindings stay until clearBindings().
    close();
    sql_ = lines;
}

void Query::addSql(const QString& line)
{
    close();
    sql_.append(line);
}

void Query::bindFloat(const QString& name, double value)
{
    // Names are upper-cased here to match those scanNamedParameters() returns, which makes binding
    // independent of letter case.
    bindings_[name.toUpper()] = value;
}
void Query::bindInteger(const QString& name, qint64 value)
{
    bindings_[name.toUpper()] = value;
}
void Query::bindText(const QString& name, const QString& value)
{
    bindings_[name.toUpper()] = value;
}
void Query::bindDate(const QString& name, const QDate& value)
{
    // An invalid date is sent as null and not as an empty text the server would reject.
    if (value.isValid())
        bindings_[name.toUpper()] = value;
    else
        bindNull(name);
}
void Query::bindDateTime(const QString& name, const QDateTime& value)
{
    if (value.isValid())
        bindings_[name.toUpper()] = value;
    else
        bindNull(name);
}
void Query::bindNull(const QString& name)
{
    bindings_[name.toUpper()] = std::monostate{};
}
void Query::clearBindings()
{
    bindings_.clear();
}

QStringList Query::paramNames() const
{
    return scanNamedParameters(sql_.join(u'\n')).names;
}

// Each name takes the place it has in names, so a parameter used twice is sent once. A name
// without a binding throws, whereas one bound to null passes. b.values points into b.texts, so b
// must stay alive and unchanged until the statement has been handed to libpq.
Query::BoundStatement Query::bound(const ClientEncoding& encoding) const
{
    const ScannedStatement statement = scanNamedParameters(sql_.join(u'\n'));
    const int count = static_cast<int>(statement.names.size());
    BoundStatement b;
    b.text = encoding.encode(statement.text);
    b.texts.resize(count);
    b.values.assign(count, nullptr);
    // Type 0 leaves the choice to the server, which infers it from the context; text and null
    // parameters keep it.
    b.types.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        const auto it = bindings_.constFind(statement.names[i]);
        if (it == bindings_.constEnd())
            throw DbError(
                QStringLiteral("Sem valor para o parâmetro '%1'.").arg(statement.names[i]));
        const Value& v = *it;
        if (const double* d = std::get_if<double>(&v)) {
            // Seventeen significant digits are enough to identify a double exactly: 0.1 goes out
            // as 0.10000000000000001.
            b.texts[i] = QByteArray::number(*d, 'g', 17);
            b.types[i] = kNumeric;
        } else if (const qint64* n = std::get_if<qint64>(&v)) {
            b.texts[i] = QByteArray::number(*n);
            b.types[i] = kInt8;
        } else if (const QString* s = std::get_if<QString>(&v)) {
            b.texts[i] = encoding.encode(*s);
        } else if (const QDate* date = std::get_if<QDate>(&v)) {
            b.texts[i] = date->toString(Qt::ISODate).toLatin1();
            b.types[i] = kDate;
        } else if (const QDateTime* dt = std::get_if<QDateTime>(&v)) {
            b.texts[i] = dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            b.types[i] = kTimestamp;
        } else {
            continue; // null
        }
        b.values[i] = b.texts[i].constData();
    }
    return b;
}

// Takes over the result: a good one is returned for the caller to free, a bad one is freed here
// after the error has copied its texts. A null result counts as a failure.
PGresult* Query::checked(PGconn* conn, PGresult* result, const ClientEncoding& encoding)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        DbError error = errorOf(conn, result, encoding);
        PQclear(result);
        throw error;
    }
    return result;
}

bool Query::lostPreparedStatement(const PGresult* result)
{
    // The SQLSTATE for a prepared statement name the server doesn't know.
    constexpr char kUnknownStatement[] = "26000";
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && qstrcmp(state, kUnknownStatement) == 0;
}

QString Query::statementName() const
{
    if (!name_.isEmpty())
        return name_;
    for (const QString& line : sql_) {
        const QString text = line.simplified();
        // Longer lines are cut to 79 characters plus an ellipsis, 80 in all.
        if (!text.isEmpty())
            return text.size() > 80 ? text.left(79) + QChar(0x2026) : text;
    }
    return {};
}

PGresult* Query::run()
{
    try {
        return runStatement();
    } catch (DbError& e) {
        if (e.statement().isEmpty())
            e.setStatement(statementName());
        throw;
    }
}

PGresult* Query::runStatement()
{
    if (!connection_)
        throw DbError(QStringLiteral("A consulta não tem banco de dados."));
    PGconn* conn = connection_->idleHandle();
    const std::shared_ptr<const ClientEncoding> encoding = connection_->encoding();
    const BoundStatement b = bound(*encoding);
    const int count = int(b.values.size());
    if (!prepared_) {
        // Without a waiter the call blocks until the reply is in; with one the statement is only
        // sent, and awaitReply() collects the result.
        if (!connection_->replyWaiter)
            return checked(conn,
                           PQexecParams(conn, b.text.constData(), count, b.types.data(),
                                        b.values.data(), nullptr, nullptr, 0),
                           *encoding);
        return checked(conn,
                       connection_->awaitReply(PQsendQueryParams(conn, b.text.constData(), count,
                                                                 b.types.data(), b.values.data(),
                                                                 nullptr, nullptr, 0)),
                       *encoding);
    }
    // Two passes at most. If the server no longer knows the prepared name, the remembered ones are
    // forgotten and a name is requested again; the second result is final, so a repeated failure
    // is reported and can't loop.
    for (bool retried = false;; retried = true) {
        const QByteArray name = connection_->preparedStatement(b.text, b.types);
        PGresult* result =
            connection_->replyWaiter
                ? connection_->awaitReply(PQsendQueryPrepared(conn, name.constData(), count,
                                                              b.values.data(), nullptr, nullptr, 0))
                : PQexecPrepared(conn, name.constData(), count, b.values.data(), nullptr, nullptr,
                                 0);
        if (retried || !lostPreparedStatement(result))
            return checked(conn, result, *encoding);
        PQclear(result);
        connection_->forgetPreparedStatements();
    }
}

// Becomes the owner of the result, which may come from another connection, as ParallelStatements
// does; hence the encoding comes with it. The first row becomes the current one.
void Query::adoptResult(PGresult* result, std::shared_ptr<const ClientEncoding> encoding)
{
    close();
    result_ = result;
    encoding_ = std::move(encoding);
    rowCount_ = PQntuples(result);
    fieldCount_ = PQnfields(result);
    row_ = 0;
    fieldNames_.clear();
    fieldTypes_.clear();
    for (int c = 0; c < fieldCount_; ++c) {
        fieldNames_.append(encoding_->decode(PQfname(result, c)));
        fieldTypes_.append(fieldTypeOf(PQftype(result, c)));
    }
}

void Query::open()
{
    close();
    PGresult* result = run(); // first: a failure of the connection names this statement
    std::shared_ptr<const ClientEncoding> encoding;
    try {
        encoding = connection_->encoding();
    } catch (...) {
        // The result has no owner until adoptResult(), so it must be freed by hand if the encoding
        // can't be had.
        PQclear(result);
        throw;
    }
    adoptResult(result, std::move(encoding));
}

void Query::exec()
{
    close();
    PGresult* result = run();
    // PQcmdTuples gives the count as text, and an empty one for commands that have none, which
    // becomes 0.
    rowsAffected_ = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
}

void Query::close()
{
    if (result_) {
        PQclear(result_);
        result_ = nullptr;
    }
    // Column names and types are left in place: field() still finds a column after closing and
    // reads null, while fieldAt() and cell() throw because the counts are 0.
    rowCount_ = fieldCount_ = row_ = 0;
}

// Ignores letter case, and of columns with the same name the first one wins; the others can be
// reached only by index.
int Query::columnOf(const QString& name) const
{
    for (int c = 0; c < fieldNames_.size(); ++c)
        if (fieldNames_[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString Query::columnTypeName(int column) const
{
    if (!result_ || column < 0 || column >= fieldCount_)
        throw DbError(QStringLiteral("A consulta não tem a coluna %1.").arg(column + 1));
    // The type modifier carries the declared size plus 4, and is below 4 when none was declared:
    // VARCHAR(30) arrives as 34.
    const int modifier = PQfmod(result_, column);
    const auto length = [modifier](const char* name) {
        return modifier >= 4 ? QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(modifier - 4)
                             : QString::fromLatin1(name);
    };
    switch (PQftype(result_, column)) {
    case kBool:
        return QStringLiteral("BOOLEAN");
    case kInt2:
        return QStringLiteral("SMALLINT");
    case kInt4:
        return QStringLiteral("INTEGER");
    case kInt8:
        return QStringLiteral("BIGINT");
    case kFloat4:
        return QStringLiteral("REAL");
    case kFloat8:
        return QStringLiteral("DOUBLE PRECISION");
    case kDate:
        return QStringLiteral("DATE");
    case kTimestamp:
        return QStringLiteral("TIMESTAMP");
    case kTimestampTz:
        return QStringLiteral("TIMESTAMPTZ");
    case kText:
        return QStringLiteral("TEXT");
    case kVarchar:
        return length("VARCHAR");
    case kBpchar:
        return length("CHAR");
    case kNumeric:
        // Precision sits in the upper 16 bits and scale in the lower ones: NUMERIC(12,2) arrives
        // as 786438, less 4 is 786434, which splits into 12 and 2.
        return modifier >= 4 ? QStringLiteral("NUMERIC(%1,%2)")
                                   .arg(((modifier - 4) >> 16) & 0xffff)
                                   .arg((modifier - 4) & 0xffff)
                             : QStringLiteral("NUMERIC");
    default:
        throw DbError(QStringLiteral("A coluna %1 tem um tipo (%2) que não sei nomear.")
                          .arg(fieldNames_.value(column))
                          .arg(PQftype(result_, column)));
    }
}

bool Query::hasField(const QString& name) const
{
    return columnOf(name) >= 0;
}

Field Query::fieldAt(int column) const
{
    if (column < 0 || column >= fieldCount_)
        throw DbError(QStringLiteral("Índice de campo %1 fora do intervalo.").arg(column));
    return Field(this, column);
}

Field Query::cell(int row, int column) const
{
    // Reads any row without moving the current one. Both indexes are checked here because the
    // Field itself tests only the upper end of the row.
    if (row < 0 || row >= rowCount_ || column < 0 || column >= fieldCount_)
        throw DbError(QStringLiteral("Célula %1, %2 fora do intervalo.").arg(row).arg(column));
    return Field(this, column, row);
}

Field Query::field(const QString& name) const
{
    const int column = columnOf(name);
    if (column < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return Field(this, column);
}

void Query::setDisplayLabel(const QString& field, const QString& label)
{
    displayLabels_[field.toUpper()] = label;
}

void Query::setDisplayFormat(const QString& field, const QString& format)
{
    displayFormats_[field.toUpper()] = format;
}

} // namespace finctb::db
