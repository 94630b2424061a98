/*
 * Drives the lookup dialogs as a user would, with keys and clicks, against a PostgreSQL database
 * made for each test. init creates the tables and loads the library, after which the global dialog
 * pointers can be used; cleanup takes it down in reverse. An Open call blocks until the dialog
 * closes, so a test hands lookupWith two functions: one that opens and one that acts while the
 * dialog is on screen. What is seen inside is often stored in locals and checked after Open has
 * returned. The last two tests skip the dialogs and check the statement text and the search
 * condition on their own.
 */
#include "dbutil/Routines.h"
#include "lookup/SearchStatement.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/SharedConnection.h"
#include "support/LibrarySession.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDatabase.h"
#include "templates/SqlMarkers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace finctb;
using lookup::pgStyle;
using test::execOrThrow;

namespace {

// Has no ORDER BY on purpose: the tests that sort rely on the dialog to add one. Open counts the
// columns from 1, while column() below counts them from 0.
const QString kClientes = "select codigo, nome from t_cli";

// Runs a lookup and acts on the dialog once it is on screen.
QVariant lookupWith(const std::function<QVariant()>& open, const std::function<void(QDialog*)>& act)
{
    // The callback has to be in place before open() runs, because open() does not return until the
    // dialog is closed.
    test::WhenShown<QDialog> shown([&](QDialog* dialog) {
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // A failed QVERIFY or QCOMPARE inside act returns only from act, which may leave the
        // dialog open; the check that follows then closes it.
        act(dialog);
        if (dialog->isVisible()) { // a failed check must not hang the run
            dialog->reject();
            QFAIL("the lookup stayed open");
        }
    });
    shown.watch(test::libraryWindows());
    return open();
}

// Reads the rows straight from the data source, including columns that the grid hides. A null
// comes out as an empty string.
QStringList column(const lookup::LookupDialog* d, int field)
{
    QStringList out;
    for (int r = 0; r < d->DataSource->rowCount(); ++r)
        out << d->DataSource->value(r, field).toString();
    return out;
}

// Sets up column, operator and case option, then starts the search with Return in the text box.
// The result can be read as soon as this returns. Without caseOption the case choice stays as it
// was.
void search(lookup::LookupDialog* d, const QString& columnName, const QString& op,
            const QString& text, QRadioButton* caseOption = nullptr)
{
    d->ComboBox1->setCurrentText(columnName);
    d->ComboBox2->setCurrentText(op);
    if (caseOption)
        caseOption->setChecked(true);
    d->Word_Search->setFocus();
    d->Word_Search->setText(text);
    QTest::keyClick(d->Word_Search, Qt::Key_Return);
}

// Field 0 is the tick column for multiple selection, 1 the code, 2 the name and 3 the active flag.
// Tests that read the name from this statement therefore use field 2.
const QString kProdutos = "select 0 as sel, codigo, nome, ativo from t_prod order by codigo";

// The search the report lookup runs when it is shown is queued; let it run.
void settle(QDialog* dialog)
{
    // Delivers only the queued calls meant for this dialog. Without it, the tests would read the
    // grid before the first search has filled it.
    QCoreApplication::sendPostedEvents(dialog, QEvent::MetaCall);
}

// Follows the order on screen: each sorted row is mapped back to its source row, and the value is
// read there by field number. Any column would do for the mapping, since only the row is used.
QStringList reportColumn(const lookup::TF_PesquisaGlobal5Report* d, int field)
{
    QStringList out;
    for (int r = 0; r < d->SortedRows->rowCount(); ++r)
        out << d->DataSource
                   ->value(d->SortedRows->mapToSource(d->SortedRows->index(r, 0)).row(), field)
                   .toString();
    return out;
}

} // namespace

// init and cleanup run around each test, and around each data row, so every run starts from fresh
// tables and a freshly loaded library.
class TestLookup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneRowConfirmsAtOnce();
    void quoteInTheValue();
    void accentedLetterUnderCapitals();
    void rowIdColumn();
    void sortThenSearch();
    void comparisonsUseTheColumnType();
    void emptyContainsKeepsNonNullRows();
    void cancelReturnsNullAndKeepsTheText();
    void legacyDialogStartsOnContendo();
    void multipleSelection_data();
    void multipleSelection();
    void bothSituationsUnticked();
    void activeFilterNeedsTheColumn();
    void oldestLookupBindsWordSearch();
    void oldestLookupTitleClicks();
    void orderedStatement_data();
    void orderedStatement();
    void likeTakesOnlyItsWildcards_data();
    void likeTakesOnlyItsWildcards();

private:
    // Declared in the order they depend on each other: the connection needs the database, and the
    // library needs the connection.
    std::unique_ptr<test::TestDatabase> database;
    test::PgConnPtr host;
    std::unique_ptr<test::LoadedLibrary> library;
    // Not owned. It points to the library's own dialog and is set again by init, because the
    // library is loaded anew each time.
    lookup::TF_PesquisaGlobal5* dialog = nullptr;
};

void TestLookup::init()
{
    database = std::make_unique<test::TestDatabase>();
    host = database->connect();
    // Products 1, 2 and 4 are active, 3 and 5 are not. The names starting with MA are split
    // between the two groups.
    execOrThrow(host.get(), "create table t_prod (codigo integer, nome text, ativo integer);"
                            "insert into t_prod values (1, 'ARROZ', 1), (2, 'FEIJAO', 1),"
                            "(3, 'MILHO', 0), (4, 'MARGARINA', 1), (5, 'MANTEIGA', 0)");
    // The data covers the awkward cases: an accented name, a quote, a null name, and the code 10,
    // which would sort before 3 if codes were compared as text.
    execOrThrow(host.get(), "create table t_cli (codigo numeric, nome text);"
                            "insert into t_cli values (1, 'ANA'), (2, 'JOSÉ'), (3, 'O''BRIEN'),"
                            "(4, 'JOAQUIM'), (10, 'MARIA'), (11, null)");
    library = std::make_unique<test::LoadedLibrary>(host.get());
    // Can only be read once the library is loaded.
    dialog = F_PesquisaGlobal5;
    QVERIFY(dialog);
    // The dialog keeps its text and case option from one Open to the next, so both are set to a
    // known start.
    dialog->Word_Search->clear();
    dialog->RadioMaiuscula->setChecked(true);
}

// QTest calls this after a failed test as well. The library goes first because it works on the
// host connection, and the database last, when no connection of the test is left on it.
void TestLookup::cleanup()
{
    library.reset();
    host.reset();
    database.reset();
}

// The arguments after the statement are the position of the result column, the position of the
// column to search, and the operator to start with; 3 gives "Contendo" here. A search that leaves
// one row confirms it without another key.
void TestLookup::oneRowConfirmsAtOnce()
{
    const QVariant v =
        lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
                   [&](QDialog*) {
                       QCOMPARE(dialog->ComboBox1->currentText(), QString("nome"));
                       QCOMPARE(dialog->ComboBox2->currentText(), QString("Contendo"));
                       QCOMPARE(QApplication::focusWidget(), dialog->Word_Search);
                       // "mari" is typed in small letters and still finds MARIA, because the
                       // capitals option is on from init. It is the only match, so the dialog
                       // closes with its code, 10.
                       search(dialog, "nome", "Contendo", "mari");
                   });
    QCOMPARE(v.toInt(), 10);
    // Closing the dialog has to close its query too.
    QVERIFY(!dialog->query().isOpen());
}

// The quote has to reach the database as part of the value. The blanks around the text are
// dropped: with the leading one kept, nothing would match O'BRIEN, which starts with the O.
void TestLookup::quoteInTheValue()
{
    const QVariant v =
        lookupWith([&] { return dialog->Open(kClientes, 2, 2, 3, pgStyle::pgWordSearch); },
                   [&](QDialog*) { search(dialog, "nome", "Contendo", " o'b "); });
    QCOMPARE(v.toString(), QString("O'BRIEN"));
}

// With the capitals option "josé" finds no row although JOSÉ is in the table. Typed as stored and
// searched with RadioIdentico, the name is found.
void TestLookup::accentedLetterUnderCapitals()
{
    QStringList found;
    QWidget* focusAfter = nullptr;
    const QVariant cancelled =
        lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
                   [&](QDialog*) {
                       search(dialog, "nome", "Contendo", "josé", dialog->RadioMaiuscula);
                       found = column(dialog, 1);
                       focusAfter = QApplication::focusWidget();
                       // An empty result does not close the dialog, so it is cancelled from the
                       // grid, which has the focus by then.
                       QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape);
                   });
    QVERIFY(found.isEmpty());
    QCOMPARE(focusAfter, dialog->DBGrid1); // no row: the grid takes the focus
    QVERIFY(cancelled.isNull());

    const QVariant v = lookupWith(
        [&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
        [&](QDialog*) { search(dialog, "nome", "Contendo", "JOSÉ", dialog->RadioIdentico); });
    QCOMPARE(v.toInt(), 2);
}

// A column named rowid is kept out of the search list and hidden in the grid, but it still counts
// in the positions passed to Open: 1 is rowid, 2 codigo, 3 nome.
void TestLookup::rowIdColumn()
{
    const QString sql = "select ctid::text as rowid, codigo, nome from t_cli";
    QStringList items;
    bool rowIdHidden = false;
    const QVariant v = lookupWith([&] { return dialog->Open(sql, 2, 3, 3, pgStyle::pgWordSearch); },
                                  [&](QDialog*) {
                                      for (int i = 0; i < dialog->ComboBox1->count(); ++i)
                                          items << dialog->ComboBox1->itemText(i);
                                      QCOMPARE(dialog->ComboBox1->currentText(), QString("nome"));
                                      // Column 1 is checked as well, to show that only the row id
                                      // is hidden.
                                      rowIdHidden = dialog->DBGrid1->isColumnHidden(0) &&
                                                    !dialog->DBGrid1->isColumnHidden(1);
                                      search(dialog, "nome", "Iniciado", "ana");
                                  });
    QCOMPARE(items, (QStringList{"codigo", "nome"}));
    QVERIFY(rowIdHidden);
    QCOMPARE(v.toInt(), 1); // position 2 still counts the hidden column
}

// A search after a sort must keep the sort and add its condition once. The statement is held as a
// list of lines, which lets the test look for single lines.
void TestLookup::sortThenSearch()
{
    QStringList names;
    QStringList sql;
    int current = -1;
    lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
               [&](QDialog*) {
                   // The title index counts from 0, so 1 is nome.
                   dialog->TitleClick(1); // by nome
                   // Two names match, so the dialog stays open and can be examined.
                   search(dialog, "nome", "Iniciado", "jo");
                   names = column(dialog, 1);
                   sql = dialog->query().sql();
                   current = dialog->DBGrid1->currentIndex().row();
                   dialog->B_Cancela->click();
               });
    // In code order JOSÉ (2) would come before JOAQUIM (4), so this order shows that the sort was
    // applied.
    QCOMPARE(names, (QStringList{"JOAQUIM", "JOSÉ"}));
    QCOMPARE(current, 0);
    // A second marker would mean that a condition had been added beside an earlier one instead of
    // taking its place.
    QCOMPARE(sql.count(templates::kWhereMarker), 1);
    QCOMPARE(sql.last(), QString("ORDER BY \"nome\""));
    // The typed text is not in the statement, only the parameter is. ESCAPE '' turns off the
    // escape character of LIKE, so a backslash in the text is an ordinary character.
    QVERIFY(sql.contains("WHERE Upper(\"nome\") LIKE :pesquisa_valor ESCAPE '' "));
}

// The operator list has "<" at position 5. The comparison has to be numeric: of the codes 1, 2, 3,
// 4, 10 and 11, only 1 and 2 are below 3.
void TestLookup::comparisonsUseTheColumnType()
{
    QStringList codes;
    lookupWith([&] { return dialog->Open(kClientes, 1, 1, 5, pgStyle::pgWordSearch); },
               [&](QDialog*) {
                   QCOMPARE(dialog->ComboBox2->currentText(), QString("<"));
                   search(dialog, "codigo", "<", "3");
                   codes = column(dialog, 0); // as text '10' < '3' would be listed too
                   dialog->reject();
               });
    QCOMPARE(codes, (QStringList{"1", "2"}));
}

// F3 searches like Return does. An empty text with "Contendo" matches any name, but LIKE is not
// true for a null, so one of the six rows drops out.
void TestLookup::emptyContainsKeepsNonNullRows()
{
    int rows = -1;
    lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
               [&](QDialog*) {
                   QTest::keyClick(dialog->Word_Search, Qt::Key_F3);
                   rows = dialog->DataSource->rowCount();
                   dialog->reject();
               });
    QCOMPARE(rows, 5);
}

// A cancelled lookup returns a null value, yet the text and the case option are still there at the
// next Open.
void TestLookup::cancelReturnsNullAndKeepsTheText()
{
    const QVariant v =
        lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
                   [&](QDialog*) {
                       dialog->Word_Search->setText("zz");
                       dialog->RadioMinuscula->setChecked(true);
                       QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
                   });
    QVERIFY(v.isNull());
    QString selected;
    bool lowerKept = false;
    // pgSingle opens without the search panel, so the focus starts in the grid. The hidden
    // controls keep their state all the same.
    lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgSingle); },
               [&](QDialog*) {
                   selected = dialog->Word_Search->selectedText();
                   lowerKept = dialog->RadioMinuscula->isChecked();
                   QCOMPARE(QApplication::focusWidget(), dialog->DBGrid1);
                   QVERIFY(!dialog->Panel_Pesquisa->isVisible());
                   dialog->reject();
               });
    QVERIFY(lowerKept);
    QCOMPARE(dialog->Word_Search->text(), QString("zz"));
}

// F_PesquisaGlobal2 differs from F_PesquisaGlobal5 in two ways seen here: 1 and not 3 makes it
// start with "Contendo", and a search that leaves one row puts the focus in the grid and waits for
// Enter.
void TestLookup::legacyDialogStartsOnContendo()
{
    QString op;
    QWidget* focus = nullptr;
    int rows = -1;
    const QVariant v = lookupWith(
        [&] { return F_PesquisaGlobal2->Open(kClientes, 2, 2, 1, pgStyle::pgWordSearch); },
        [&](QDialog*) {
            op = F_PesquisaGlobal2->ComboBox2->currentText();
            search(F_PesquisaGlobal2, "nome", op, "mari"); // one row: no confirmation
            rows = F_PesquisaGlobal2->DataSource->rowCount();
            focus = QApplication::focusWidget();
            QTest::keyClick(F_PesquisaGlobal2->DBGrid1, Qt::Key_Return); // Enter confirms
        });
    QCOMPARE(op, QString("Contendo"));
    QCOMPARE(rows, 1);
    QCOMPARE(focus, F_PesquisaGlobal2->DBGrid1);
    QCOMPARE(v.toString(), QString("MARIA"));
}

// The action is a list of words that multipleSelection looks for. "search" stands first and is
// followed by the text. The other words are carried out in a fixed order, whatever their order
// here: sort, all, space, invert, then confirm.
void TestLookup::multipleSelection_data()
{
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    // Active rows: 1 ARROZ, 2 FEIJAO, 4 MARGARINA.
    QTest::newRow("one remaining row, not ticked") << true << "search ARGAR" << QStringList{"4"};
    // Confirming with nothing ticked gives an empty list, which is not the same as cancelling.
    QTest::newRow("nothing ticked") << true << "ok" << QStringList{};
    QTest::newRow("all ticked") << true << "all" << QStringList{"1", "2", "4"};
    // The current row is the second, FEIJAO with code 2, so Space takes 2 out of the three.
    QTest::newRow("all, then one unticked by Space")
        << true << "all space" << QStringList{"1", "4"};
    // Space ticks 2; inverting then leaves 1 and 4.
    QTest::newRow("inverted after one tick") << true << "space invert" << QStringList{"1", "4"};
    // The double-click ticks the row under it and confirms in one go.
    QTest::newRow("ticked by double-click") << true << "double" << QStringList{"2"};
    // Sorted by name in descending order, the grid shows 4, 2, 1, but the codes are still returned
    // as 1, 2, 4.
    QTest::newRow("sorted grid, rows in their own order")
        << true << "sort all" << QStringList{"1", "2", "4"};
    QTest::newRow("single: the current row") << false << "ok" << QStringList{"2"};
    QTest::newRow("single: one remaining row") << false << "search ARROZ" << QStringList{"1"};
}

// Runs one action on the report lookup and checks the codes returned, what was visible when it
// opened, and that its parameters are reset afterwards.
void TestLookup::multipleSelection()
{
    QFETCH(bool, multiple);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    auto* report = F_PesquisaGlobal5Report;
    QVERIFY(report);
    // The text box outlives the Open call, and a leftover text would narrow the first list.
    report->Word_Search->clear();
    // Without multiple selection the statement has no tick column, so the fields move one place to
    // the left.
    report->parametrosPesquisa.Sql =
        multiple ? kProdutos : "select codigo, nome, ativo from t_prod";
    report->parametrosPesquisa.utilizaMultiplasSelecao = multiple;

    QStringList searchItems;
    QStringList shown;
    bool stripShown = false, checkColumnShown = false, activeColumnHidden = false;
    QStringList titlesShown;
    // An empty optional means cancelled; a list, even an empty one, means confirmed. Open's result
    // travels through this variable because lookupWith can only pass on a QVariant.
    std::optional<QStringList> result;
    lookupWith(
        [&] {
            result = report->Open();
            return QVariant();
        },
        [&](QDialog* open) {
            settle(open);
            for (int i = 0; i < report->ComboBox1->count(); ++i)
                searchItems << report->ComboBox1->itemText(i);
            // nome is field 2 with the tick column and field 1 without it, hence 2 less one when
            // multiple is false.
            shown = reportColumn(report, 2 - !multiple);
            stripShown = report->pnlMultiplasSelecao->isVisible();
            checkColumnShown = !report->cxGrid1->isColumnHidden(0);
            activeColumnHidden = report->cxGrid1->isColumnHidden(report->grdAtivo->viewIndex());
            for (int c = 0; c < report->SortedRows->columnCount(); ++c)
                if (!report->cxGrid1->isColumnHidden(c))
                    titlesShown << report->SortedRows->headerData(c, Qt::Horizontal).toString();
            QTableView* grid = report->cxGrid1;
            // Rows are addressed as displayed, so the helper gives the right cell after sorting
            // too.
            auto rowIndex = [&](int row) { return report->SortedRows->index(row, 1); };
            if (action.startsWith("search ")) {
                // Drops the 7 characters of "search ". The search leaves one row and so confirms
                // by itself; no Return is sent in this branch.
                search(report, "nome", "Contendo", action.mid(7));
            } else {
                if (action.contains("sort")) {
                    grid->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
                }
                if (action.contains("all"))
                    report->btnSelecionarTodos->click();
                // Focus and current row are set after the button click, so that the keys that
                // follow act on the grid's second row.
                grid->setFocus();
                grid->setCurrentIndex(rowIndex(1));
                if (action.contains("space"))
                    QTest::keyClick(grid, Qt::Key_Space);
                if (action.contains("invert"))
                    report->btnInverterSelecao->click();
                if (action == "double") {
                    const QRect cell = grid->visualRect(rowIndex(1));
                    // A double-click comes after a click, as from a real mouse.
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                } else {
                    // Return confirms the ticked rows, or the current row when only one can be
                    // chosen.
                    QTest::keyClick(grid, Qt::Key_Return);
                }
            }
        });

    // None of the rows cancels, so a result must be there before it is read.
    QVERIFY(result.has_value());
    QCOMPARE(*result, expected);
    QCOMPARE(searchItems, (QStringList{"codigo", "nome"}));         // no SEL, no active column
    QCOMPARE(shown, (QStringList{"ARROZ", "FEIJAO", "MARGARINA"})); // active rows at the start
    QCOMPARE(stripShown, multiple);
    QCOMPARE(checkColumnShown, multiple);
    QVERIFY(activeColumnHidden);
    // The active flag colours the rows and is not shown as a column of its own.
    QCOMPARE(titlesShown,
             multiple ? QStringList({"", "codigo", "nome"}) : QStringList({"codigo", "nome"}));
    QVERIFY(!report->query().isOpen());
    QVERIFY(report->parametrosPesquisa.Sql.isEmpty()); // reset for the next caller
    QVERIFY(!report->parametrosPesquisa.utilizaMultiplasSelecao);
    QCOMPARE(report->parametrosPesquisa.DefaultField.toInt(), 2);
}

// At least one of the two situations has to be ticked. Unticking the last one brings up a message
// and leaves the list as it was.
void TestLookup::bothSituationsUnticked()
{
    test::ScopedScriptedDialogs dialogs;
    auto* report = F_PesquisaGlobal5Report;
    report->Word_Search->clear();
    report->parametrosPesquisa.Sql = kProdutos;
    report->parametrosPesquisa.utilizaMultiplasSelecao = true;
    QStringList before, after, inactive;
    QColor inactiveColour, activeColour;
    QString lastLine;
    std::optional<QStringList> result;
    lookupWith(
        [&] {
            result = report->Open();
            return QVariant();
        },
        [&](QDialog* open) {
            settle(open);
            before = reportColumn(report, 2);
            // Clicks near the left edge, where the box is drawn, because the centre of the widget
            // may lie beyond its text.
            QTest::mouseClick(report->ckbAtivos, Qt::LeftButton, {},
                              QPoint(4, report->ckbAtivos->height() / 2));
            after = reportColumn(report, 2);
            // ckbAtivos is still unticked after the message, so ticking this box gives the
            // inactive products alone, MILHO and MANTEIGA.
            report->ckbInativos->click();
            inactive = reportColumn(report, 2);
            lastLine = report->query().sql().last();
            report->ckbAtivos->click(); // both: every row
            // With both boxes ticked, the five products come in code order: display row 0 is
            // ARROZ, active, and row 2 is MILHO, inactive.
            activeColour = report->SortedRows->index(0, 2).data(Qt::ForegroundRole).value<QColor>();
            inactiveColour =
                report->SortedRows->index(2, 2).data(Qt::ForegroundRole).value<QColor>();
            QTest::keyClick(report->cxGrid1, Qt::Key_Escape);
        });

    // Esc gives an empty optional, and the parameters are reset just as after a confirmed lookup.
    QVERIFY(!result.has_value());
    QCOMPARE(before, (QStringList{"ARROZ", "FEIJAO", "MARGARINA"}));
    QCOMPARE(after, before);
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("information"));
    QCOMPARE(dialogs->shown[0].text,
             QString("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    QCOMPARE(dialogs->shown[0].buttons, QList<ui::DialogButton>{ui::DialogButton::Ok});
    QCOMPARE(inactive, (QStringList{"MILHO", "MANTEIGA"}));
    // The condition on the situation is the last line of the statement.
    QCOMPARE(lastLine, QString(" AND \"ativo\" = 0 "));
    QCOMPARE(activeColour, QColor(Qt::black));
    QCOMPARE(inactiveColour, QColor(Qt::red)); // row 3, MILHO
    QVERIFY(report->parametrosPesquisa.Sql.isEmpty());
}

// Whether the filter applies depends on the columns of the result, not on the text of the
// statement. Here the flag comes out as fl_ativo_x, so the panel is hidden and both active and
// inactive products are listed.
void TestLookup::activeFilterNeedsTheColumn()
{
    auto* report = F_PesquisaGlobal5Report;
    // The text is set before Open, so the first search, the one run on showing, already uses it.
    report->Word_Search->setText("MA");
    // Mentions ATIVO only in another column's name: no filter on a column the result lacks.
    report->parametrosPesquisa.Sql = "select codigo, nome, ativo as fl_ativo_x from t_prod";
    report->parametrosPesquisa.DefaultField = 2;
    bool panelShown = true;
    std::optional<QStringList> result;
    lookupWith(
        [&] {
            result = report->Open();
            return QVariant();
        },
        [&](QDialog* open) {
            Q_UNUSED(open);
            panelShown = report->pnlAtivo->isVisible();
            QCOMPARE(report->Word_Search->selectedText(), QString("MA")); // kept, selected
            // The selected text is read before this and the rows after it, because the first
            // search is still waiting in the queue until now.
            settle(open);
            QCOMPARE(reportColumn(report, 1), (QStringList{"MARGARINA", "MANTEIGA"}));
            report->cxGrid1->setFocus();
            // The first row, MARGARINA, is current; Down moves to MANTEIGA, whose code 5 is
            // returned. It is an inactive product, which shows again that no filter was applied.
            QTest::keyClick(report->cxGrid1, Qt::Key_Down);
            QTest::keyClick(report->cxGrid1, Qt::Key_Return);
        });
    QVERIFY(!panelShown);
    QVERIFY(result.has_value());
    QCOMPARE(*result, QStringList{"5"}); // Down from the first row found
}

// This dialog takes its statement ready-made, with a :WordSearch parameter that it fills from the
// text box. ResultField counts from 1, so 2 returns the name.
void TestLookup::oldestLookupBindsWordSearch()
{
    auto* legacy = F_PesquisaGlobal;
    QVERIFY(legacy);
    // A text from earlier use must not limit the first list, which has to show all five names that
    // are not null.
    legacy->Word_Search->setText("left over");
    legacy->query().setSql(
        {"select codigo, nome from t_cli", "where nome like :WordSearch order by codigo"});
    legacy->ResultField = 2;
    legacy->WordSearch = true;
    QStringList atStart, found;
    QWidget* focusAtStart = nullptr;
    QWidget* focusAfter = nullptr;
    const QVariant v =
        lookupWith([&] { return legacy->Open(); },
                   [&](QDialog*) {
                       atStart = column(legacy, 1); // "%%": every non-null name
                       focusAtStart = QApplication::focusWidget();
                       // RadioIniciado looks for names that start with the text. The blanks around
                       // " jo " are dropped, or neither JOSÉ nor JOAQUIM would match.
                       legacy->RadioIniciado->setChecked(true);
                       legacy->Word_Search->setText(" jo ");
                       QTest::keyClick(legacy->Word_Search, Qt::Key_Return);
                       found = column(legacy, 1);
                       focusAfter = QApplication::focusWidget();
                       // Picks the second row, so that the value returned can't be mistaken for a
                       // default of the first.
                       legacy->DBGrid1->setCurrentIndex(legacy->DataSource->index(1, 0));
                       QTest::keyClick(legacy->DBGrid1, Qt::Key_Return);
                   });
    QCOMPARE(atStart, (QStringList{"ANA", "JOSÉ", "O'BRIEN", "JOAQUIM", "MARIA"}));
    QCOMPARE(focusAtStart, legacy->Word_Search);
    QCOMPARE(found, (QStringList{"JOSÉ", "JOAQUIM"}));
    QCOMPARE(focusAfter, legacy->DBGrid1);
    QCOMPARE(v.toString(), QString("JOAQUIM"));
    // GetResults gives the fields of the confirmed row by position from 1, not only the one that
    // ResultField names.
    QCOMPARE(legacy->GetResults(1).toInt(), 4);
    QCOMPARE(legacy->GetResults(2).toString(), QString("JOAQUIM"));
    QVERIFY(legacy->Word_Search->text().isEmpty() || legacy->Word_Search->text() == " jo ");

    // A plain list: no search panel, Esc cancels and the last results stay.
    legacy->query().setSql({"select codigo, nome from t_cli where codigo < 3 order by codigo"});
    // The statement has no :WordSearch, so the search panel and its menu item must be off as well.
    legacy->WordSearch = false;
    bool panelHidden = false, searchItemEnabled = true;
    const QVariant cancelled =
        lookupWith([&] { return legacy->Open(); },
                   [&](QDialog*) {
                       panelHidden = !legacy->Panel_Pesquisa->isVisible();
                       searchItemEnabled = legacy->Localizar1->isEnabled();
                       QCOMPARE(column(legacy, 1), (QStringList{"ANA", "JOSÉ"}));
                       QTest::keyClick(legacy->DBGrid1, Qt::Key_Escape);
                   });
    QVERIFY(cancelled.isNull());
    QVERIFY(panelHidden);
    QVERIFY(!searchItemEnabled);
    // Still the row of the first lookup: a cancelled one does not overwrite it.
    QCOMPARE(legacy->GetResults(2).toString(), QString("JOAQUIM"));
}

// The first click on a title sorts ascending and the second reverses it. A statement that can't be
// sorted is put back after a message.
void TestLookup::oldestLookupTitleClicks()
{
    test::ScopedScriptedDialogs dialogs;
    auto* legacy = F_PesquisaGlobal;
    legacy->query().setSql({"select codigo, nome from t_cli where nome like :WordSearch"});
    legacy->ResultField = 1;
    legacy->WordSearch = true;
    QStringList ascending, descending, afterFailure;
    QString orderedSql;
    lookupWith(
        [&] { return legacy->Open(); },
        [&](QDialog*) {
            // Goes through the header's viewport, as a mouse does, 5 pixels inside the second
            // column. The second sort calls TitleClick directly.
            QTest::mouseClick(
                legacy->DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                QPoint(legacy->DBGrid1->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
            ascending = column(legacy, 1);
            legacy->TitleClick(1);
            descending = column(legacy, 1);
            orderedSql = legacy->query().sql().join('\n');
            legacy->DBGrid1->setFocus();
            QTest::keyClick(legacy->DBGrid1, Qt::Key_Escape);
        });
    QCOMPARE(ascending, (QStringList{"ANA", "JOAQUIM", "JOSÉ", "MARIA", "O'BRIEN"}));
    QCOMPARE(descending, (QStringList{"O'BRIEN", "MARIA", "JOSÉ", "JOAQUIM", "ANA"}));
    // The direction is remembered in the statement itself, in the trailing comment, which is how
    // the next click on the same column knows to reverse it. The three blanks before "where" come
    // from two rewrites, each of which adds one.
    QCOMPARE(orderedSql, QString("select codigo, nome from t_cli   where nome like :WordSearch "
                                 "order by \"nome\" DESC /* ORDER DESC */"));
    QVERIFY(dialogs->shown.isEmpty());

    // LIMIT before ORDER BY is refused: the message, then the previous statement again.
    const QStringList limited = {"select codigo, nome from t_cli where codigo < 5 limit 3"};
    // The ORDER BY is put at the end, after LIMIT, which PostgreSQL rejects as a syntax error.
    legacy->query().setSql(limited);
    legacy->WordSearch = false;
    QStringList sqlAfter;
    lookupWith([&] { return legacy->Open(); },
               [&](QDialog*) {
                   legacy->TitleClick(1);
                   afterFailure = column(legacy, 0);
                   sqlAfter = legacy->query().sql();
                   QTest::keyClick(legacy->DBGrid1, Qt::Key_Escape);
               });
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("error"));
    QCOMPARE(dialogs->shown[0].text, QString("Erro no filtro!"));
    // Three rows, as LIMIT asks, so the previous statement was not only restored but also run
    // again.
    QCOMPARE(afterFailure.size(), 3);
    QCOMPARE(sqlAfter, limited);
}

// The expected texts are exact down to the blanks: a rewrite puts one more blank in front of the
// clause it finds, and the clause words come out in small letters.
void TestLookup::orderedStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no clauses") << "select a from t"
                                << "a"
                                << "select a from t order by \"a\" ASC /* ORDER ASC */";
    // The old ORDER BY is replaced, not extended: column b is gone from the result.
    QTest::newRow("where and order by, any case")
        << "select a from t WHERE x = 1 Order By b"
        << "a"
        << "select a from t  where x = 1 order by \"a\" ASC /* ORDER ASC */";
    // The trailing comment says ASC for the same column, so the direction turns to DESC.
    QTest::newRow("same column again reverses")
        << "select a from t  where x = 1 order by \"a\" ASC /* ORDER ASC */"
        << "a"
        << "select a from t   where x = 1 order by \"a\" DESC /* ORDER DESC */";
    QTest::newRow("then ascending again") << "select a from t order by \"a\" DESC /* ORDER DESC */"
                                          << "a"
                                          << "select a from t  order by \"a\" ASC /* ORDER ASC */";
    // The comment belongs to column a, so sorting by b starts ascending again.
    QTest::newRow("another column") << "select a from t order by \"a\" ASC /* ORDER ASC */"
                                    << "b"
                                    << "select a from t  order by \"b\" ASC /* ORDER ASC */";
    // "where" inside a longer word must not be taken for the clause, or the column name would be
    // split by a blank.
    QTest::newRow("a name holding where is no clause")
        << "select nowhere_id from t"
        << "nowhere_id"
        << "select nowhere_id from t order by \"nowhere_id\" ASC /* ORDER ASC */";
    // A quote inside a quoted name is doubled, so the column a"b is written "a""b".
    QTest::newRow("quote in the name")
        << "select 1 as \"a\"\"b\""
        << "a\"b"
        << "select 1 as \"a\"\"b\" order by \"a\"\"b\" ASC /* ORDER ASC */";
}

void TestLookup::orderedStatement()
{
    QFETCH(QString, statement);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    QCOMPARE(lookup::orderedStatement(statement, column), expected);
}

// In the search text % and _ keep their meaning in LIKE, while the backslash has none.
void TestLookup::likeTakesOnlyItsWildcards_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // With the backslash as escape character the pattern would look for C:TEMP and miss this row.
    QTest::newRow("backslash is literal") << "Contendo"
                                          << "C:\\TEMP" << QStringList{"C:\\TEMP"};
    // No value holds a backslash followed by a quote, so nothing may be found. If the backslash
    // escaped the quote, O'BRIEN would match.
    QTest::newRow("backslash does not escape a quote") << "Contendo"
                                                       << "\\'" << QStringList{};
    // PostgreSQL raises an error for a pattern that ends in its escape character, so this also
    // shows that there is none.
    QTest::newRow("text ending in a backslash") << "Finalizado"
                                                << "\\" << QStringList{"BARRA\\"};
    // The typed % matches any ending, so 1000 is found beside 100% itself.
    QTest::newRow("percent stays a wildcard") << "Iniciado"
                                              << "100%" << QStringList{"100%", "1000"};
    QTest::newRow("underscore stays a wildcard") << "Contendo"
                                                 << "A_B" << QStringList{"A_B", "AXB"};
    QTest::newRow("quote") << "Contendo"
                           << "'" << QStringList{"O'BRIEN"};
}

// Puts the condition line into a statement over a fixed list of values and runs it on the
// library's shared connection, so the database itself decides what matches.
void TestLookup::likeTakesOnlyItsWildcards()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // With the Identical option upper and lower case play no part, and the result depends on the
    // wildcards alone.
    const lookup::SearchCondition condition =
        lookup::searchCondition("nome", db::FieldType::Text, lookup::operatorFromText(op),
                                lookup::CaseOption::Identical, text);
    db::Query q(shell::Data_Base());
    q.setSql({"select nome from (values ('C:\\TEMP'), ('CTEMP'), ('O''BRIEN'), ('BARRA\\'),",
              "  ('100%'), ('1000'), ('A_B'), ('AXB')) t(nome)", condition.whereLine,
              "order by nome"});
    // The value is bound under the name that the condition line uses, and before the query is
    // opened.
    q.bindText(lookup::kSearchParam, condition.value);
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.fieldAt(0).asString();
    // The query returns the names in order, so the expected ones are sorted too, and the data rows
    // may list them in any order.
    found.sort();
    QCOMPARE(names, found);
}

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
