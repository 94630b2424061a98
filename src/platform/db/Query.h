#pragma once

#include "platform/core/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;
struct pg_conn;

namespace finctb::db {

class ClientEncoding;
class Connection;
class Query;

enum class FieldType
{
    Text,
    Integer,
    Float,
    Boolean,
    Date,
    DateTime,
    Blob
};

// One column of the current row of an open query.
class Field
{
public:
    const QString& name() const;
    FieldType type() const;
    bool isNull() const;
    QString asString() const;
    double asFloat() const; // null reads as 0
    // The server's exact decimal; null, and a text that is no number, read as 0.
    core::Decimal asDecimal() const;
    qint64 asInteger() const; // null reads as 0; a fraction is truncated
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The value in its native type (double, qint64, bool, QDate, QDateTime, QByteArray,
    // QString), or a null QVariant.
    QVariant value() const;

    QString displayLabel() const; // the field name unless one was set
    QString displayFormat() const;

private:
    friend class Query;
    Field(const Query* query, int column, int row = -1) : query_(query), column_(column), row_(row)
    {
    }
    const char* raw() const;
    const Query* query_;
    int column_;
    int row_; // -1: the query's current row
};

// A statement held as lines, with named parameters bound by type. open() reads the whole
// result; exec() runs a statement that returns no rows.
class Query
{
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection* connection() const { return connection_; }

    // A name for the statement in error reports (the query's component name); without one
    // the first line of the text stands for it.
    void setName(const QString& name) { name_ = name; }
    QString statementName() const;

    // Changing the text closes the query; bound values are kept by name.
    void setSql(const QStringList& lines);
    void addSql(const QString& line);
    const QStringList& sql() const { return sql_; }

    // Runs the text as a prepared statement of the connection: parsed once per connection
    // and parameter types, then only executed (the server's plan cache decides between a
    // plan per call and a generic one).
    void setPrepared(bool on) { prepared_ = on; }
    bool isPrepared() const { return prepared_; }

    void bindFloat(const QString& name, double value);
    void bindInteger(const QString& name, qint64 value);
    // Sent untyped, so the server converts it to what the context needs.
    void bindText(const QString& name, const QString& value);
    void bindDate(const QString& name, const QDate& value);
    void bindDateTime(const QString& name, const QDateTime& value);
    void bindNull(const QString& name);
    void clearBindings();
    QStringList paramNames() const; // upper case, in order of first occurrence

    void open();
    void exec();
    void close();
    bool isOpen() const { return result_ != nullptr; }
    int rowsAffected() const { return rowsAffected_; }

    void first() { row_ = 0; }
    void next()
    {
        if (row_ < rowCount_)
            ++row_;
    }
    void prior()
    {
        if (row_ > 0)
            --row_;
    }
    void last() { row_ = rowCount_ > 0 ? rowCount_ - 1 : 0; }
    void moveTo(int row) { row_ = std::clamp(row, 0, rowCount_); }
    bool eof() const { return row_ >= rowCount_; }
    bool isEmpty() const { return rowCount_ == 0; }
    int recordCount() const { return rowCount_; }
    int recNo() const { return row_; }

    int fieldCount() const { return fieldCount_; }
    Field fieldAt(int column) const;
    Field field(const QString& name) const; // throws when the result has no such column
    // A cell of any row, read without moving the cursor (grids and reports walk the
    // result this way while the query keeps its current row).
    Field cell(int row, int column) const;
    bool hasField(const QString& name) const;
    // The SQL type of a column of the result, as a cast names it ("NUMERIC", "VARCHAR(60)").
    QString columnTypeName(int column) const;

    void setDisplayLabel(const QString& field, const QString& label);
    void setDisplayFormat(const QString& field, const QString& format);

private:
    friend class Field;
    friend class Connection;
    friend class ParallelStatements;
    using Value = std::variant<std::monostate, double, qint64, QString, QDate, QDateTime>;
    // The statement text with $n placeholders and its parameter values, ready for libpq.
    struct BoundStatement
    {
        QByteArray text;
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        std::vector<unsigned int> types;
    };
    BoundStatement bound(const ClientEncoding& encoding) const;
    // The result when it succeeded; otherwise frees it and throws the server's error.
    static PGresult* checked(pg_conn* conn, PGresult* result, const ClientEncoding& encoding);
    // True when the server no longer knows the prepared statement (the session discarded it).
    static bool lostPreparedStatement(const PGresult* result);
    // Runs the statement; a DbError names the statement.
    PGresult* run();
    PGresult* runStatement();
    void adoptResult(PGresult* result, std::shared_ptr<const ClientEncoding> encoding);
    int columnOf(const QString& name) const;

    Connection* connection_;
    QString name_;
    QStringList sql_;
    bool prepared_ = false;
    QHash<QString, Value> bindings_;
    PGresult* result_ = nullptr;
    std::shared_ptr<const ClientEncoding> encoding_; // of the connection the result came from
    int rowCount_ = 0;
    int fieldCount_ = 0;
    int row_ = 0;
    int rowsAffected_ = 0;
    QStringList fieldNames_;
    QVector<FieldType> fieldTypes_;
    QHash<QString, QString> displayLabels_; // keyed by upper-case field name
    QHash<QString, QString> displayFormats_;
};

} // namespace finctb::db
