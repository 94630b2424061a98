/*
 * Puts two lookup dialogs on top of the shared LookupDialog. Each Open() wraps the caller's SELECT
 * as a subquery, hands it to runLookup() and returns the result. The search condition and the
 * order stay outside the subquery, so they work on the columns it returns, whatever joins it
 * holds. The operator lists differ in order: DefaultOperator 1 means "Iniciado" in one dialog and
 * "Contendo" in the other.
 */
#include "lookup/TF_PesquisaGlobal5.h"

#include "platform/db/Identifiers.h"
#include "platform/ui/SpeedButton.h"
#include "templates/SqlMarkers.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

namespace finctb {
lookup::TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
lookup::TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
} // namespace finctb

namespace finctb::lookup {

namespace {

QStringList wrapped(const QString& sql)
{
    // PostgreSQL wants a name for a subquery in FROM.
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") T"), templates::kWhereMarker,
            templates::kOrderByMarker};
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438),
                   {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                    QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                    QStringLiteral("<>")},
                   QStringLiteral("&Localizar"), parent)
{
    // The button follows the search text, so an empty text cannot be searched for with it.
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField,
                                  const QVariantMap& Params)
{
    QStringList statement = wrapped(SQL);
    // The line goes last, behind the order marker and outside the subquery, so the field must be a
    // column the caller's statement returns. A blank name adds no line.
    if (!OrderField.trimmed().isEmpty())
        statement << QStringLiteral("ORDER BY ") + db::quoteIdentifier(OrderField.trimmed());
    return runLookup(statement, ResultField, DefaultField, DefaultOperator, Style, true, Params);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440),
                   {QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                    QStringLiteral("Finalizado"), QStringLiteral("="), QStringLiteral("<"),
                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                    QStringLiteral("<>")},
                   QStringLiteral("&Pesquisar"), parent)
{
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style)
{
    return runLookup(wrapped(SQL), ResultField, DefaultField, DefaultOperator, Style, false);
}

// The row count is ignored, so one row found does not confirm. After a search from the text box
// the focus moves to the grid, ready for the arrow keys.
void TF_PesquisaGlobal2::afterSearch(int, bool fromSearchText)
{
    if (fromSearchText)
        DBGrid1->setFocus();
}

// The search box gets the focus only while it can take it; otherwise the grid does, so the
// keyboard works at once.
void TF_PesquisaGlobal2::onShow()
{
    if (searchDialog() && Word_Search->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

} // namespace finctb::lookup
