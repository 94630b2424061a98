#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace finctb::report {

// What a report reads: rows walked forward once, fields by name (without regard to case)
// with native values, display labels and display formats. An adapter puts this in front
// of a database query; TableDataset holds rows in memory.
class Dataset
{
public:
    virtual ~Dataset();

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual QString displayLabel(int field) const { return fieldName(field); }
    virtual QString displayFormat(int field) const
    {
        Q_UNUSED(field);
        return {};
    }

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value in its native type (double, qint64, QDate, QDateTime,
    // QString, bool), or a null QVariant.
    virtual QVariant value(int field) const = 0;
    // The current row's number as exact decimal text, which sums are taken from; empty for
    // null or a value that is no number. By default the shortest text of the double.
    virtual QString exactText(int field) const;

    // -1 when there is no such field.
    virtual int fieldIndex(const QString& name) const;
    // Throws ReportError when there is no such field.
    QVariant value(const QString& name) const;
};

// The exact decimal text of a native number (the shortest that reads back as a double);
// empty for anything else.
QString exactTextOf(const QVariant& value);

class TableDataset final : public Dataset
{
public:
    explicit TableDataset(QStringList fields);

    void addRow(QVariantList values); // one value per field, in field order
    int rowCount() const { return int(rows_.size()); }
    void setDisplayLabel(const QString& field, const QString& label);
    void setDisplayFormat(const QString& field, const QString& format);

    int fieldCount() const override { return int(fields_.size()); }
    QString fieldName(int field) const override { return fields_.at(field); }
    QString displayLabel(int field) const override;
    QString displayFormat(int field) const override { return formats_.at(field); }
    void first() override { row_ = 0; }
    void next() override;
    bool eof() const override { return row_ >= rows_.size(); }
    QVariant value(int field) const override;
    using Dataset::value;

private:
    int checkedIndex(const QString& field) const;
    QStringList fields_;
    QStringList labels_;
    QStringList formats_;
    std::vector<QVariantList> rows_;
    size_t row_ = 0;
};

} // namespace finctb::report
