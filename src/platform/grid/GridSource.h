#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace finctb::db {
class Query;
}

namespace finctb::grid {

// What a grid shows: rows of named fields, read cell by cell, independent of where they
// come from.
class GridSource
{
public:
    virtual ~GridSource();

    virtual int rowCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    // The value in its native type (double, qint64, QDate, QDateTime, QString, bool), or a
    // null QVariant for null.
    virtual QVariant value(int row, int field) const = 0;
    // For numbers the exact decimal text ("1234.5600") that sums are taken from; for other
    // values their plain text; empty for null.
    virtual QString exactText(int row, int field) const = 0;
    // The field's display format (",0.00"); empty for the general format.
    virtual QString displayFormat(int field) const = 0;

    // Without regard to case; -1 when there is no such field.
    int fieldIndex(const QString& name) const;
};

// The rows of an open query, read on demand through Query::cell, so the query keeps its
// cursor and nothing is copied. The query must outlive the source and stay open and
// unchanged while a grid shows it: reopening it calls for a new source.
class QuerySource final : public GridSource
{
public:
    explicit QuerySource(const db::Query& query);

    int rowCount() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString exactText(int row, int field) const override;
    QString displayFormat(int field) const override;

private:
    bool contains(int row, int field) const;
    const db::Query& query_;
};

// Rows held in memory, for tests and small lists.
class TableSource final : public GridSource
{
public:
    explicit TableSource(QStringList fieldNames);

    // Missing trailing values are null; extra ones are ignored.
    void addRow(QVariantList values);
    void reserve(int rows) { rows_.reserve(rows); }
    // By field name, without regard to case; an unknown name is ignored.
    void setDisplayFormat(const QString& field, const QString& format);

    int rowCount() const override { return int(rows_.size()); }
    int fieldCount() const override { return int(fieldNames_.size()); }
    QString fieldName(int field) const override { return fieldNames_.value(field); }
    QVariant value(int row, int field) const override;
    // A double gives the shortest decimal that reads back as the same double.
    QString exactText(int row, int field) const override;
    QString displayFormat(int field) const override { return formats_.value(field); }

private:
    QStringList fieldNames_;
    QStringList formats_;
    QVector<QVariantList> rows_;
};

} // namespace finctb::grid
