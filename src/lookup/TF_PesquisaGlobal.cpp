/*
 * Runs a lookup on a statement already set in query(), whose search is a bound parameter and not a
 * rewritten WHERE line. Open prepares the style and runs the dialog; showing it calls onShow,
 * which binds the empty search if WordSearch is set and opens the query. Localizar binds a new
 * value and reopens the same SQL, while TitleClick rewrites only the order. Confirmar keeps the
 * whole row, which Open passes to Results for GetResults to read.
 */
#include "lookup/TF_PesquisaGlobal.h"

#include "dbutil/Routines.h"
#include "lookup/SearchStatement.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Identifiers.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/SpeedButton.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>

namespace finctb {
lookup::TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
} // namespace finctb

namespace finctb::lookup {

namespace {

QRadioButton* modeButton(const char* name, const QString& caption, const QString& hint,
                         QWidget* parent)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setToolTip(hint);
    return r;
}

} // namespace

// Puts together the text before the first clause, the where condition and a new order. The
// direction is remembered in the SQL itself: if the statement already holds this column's ASC text
// the result is DESC, and the next call gives ASC again. Another column starts with ASC.
QString orderedStatement(const QString& statement, const QString& column)
{
    // Whole words only, so a name such as "nowhere" is not taken for the clause.
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderBy(QStringLiteral("\\border by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const qsizetype w = statement.indexOf(where);
    const qsizetype o = statement.indexOf(orderBy);
    qsizetype cut = statement.size();
    if (w >= 0)
        cut = w;
    if (o >= 0 && o < cut)
        cut = o;
    QString out = statement.left(cut);
    if (w >= 0) {
        // Skips the five letters of "where"; the condition runs to the next order by or to the
        // end.
        const qsizetype start = w + 5;
        qsizetype end = statement.indexOf(orderBy, start);
        if (end < 0)
            end = statement.size();
        const QString condition = statement.mid(start, end - start).trimmed();
        if (!condition.isEmpty())
            out += QStringLiteral(" where ") + condition;
    }
    const QString quoted = db::quoteIdentifier(column);
    const QString ascending =
        QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */");
    if (statement.contains(ascending, Qt::CaseInsensitive))
        out += QStringLiteral(" order by ") + quoted + QStringLiteral(" DESC /* ORDER DESC */");
    else
        out += ascending;
    return out;
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal"), QSize(426, 336), {},
                   QStringLiteral("&Pesquisar"), parent, SearchPanel::TextOnly)
{
    Localizar2->setText(QStringLiteral("&Localizar\tEnter"));
    // Set by hand because textChanged is not emitted for a field that starts empty.
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });

    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel_Pesquisa);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioConteudo = modeButton(
        "RadioConteudo", QStringLiteral("Conteúdo"),
        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"), Panel_Pesquisa);
    RadioIniciado = modeButton(
        "RadioIniciado", QStringLiteral("Iniciado por"),
        QStringLiteral("Considera o início do campo para executar a pesquisa"), Panel_Pesquisa);
    RadioFinalizado = modeButton(
        "RadioFinalizado", QStringLiteral("Finalizado por"),
        QStringLiteral("Considera o final do campo para executar a pesquisa"), Panel_Pesquisa);
    RadioConteudo->setChecked(true);

    // The base gave the panel a QHBoxLayout, so the cast succeeds; Word_Search enters a layout
    // only here.
    auto* panel = qobject_cast<QBoxLayout*>(Panel_Pesquisa->layout());
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    rows->addWidget(Word_Search);
    auto* modes = new QHBoxLayout;
    modes->addWidget(Label1);
    for (QRadioButton* r : {RadioConteudo, RadioIniciado, RadioFinalizado})
        modes->addWidget(r);
    modes->addStretch(1);
    rows->addLayout(modes);
    panel->addLayout(rows, 1);
}

// Results changes only after OK, so a cancelled run leaves the row of the former one readable.
QVariant TF_PesquisaGlobal::Open()
{
    setResultField(ResultField);
    setStyle(WordSearch ? pgStyle::pgWordSearch : pgStyle::pgSingle);
    confirmed_.clear();
    auto close = qScopeGuard([this] { closeQuery(); });
    if (!execModal())
        return {};
    Results = confirmed_;
    return result();
}

// Counts from 1, so index 2 reads the second field; with empty Results any index throws.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > Results.size())
        throw Error(QStringLiteral("Índice de coluna fora dos limites (%1).").arg(index));
    return Results.at(index - 1);
}

// The text is cleared before binding, so the first opening searches for %% in content mode, or for
// % in the other two.
void TF_PesquisaGlobal::onShow()
{
    Localizar1->setEnabled(WordSearch);
    Word_Search->clear();
    LookupDialog::onShow();
    if (WordSearch)
        bindWordSearch();
    query().close();
    reopen();
}

// The text " ana " becomes %ANA%, ANA% or %ANA, by the chosen mode. Only the value is put in upper
// case, so the statement has to do the same for its column.
void TF_PesquisaGlobal::bindWordSearch()
{
    const QString x = dbutil::upperAscii(trimmedValue(Word_Search->text()));
    QString value = u'%' + x + u'%';
    if (RadioIniciado->isChecked())
        value = x + u'%';
    else if (RadioFinalizado->isChecked())
        value = u'%' + x;
    query().bindText(kWordSearchParam, value);
}

// Unlike the base version, a single hit is not confirmed.
void TF_PesquisaGlobal::Localizar(bool fromSearchText)
{
    {
        ui::BusyCursor busy;
        bindWordSearch();
        query().close();
        reopen();
    }
    if (fromSearchText)
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::TitleClick(int column)
{
    const int field = DataSource->fieldOfColumn(column);
    if (field < 0)
        return;
    // Kept so that the former order can be restored if the new statement fails to open.
    const QStringList previous = query().sql();
    const QVariantList current = currentRowValues();
    {
        ui::BusyCursor busy;
        const QString ordered =
            orderedStatement(previous.join(u'\n'), DataSource->fieldNames().at(field));
        query().setSql(ordered.split(u'\n'));
        try {
            reopen();
            // The direction is read from the end of the new text, as no member holds it.
            showOrder(column,
                      ordered.endsWith(QLatin1String(" DESC /* ORDER DESC */"))
                          ? Qt::DescendingOrder
                          : Qt::AscendingOrder,
                      current);
            return;
        } catch (...) {
        }
    }
    // Reached only after a failure, once the hourglass has gone. An exception from the reopen
    // below is not caught here.
    ui::Application::instance().dialogs().message(
        ui::MessageKind::Error, QStringLiteral("Erro no filtro!"), {ui::DialogButton::Ok});
    query().setSql(previous);
    reopen();
}

void TF_PesquisaGlobal::Confirmar()
{
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    QVariantList values;
    for (int field = 0; field < DataSource->fieldNames().size(); ++field)
        values << DataSource->value(row, field);
    // The base may throw on a bad result column, so confirmed_ is set only after it. accept() does
    // not return to Open until this method ends, so the row is there in time.
    LookupDialog::Confirmar();
    confirmed_ = values;
}

} // namespace finctb::lookup
