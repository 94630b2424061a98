/*
 * Builds the grid layout and its rows from the one list kAmountFields, so columns, sources and
 * sums share the same field names and order. handSum computes the expected footer text in whole
 * integers, from the same thousandths that consultationRows turns into doubles, which gives a test
 * a figure free of floating point rounding.
 */
#include "support/GridFixture.h"

namespace finctb::test {

void setConsultationLayout(grid::BandedGrid& grid)
{
    grid.setBands({{QString(), QColor(), 209},
                   {"Financeiro", QColor(167, 243, 186), 400},
                   {"Contabil", QColor(148, 201, 254), 373},
                   {"Diferença", QColor(231, 116, 113), 342}});
    const QStringList captions{"Inicio", "Débito", "Crédito", "Final"};
    const int widths[] = {110, 120, 87, 79, 93, 96, 88, 96, 86, 79, 85, 92};
    QList<grid::GridColumn> columns{
        {"DBTVConsultaCodigo", "Código", "CODIGO", 0, 0, 55},
        {"DBTVConsultaRAZAO_SOCIAL", "Razão Social", "RAZAO_SOCIAL", 0, 1, 146}};
    // Index 5, VALOR_DEBITO_CONTABIL, gets band 1 + 5 / 4 = 2 (Contabil), caption 5 % 4 = 1
    // (Débito) and width 96.
    for (int i = 0; i < kAmountFields.size(); ++i)
        columns.append({"col_" + kAmountFields[i], captions[i % 4], kAmountFields[i], 1 + i / 4,
                        i % 4, widths[i], Qt::AlignCenter, true});
    grid.setColumns(columns);
    grid.setSummary("DBTVConsultaCodigo", grid::Summary::Count);
    for (const QString& field : kAmountFields)
        grid.setSummary("col_" + field, grid::Summary::Sum, "#,0.00");
}

std::unique_ptr<grid::TableSource> consultationRows(const QList<QList<qint64>>& thousandths)
{
    auto source =
        std::make_unique<grid::TableSource>(QStringList{"CODIGO", "RAZAO_SOCIAL"} + kAmountFields);
    for (const QString& field : kAmountFields)
        source->setDisplayFormat(field, ",0.00");
    for (int r = 0; r < thousandths.size(); ++r) {
        QVariantList row{qint64(1000 + r), QStringLiteral("Cliente %1").arg(r)};
        // Each inner list must hold its amounts in kAmountFields order, since they are appended by
        // position after code and name.
        for (qint64 amount : thousandths[r])
            row.append(double(amount) / 1000.0);
        source->addRow(row);
    }
    return source;
}

QString handSum(const QList<qint64>& thousandths)
{
    qint64 total = 0;
    for (qint64 v : thousandths)
        total += v;
    const bool negative = total < 0;
    const qint64 magnitude = negative ? -total : total;
    // For example 12345 gives 1235 cents, shown as 12,35, while 12344 gives 1234. Working on the
    // magnitude makes negatives round the same way.
    const qint64 cents = (magnitude + 5) / 10; // half away from zero
    QString integer = QString::number(cents / 100);
    // Going from the right keeps the remaining positions valid: 1234567 becomes 1234.567, then
    // 1.234.567.
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
        integer.insert(at, u'.');
    const QString text =
        integer + u',' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // A total of -4 thousandths rounds to zero cents and shows as 0,00 without a minus sign.
    return negative && cents != 0 ? u'-' + text : text;
}

} // namespace finctb::test
