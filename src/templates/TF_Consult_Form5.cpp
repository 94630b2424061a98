/*
 * Adds the consultation buttons to the base window's toolbar and reorders a grid when a column
 * title is clicked. The constructor connects only the search button. CliqueTitulo rewrites the
 * ORDER BY part of the query behind the grid, reopens it and has the model reload whatever the
 * outcome.
 */
#include "templates/TF_Consult_Form5.h"

#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/SpeedButton.h"
#include "templates/SqlMarkers.h"

#include <QApplication>
#include <QFrame>
#include <QScopeGuard>

namespace finctb::templates {

namespace {

ui::SpeedButton* consultButton(const char* name, const char* caption, const char* hint,
                               QWidget* parent)
{
    auto* b = new ui::SpeedButton(QString::fromUtf8(name), QString::fromUtf8(caption),
                                  QString::fromUtf8(hint), parent);
    // TF_Global_Form5::setShowHint switches only the buttons that carry this property.
    b->setProperty("parentShowHint", true); // shown only where the window shows hints
    return b;
}

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setHint(QStringLiteral("Fechar a janela"));

    ToolButton1 = makeDivider(QStringLiteral("ToolButton1"), ToolBar1);
    addToToolBar(ToolButton1);
    B_Localiza = consultButton("B_Localiza", "&Localizar", "Localiza um registro", ToolBar1);
    b_detalhe =
        consultButton("b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", ToolBar1);
    b_imprime = consultButton("b_imprime", "&Imprime", "Imprimir os dados da consulta", ToolBar1);
    b_grafico = consultButton("b_grafico", "&Gráfico", "Exibir o gráfico da consulta", ToolBar1);
    for (QWidget* b : {B_Localiza, b_detalhe, b_imprime, b_grafico})
        addToToolBar(b);
    // An explicit hide is needed: showing the window would otherwise show this child along with
    // the rest.
    b_grafico->hide();
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this,
                       [this] { B_LocalizaClick(B_Localiza); });
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    QWidget* focused = QApplication::focusWidget();
    // Focus in another window is left alone, so no edit there is ended by this search.
    if (focused && focused->window() == this)
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(grid::RowSnapshotModel& model, int column)
{
    ui::SqlWaitCursor cursor;
    // Runs on every way out, the early return and an exception from open() included. It is
    // declared after the cursor and so destroyed before it, which keeps the wait cursor up during
    // the reload.
    auto reload = qScopeGuard([&model] { model.reload(); });
    const int field = model.fieldOfColumn(column);
    // A column without a field behind it leaves the statement as it was.
    if (field < 0)
        return;
    db::Query& query = model.query();
    // The SQL already in the query is the input, so a second title click cuts off the first
    // click's ordering.
    query.setSql(orderedBy(query.sql(), model.fieldNames().at(field)));
    query.open();
}

} // namespace finctb::templates
