#include "lookup/SearchStatement.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/Library.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "templates/SqlMarkers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace finctb;
using lookup::pgStyle;
using test::execOrThrow;

namespace {

const QString kClientes = "select codigo, nome from t_cli";

// Runs a lookup and acts on the dialog once it is on screen (looked for at each pass of the
// event loop, a bounded number of times).
QVariant lookupWith(const std::function<QVariant()>& open, const std::function<void(QDialog*)>& act)
{
    QTimer timer;
    int passes = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++passes > 10000)
                timer.stop();
            return;
        }
        timer.stop();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        act(dialog);
        if (dialog->isVisible()) { // a failed check must not hang the run
            dialog->reject();
            QFAIL("the lookup stayed open");
        }
    });
    timer.start(0);
    return open();
}

QStringList column(const lookup::LookupDialog* d, int field)
{
    QStringList out;
    for (int r = 0; r < d->DataSource->rowCount(); ++r)
        out << d->DataSource->value(r, field).toString();
    return out;
}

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

} // namespace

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

private:
    std::unique_ptr<test::TestDatabase> database;
    test::PgConnPtr host;
    lookup::TF_PesquisaGlobal5* dialog = nullptr;
};

void TestLookup::init()
{
    database = std::make_unique<test::TestDatabase>();
    host = database->connect();
    execOrThrow(host.get(), "create table t_cli (codigo numeric, nome text);"
                            "insert into t_cli values (1, 'ANA'), (2, 'JOSÉ'), (3, 'O''BRIEN'),"
                            "(4, 'JOAQUIM'), (10, 'MARIA'), (11, null)");
    shell::libraryLoad();
    shell::DBSync(host.get());
    dialog = F_PesquisaGlobal5;
    QVERIFY(dialog);
    dialog->Word_Search->clear();
    dialog->RadioMaiuscula->setChecked(true);
}

void TestLookup::cleanup()
{
    shell::libraryExit();
    host.reset();
    database.reset();
}

void TestLookup::oneRowConfirmsAtOnce()
{
    const QVariant v =
        lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
                   [&](QDialog*) {
                       QCOMPARE(dialog->ComboBox1->currentText(), QString("nome"));
                       QCOMPARE(dialog->ComboBox2->currentText(), QString("Contendo"));
                       QCOMPARE(QApplication::focusWidget(), dialog->Word_Search);
                       search(dialog, "nome", "Contendo", "mari");
                   });
    QCOMPARE(v.toInt(), 10);
    QVERIFY(!dialog->query().isOpen());
}

void TestLookup::quoteInTheValue()
{
    const QVariant v =
        lookupWith([&] { return dialog->Open(kClientes, 2, 2, 3, pgStyle::pgWordSearch); },
                   [&](QDialog*) { search(dialog, "nome", "Contendo", " o'b "); });
    QCOMPARE(v.toString(), QString("O'BRIEN"));
}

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
                                      rowIdHidden = dialog->DBGrid1->isColumnHidden(0) &&
                                                    !dialog->DBGrid1->isColumnHidden(1);
                                      search(dialog, "nome", "Iniciado", "ana");
                                  });
    QCOMPARE(items, (QStringList{"codigo", "nome"}));
    QVERIFY(rowIdHidden);
    QCOMPARE(v.toInt(), 1); // position 2 still counts the hidden column
}

void TestLookup::sortThenSearch()
{
    QStringList names;
    QStringList sql;
    int current = -1;
    lookupWith([&] { return dialog->Open(kClientes, 1, 2, 3, pgStyle::pgWordSearch); },
               [&](QDialog*) {
                   dialog->TitleClick(1); // by nome
                   search(dialog, "nome", "Iniciado", "jo");
                   names = column(dialog, 1);
                   sql = dialog->query().sql();
                   current = dialog->DBGrid1->currentIndex().row();
                   dialog->B_Cancela->click();
               });
    QCOMPARE(names, (QStringList{"JOAQUIM", "JOSÉ"}));
    QCOMPARE(current, 0);
    QCOMPARE(sql.count(templates::kWhereMarker), 1);
    QCOMPARE(sql.last(), QString("ORDER BY \"nome\""));
    QVERIFY(sql.contains("WHERE Upper(\"nome\") LIKE :pesquisa_valor "));
}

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

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
