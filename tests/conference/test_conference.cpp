/*
 * Drives the FIN051 window as a user would, by setting filters and clicking buttons, and checks
 * what reaches the preview, the PDF files, the key set table and the dialogs. Each test first
 * builds its own database session, then opens the window, so the window is destroyed before the
 * session it works on. Dialog answers are queued, and preview callbacks installed, before the
 * click that needs them, because the click does not return until the request is over. Some tests
 * also leave pictures or PDFs in the directory named by FINCTB_SHOTS when that variable is set.
 */
#include "DivergenceWorld.h"
#include "conference/TF_RConferenciaContabilFinanceiro.h"
#include "dbutil/Routines.h"
#include "lookup/LookupDialog.h"
#include "platform/printing/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "support/LibrarySession.h"
#include "support/PdfProbe.h"
#include "support/PreviewPages.h"
#include "support/ScreenLayout.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDatabase.h"
#include "templates/HintButton.h"
#include "templates/TF_Preview.h"
#include "templates/TNumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <libpq-fe.h>

using namespace finctb;
using conference::TF_RConferenciaContabilFinanceiro;
using test::execOrThrow;

namespace {

// One whole month, used as the default period. File names ending in 2025-03 and the printed period
// 01/03/2025 à 31/03/2025 follow from these two dates, so changing them means changing those
// expectations too.
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

using Window = std::unique_ptr<TF_RConferenciaContabilFinanceiro>;

// The preset runs on the finished but still hidden form, because the fields it fills have to be in
// place when the window is shown. Without a preset the window opens as it would for a user.
Window openWindow(const std::function<void(TF_RConferenciaContabilFinanceiro&)>& preset = {})
{
    Window w(templates::createPrintForm<TF_RConferenciaContabilFinanceiro>());
    if (preset)
        preset(*w);
    w->show();
    w->activateWindow();
    // Several tests rely on focus moving between fields, which needs an active window. A failed
    // activation is only warned about, so tests that do not depend on focus can still run.
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// The base date is written here too, equal to the end date. A test that wants another base date
// must set it after this call, as the remembered filters test does.
void setPeriod(TF_RConferenciaContabilFinanceiro& w, QDate from = kFrom, QDate to = kTo)
{
    w.filters().edtDataInicial->setDate(from);
    w.filters().edtDataFinal->setDate(to);
    w.filters().edtDataBase->setDate(to);
}

// Clicks "Visualiza" and, once the preview is on screen, hands its pages over and closes it.
report::Document previewOf(TF_RConferenciaContabilFinanceiro& w)
{
    // Declared before the watcher so that it outlives the callback that writes to it. If no
    // preview appears, the document is returned empty, and callers notice by its page count.
    report::Document pages;
    // The watcher has to exist before the click: the preview opens and closes while the click is
    // still being handled, and the pages are read straight after it.
    test::WhenShown<templates::TF_Preview> shown(
        [&](templates::TF_Preview* preview) { pages = test::previewedPages(*preview); });
    QTest::mouseClick(w.B_Visualiza, Qt::LeftButton);
    return pages;
}

// Reads back the numbers a request stored under one key, in ascending order. A failed query has no
// tuples and so gives an empty list, which the callers notice because they compare with lists that
// are not empty.
QStringList keySet(PGconn* conn, int key)
{
    PGresult* r = PQexec(conn, QByteArray("select numero from talor.clausula_in where chave = ") +
                                   QByteArray::number(key) + " order by numero");
    QStringList out;
    for (int i = 0; i < PQntuples(r); ++i)
        out << QString::fromUtf8(PQgetvalue(r, i, 0));
    // The result belongs to the caller of PQexec. The texts were copied into QString values above,
    // so clearing it here leaves the list intact.
    PQclear(r);
    return out;
}

// The bar between items lets a test look for a whole item instead of a fragment: "|OK|" matches a
// text that is exactly OK with a neighbour on both sides, not a longer word that contains it.
QString pageText(const report::Document& doc)
{
    QStringList all;
    for (const report::Page& page : doc.pages)
        for (const report::TextItem* t : page.texts())
            all << t->text();
    return all.join(u'|');
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, whatever the order of the
// definitions below. A slot ending in _data is not a test itself; it supplies the rows for the
// slot of the same name, which then runs once for each row.
class TestConference : public QObject
{
    Q_OBJECT

private slots:
    void screensHoldTogether_data();
    void screensHoldTogether();
    void aprilPrintsWhatItLeavesOut();
    void opensWithTodayAndTheCurrentCompany();
    void branchLoadFollowsTheCompany();
    void consultationPresetLocksTheScope();
    void panelRules();
    void layoutChoiceShapesTheOptionsAndTheFileName_data();
    void layoutChoiceShapesTheOptionsAndTheFileName();
    void refusals_data();
    void refusals();
    void requestFillsKeySetsAndEchoes();
    void previewShowsBothLayouts();
    void printsToPdf();
    void cancelledRequestEndsSilently();
    void commandLinePrintsTheSameReport();
    void filtersComeBackOnTheNextOpening();
    void previewSavesAPdf();
    void lookupOpensOnTheValueAndBranchesShowNames();
    void causesUnderTheDifferences();
    void causesDateTheOpeningDifference();
};

// Pins the state of a first opening, with no preset and no earlier request in this session. Other
// tests build on it: the one for remembered filters expects "Padrão" to lead back to these dates,
// branches and options.
void TestConference::opensWithTodayAndTheCurrentCompany()
{
    test::DemoSession s;
    Window w = openWindow();
    QCOMPARE(w->windowTitle(), QString::fromUtf8("FIN051 - Conferência Financeiro X Contábil"));
    QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
    QCOMPARE(w->filters().edtDataFinal->date(), QDate::currentDate());
    QCOMPARE(w->filters().edtDataBase->date(), QDate::currentDate());
    // Companies that are plain branches of another, and those not permitted, are left out.
    QStringList companies;
    // The combo is read item by item so that the comparison covers the order and the absence of
    // further companies, not just the presence of the two expected.
    for (int i = 0; i < w->filters().cmbEmpresa->count(); ++i)
        companies << w->filters().cmbEmpresa->itemText(i);
    QCOMPARE(companies, QStringList({QString::fromUtf8("01 - Talor Comércio de Alimentos Ltda"),
                                     QString::fromUtf8("05 - Talor Logística S.A.")}));
    QCOMPARE(w->filters().cmbEmpresa->currentText(), companies.first());
    // The memo holds one branch code per line. Code 0 is a branch like the others here, the head
    // office, and not a sign for an empty value.
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
    QVERIFY(w->filters().mmoFilial->isEnabled());
    QVERIFY(w->filters().ckbClientes->isChecked() && w->filters().ckbFornecedores->isChecked());
    QVERIFY(w->ckbFreteVenda->isChecked());
    QVERIFY(!w->chkAdiantamento->isChecked() && !w->filters().chkSomenteDif->isChecked());
    QVERIFY(w->rdgLayoutDetalhado->isChecked());
    QCOMPARE(w->lblConta->text(), QString("<Todas>"));
    QCOMPARE(w->txtEntidade->text(), QString("<Todas>"));
    QCOMPARE(w->LblEspecies->text(), QString("<Todas>"));
    QCOMPARE(w->edtEntidade->value(), 0.0);
    // Company codes are handled as floating point numbers, hence the comparison with 1.0, although
    // the combo shows the code as 01.
    QCOMPARE(w->filters().companies().empresa, 1.0);

    if (const QString dir = qEnvironmentVariable("FINCTB_SHOTS"); !dir.isEmpty())
        w->grab().save(dir + "/conference-panel.png");
}

// Calls the combo's handlers directly, since setting the index from code is not the same as a user
// closing the list or leaving the field. The branch memo is reloaded for a new company and left
// alone when the company is the same.
void TestConference::branchLoadFollowsTheCompany()
{
    test::DemoSession s;
    Window w = openWindow();
    // Codes typed survive leaving the combo without a change of company.
    w->filters().mmoFilial->setPlainText("2");
    // The current company is still the one the window opened with, so this exit must not reload
    // the memo. A reload would replace the typed 2 with the full list 0 to 3.
    w->filters().cmbEmpresaExit(w->filters().cmbEmpresa);
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("2"));

    // An affiliate gets its codes above 0 only, with the memo and its button locked.
    w->filters().cmbEmpresa->setCurrentIndex(1);
    // Index 1 is company 05 in the list checked by the opening test. Closing the list is what
    // applies the change, so the memo and the company code are read only after this call.
    w->filters().cmbEmpresaCloseUp(w->filters().cmbEmpresa);
    QCOMPARE(w->filters().companies().empresa, 5.0);
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("4"));
    QVERIFY(!w->filters().mmoFilial->isEnabled());
    QVERIFY(!w->filters().b_filial->isEnabled());

    // Going back must undo the lock as well as the codes; otherwise a visit to the affiliate would
    // leave the memo disabled for the main company.
    w->filters().cmbEmpresa->setCurrentIndex(0);
    w->filters().cmbEmpresaCloseUp(w->filters().cmbEmpresa);
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
    QVERIFY(w->filters().mmoFilial->isEnabled() && w->filters().b_filial->isEnabled());
}

// Opens the window with its scope handed over by a caller. The fields that define the scope take
// the given values and are locked, while the fields that only narrow or arrange the result stay
// usable.
void TestConference::consultationPresetLocksTheScope()
{
    test::DemoSession s;
    Window w = openWindow([](TF_RConferenciaContabilFinanceiro& f) {
        f.vCodigoEmpresa = 5;
        f.vDataInicial = kFrom;
        f.vDataFinal = kTo;
        // The middle of the month, unlike the end date, so that a window which simply copied the
        // end date into the base date would be caught.
        f.vDataBase = QDate(2025, 3, 15);
        // The two counterpart flags differ from the defaults, where both boxes are checked. The
        // later checks therefore prove that the values were carried over.
        f.vClientes = false;
        f.vFornecedor = true;
        f.vStatusDif = true;
        f.vConsulta = true;
    });
    QCOMPARE(w->filters().cmbEmpresa->currentText(),
             QString::fromUtf8("05 - Talor Logística S.A."));
    QCOMPARE(w->filters().edtDataInicial->date(), kFrom);
    QCOMPARE(w->filters().edtDataFinal->date(), kTo);
    QCOMPARE(w->filters().edtDataBase->date(), QDate(2025, 3, 15));
    QVERIFY(!w->filters().ckbClientes->isChecked() && w->filters().ckbFornecedores->isChecked());
    QVERIFY(w->filters().chkSomenteDif->isChecked());
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it. The object name in the message tells which control was left enabled.
    for (QWidget* locked : {static_cast<QWidget*>(w->filters().cmbEmpresa),
                            static_cast<QWidget*>(w->filters().mmoFilial),
                            static_cast<QWidget*>(w->filters().edtDataInicial),
                            static_cast<QWidget*>(w->filters().edtDataFinal),
                            static_cast<QWidget*>(w->filters().edtDataBase),
                            static_cast<QWidget*>(w->filters().ckbClientes),
                            static_cast<QWidget*>(w->filters().ckbFornecedores),
                            static_cast<QWidget*>(w->filters().b_filial)})
        QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
    for (QWidget* open :
         {static_cast<QWidget*>(w->mmConta), static_cast<QWidget*>(w->edtEntidade),
          static_cast<QWidget*>(w->chkAdiantamento), static_cast<QWidget*>(w->rdgLayout)})
        QVERIFY2(open->isEnabled(), qPrintable(open->objectName()));

    // Outside consultation mode an affiliate's memo is editable after the show (the load
    // locked it; the show's own step comes after).
    Window plain = openWindow([](TF_RConferenciaContabilFinanceiro& f) { f.vCodigoEmpresa = 5; });
    QVERIFY(plain->filters().mmoFilial->isEnabled());
    QCOMPARE(plain->filters().mmoFilial->toPlainText(), QString("4"));
}

// Covers the rules that act while the user fills the panel, before a request is made. The warning
// for an unknown entity is not exercised here but in refusals(), through the buttons.
void TestConference::panelRules()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    // The two counterpart boxes never both go off.
    w->filters().ckbFornecedores->setChecked(false);
    // With suppliers already off, switching clients off would leave no counterpart at all. The
    // panel answers by switching suppliers back on, which the next line checks.
    w->filters().ckbClientes->setChecked(false);
    QVERIFY(w->filters().ckbFornecedores->isChecked());
    // A second round from both boxes checked shows that the rule still works after it has stepped
    // in once.
    w->filters().ckbClientes->setChecked(true);
    w->filters().ckbFornecedores->setChecked(false);
    w->filters().ckbClientes->setChecked(false);
    QVERIFY(w->filters().ckbFornecedores->isChecked());

    // Leaving the end date overwrites the data-base date.
    w->filters().edtDataBase->setDate(QDate(2025, 1, 1));
    // The rule fires when the field loses focus, so the end date is focused, changed, and then
    // left for the start date. Setting the date alone would not exercise it.
    w->filters().edtDataFinal->setFocus();
    w->filters().edtDataFinal->setDate(kTo);
    w->filters().edtDataInicial->setFocus();
    QCOMPARE(w->filters().edtDataBase->date(), kTo);

    // Entity validation: a known code shows its name, an unknown one warns.
    w->edtEntidade->setValue(102);
    w->edtEntidadeExit(w->edtEntidade);
    QCOMPARE(w->txtEntidade->text(), QString::fromUtf8("Padaria Pão Quente ME"));
    w->edtEntidade->setValue(0);
    w->edtEntidadeExit(w->edtEntidade);
    QCOMPARE(w->txtEntidade->text(), QString("<Todos>"));
    // Neither the known code nor the zero may raise a message.
    QCOMPARE(dialogs->shown.size(), 0);

    // Accounts: the echo label and key set 1; a line that is not a number fails.
    w->mmConta->setPlainText("1120101\n\n2110101");
    // Once accounts are typed the label is emptied, because "<Todas>" would no longer be true.
    w->mmContaExit(w->mmConta);
    QCOMPARE(w->lblConta->text(), QString());
    // Loading skips the blank line between the two accounts and does two things with the rest: it
    // builds the comma separated text returned by contas() and writes the numbers to the table
    // under key 1.
    w->carregaContas();
    QCOMPARE(w->contas(), QString("1120101, 2110101"));
    // Read over the session's own host connection to confirm what was stored, not just what the
    // window says about it.
    QCOMPARE(keySet(s.host.get(), 1), QStringList({"1120101", "2110101"}));
    w->mmConta->setPlainText("12x");
    // The failure comes as an exception and not as a dialog, since carregaContas is called
    // directly. QFAIL is reached only if nothing was thrown, and an exception of another type
    // would not be caught here.
    try {
        w->carregaContas();
        QFAIL("an account that is not a number was accepted");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QString::fromUtf8("'12x' não é um valor inteiro válido."));
    }
}

void TestConference::layoutChoiceShapesTheOptionsAndTheFileName_data()
{
    QTest::addColumn<bool>("balances");
    QTest::addColumn<bool>("causesOffered");
    QTest::addColumn<QString>("pdf");
    // The expected name is made of the report code, the company as two digits and the year and
    // month of the period. The balances row differs by the extra "Saldos", which keeps one
    // layout's file from replacing the other's.
    QTest::newRow("detailed") << false << true << "FIN051_01_2025-03.pdf";
    QTest::newRow("balances only") << true << false << "FIN051_Saldos_01_2025-03.pdf";
}

// The causes are printed by the detailed layout alone, and each layout saves a file of its own.
void TestConference::layoutChoiceShapesTheOptionsAndTheFileName()
{
    QFETCH(bool, balances);
    QFETCH(bool, causesOffered);
    QFETCH(QString, pdf);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w);
    (balances ? w->rdgLayoutSaldos : w->rdgLayoutDetalhado)->setChecked(true);
    QCOMPARE(w->ckbCausas->isEnabled(), causesOffered);
    // Only the end is compared because the proposal carries a folder in front of the file name,
    // and that folder depends on the machine.
    QVERIFY2(w->proposedPdfName().endsWith(pdf), qPrintable(w->proposedPdfName()));
    // Back to the detailed layout, the option comes back.
    w->rdgLayoutDetalhado->setChecked(true);
    // For the detailed row this repeats the state already checked; for the balances row it proves
    // that disabling the option was not permanent.
    QVERIFY(w->ckbCausas->isEnabled());
}

// Each row spoils one thing in an otherwise valid request and names the dialog expected. The
// column types must match the QFETCH lines in refusals() exactly.
void TestConference::refusals_data()
{
    QTest::addColumn<std::function<void(TF_RConferenciaContabilFinanceiro&)>>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // The object name of the field that must hold the focus after the refusal. An empty name means
    // that focus is not checked for that row.
    QTest::addColumn<QString>("focus");

    using Setup = std::function<void(TF_RConferenciaContabilFinanceiro&)>;
    // The lambda is wrapped in Setup so that the streamed value has the column's exact type; a
    // bare lambda has a type of its own and would not fit the column.
    QTest::newRow("start date") << Setup([](auto& w) { w.filters().edtDataInicial->clear(); })
                                << "warning"
                                << QString::fromUtf8("ATENÇÃO: É necessário informar a Data de "
                                                     "Vencimento Inicial. Por favor verifique!")
                                << "edtDataInicial";
    QTest::newRow("end date") << Setup([](auto& w) { w.filters().edtDataFinal->clear(); })
                              << "warning"
                              << QString::fromUtf8("ATENÇÃO: É necessário informar a Data de "
                                                   "Vencimento Final. Por favor verifique!")
                              << "edtDataFinal";
    // Typed as text because a QDate cannot hold 31 February. The message must quote the text as
    // entered, and it differs from the one for an empty field.
    QTest::newRow("end date that does not exist")
        << Setup([](auto& w) { w.filters().edtDataFinal->setText("31/02/2025"); }) << "warning"
        << QString::fromUtf8("Data inválida: 31/02/2025.") << "edtDataFinal";
    // The helper also moves the base date to 1 March, so every date is filled in and the reversed
    // order is the only thing wrong.
    QTest::newRow("end before start")
        << Setup([](auto& w) { setPeriod(w, QDate(2025, 3, 31), QDate(2025, 3, 1)); }) << "warning"
        << QString::fromUtf8("A data final é anterior à data inicial.") << "edtDataFinal";
    QTest::newRow("base date") << Setup([](auto& w) { w.filters().edtDataBase->clear(); })
                               << "warning"
                               << QString::fromUtf8("ATENÇÃO: É necessário informar a Data Base. "
                                                    "Por favor verifique!")
                               << "edtDataBase";
    // Branch problems are reported as "error", while the date and entity rows expect "warning".
    // The test compares the kind as well as the text.
    QTest::newRow("no branch") << Setup([](auto& w) { w.filters().mmoFilial->clear(); }) << "error"
                               << QString::fromUtf8("É necessário informar a filial!")
                               << "mmoFilial";
    // Branch 1 belongs to the company and 12 does not. The message names just 12, which shows that
    // the codes are checked one by one.
    QTest::newRow("other company's branch")
        << Setup([](auto& w) { w.filters().mmoFilial->setPlainText("1\n12"); }) << "error"
        << QString::fromUtf8("Filial (12) não cadastrada para empresa informada!") << "mmoFilial";
    QTest::newRow("unknown entity") << Setup([](auto& w) {
        w.edtEntidade->setFocus();
        w.edtEntidade->setValue(999);
    }) << "warning" << QString::fromUtf8("Favorecido inválido ou não cadastrado.")
                                    << "edtEntidade";
    // The filters themselves are valid here, so the refusal depends on the query finding nothing
    // in January 2019. No field is to blame, hence the empty focus.
    QTest::newRow("no rows") << Setup([](auto& w) {
        setPeriod(w, QDate(2019, 1, 1), QDate(2019, 1, 31));
    }) << "warning" << QString::fromUtf8("ATENÇÃO: Não existem dados a serem impressos!")
                             << "";
}

// April of the demo in FIN051 with the counterparts without movement: under its total the
// printout prints each kind's subtotal and what its listing still leaves out although it
// differs, the ledger balance of client 103, which no title carries.
void TestConference::aprilPrintsWhatItLeavesOut()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w, QDate(2025, 4, 1), QDate(2025, 4, 30));
    // Must be set before the preview, because the pages are built from the options in force at the
    // click.
    w->chkFavorecidoSemSaldo->setChecked(true);
    const report::Document pages = previewOf(*w);
    QVERIFY(!pages.pages.empty());
    // The notices of all pages are gathered first, so the comparison below also fails if a second
    // notice is printed anywhere.
    QStringList notices;
    for (const report::Page& page : pages.pages)
        for (const report::TextItem* t : page.texts(QStringLiteral("ppNaoListado")))
            notices << t->text();
    QCOMPARE(notices.join(u' '),
             QString::fromUtf8("1 saldo contábil sem título financeiro: 800,00 D"));
    // Three subtotal names are tried on every page, but just two captions are expected, in this
    // order: a kind with nothing to total must not print a line.
    QStringList subtotals;
    for (const report::Page& page : pages.pages)
        for (int k = 1; k <= 3; ++k)
            for (const report::TextItem* t : page.texts(QStringLiteral("ppSubtotal%1").arg(k)))
                subtotals << t->text();
    QCOMPARE(subtotals, (QStringList{"Subtotal Clientes", "Subtotal Fornecedores"}));
}

// Runs every row against both buttons, since preview and print must refuse the same input in the
// same way.
void TestConference::refusals()
{
    QFETCH(std::function<void(TF_RConferenciaContabilFinanceiro&)>, setup);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    // Starts from a valid period; the row's setup then breaks it. Calling them the other way round
    // would repair the dates that a row had just cleared.
    setPeriod(*w);
    setup(*w);
    for (auto* button : {w->B_Visualiza, w->B_Imprime}) {
        // Cleared for each button, so the count of one below means exactly one message per click
        // and not one for both together.
        dialogs->shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].kind, kind);
        QCOMPARE(dialogs->shown[0].text, text);
        QVERIFY(!templates::F_Preview);
        // With no focused widget the comparison uses an empty name, so it fails with a readable
        // message instead of following a null pointer.
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                 : QString(),
                     focus);
        // A refusal must also take down the window's mark that a button was clicked; the loop goes
        // on to use the other button in the same window.
        QVERIFY(!w->botaoClicado());
    }
}

// Follows one balances request from the typed filters to the stored keys and the printed headings.
// The print dialog is cancelled at the end, which leaves the prepared request available for
// inspection.
void TestConference::requestFillsKeySetsAndEchoes()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w);
    // Contains an empty line and a code with a leading space, to show how each is treated: the
    // empty line is dropped from both the keys and the heading, the space only from the keys.
    w->filters().mmoFilial->setPlainText("0\n\n 1\n3");
    w->mmEspecies->setPlainText("5\n 7 \nabc");
    w->rdgLayoutSaldos->setChecked(true);
    dialogs->printAnswers.enqueue(false); // the print dialog cancelled: nothing printed
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("print"));
    // The typed branches 0, 1 and 3 are stored under key 4 as 0, 11 and 13, so the numbers in the
    // table are not simply the codes in the memo.
    QCOMPARE(keySet(s.host.get(), 4), QStringList({"0", "11", "13"}));
    // Of the kinds typed, 5 and 7 arrive without their spaces. The text abc does not fail the
    // request as a bad account does; the stored set is 0, 5 and 7.
    QCOMPARE(keySet(s.host.get(), 3), QStringList({"0", "5", "7"}));
    // The query had already run when the print dialog came up, so cancelling the dialog does not
    // empty the result.
    QVERIFY(!w->result().isEmpty());
    // The balances layout echoes the branches as typed and the kinds trimmed.
    const auto& saldo = w->ppReportSaldo;
    // The two spaces after the first comma are intended: the second one was typed in front of the
    // 1.
    QCOMPARE(saldo.element<report::Label>("txtFilialSaldo").caption(), QString("0,  1, 3"));
    QCOMPARE(saldo.element<report::Label>("txtEspecie").caption(),
             QString("Considerada(s): 5, 7, abc"));
    QCOMPARE(saldo.element<report::Label>("txtEntidadeSaldo").caption(), QString("<Todos>"));
    QCOMPARE(saldo.element<report::Label>("txtContaContabil").caption(), QString("<Todas>"));
    QCOMPARE(saldo.element<report::Label>("txtPeriodo").caption(),
             QString::fromUtf8("01/03/2025 à 31/03/2025"));
    // Only the report of the chosen layout gets its headings filled, so the same kind of label in
    // the detailed report is still empty.
    QCOMPARE(w->ppRelatorio.element<report::Label>("txtFilial").caption(), QString());
}

// Makes two requests from one window, changing the layout in between. The second must carry
// nothing over from the first, neither the page orientation nor the columns.
void TestConference::previewShowsBothLayouts()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w);
    const report::Document detailed = previewOf(*w);
    // The global preview pointer is null again once the preview has closed, so the next request
    // can open a new one.
    QVERIFY(!templates::F_Preview);
    QCOMPARE(dialogs->shown.size(), 0);
    QVERIFY(detailed.pageCount() >= 1);
    QVERIFY(detailed.pageSetup.orientation == report::Orientation::Landscape);
    const QString text = pageText(detailed);
    QVERIFY2(text.contains(QString::fromUtf8("Supermercado Central S.A.")), qPrintable(text));
    QVERIFY(text.contains("FIN051"));
    QVERIFY(text.contains(QString::fromUtf8("01 - Talor Comércio de Alimentos Ltda")));
    // Both outcomes must be present as whole items, which means the demo data has to keep at least
    // one matching and one differing row in March.
    QVERIFY(text.contains("|DIF|") && text.contains("|OK|"));
    QVERIFY(!detailed.pages[0].itemsOf<report::ImageItem>("ppImage2").empty());

    w->rdgLayoutSaldos->setChecked(true);
    const report::Document balances = previewOf(*w);
    QVERIFY(balances.pageSetup.orientation == report::Orientation::Portrait);
    QVERIFY(pageText(balances).contains("Saldo Financeiro"));
    // The word belongs to a column of the detailed layout, so its absence shows that the balances
    // pages are not the earlier ones again.
    QVERIFY(!pageText(balances).contains("Anterior"));
}

void TestConference::printsToPdf()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("fin051.pdf");
    Window w = openWindow();
    setPeriod(*w);
    // Sends the output of "Imprime" to a file, so the real print route is tested without a
    // printer. The accepted print dialog is queued just before the click.
    w->printer().setOutputFormat(QPrinter::PdfFormat);
    w->printer().setOutputFileName(pdf);
    dialogs->printAnswers.enqueue(true);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QVERIFY(!templates::F_Preview);
    // The final dash makes pdftotext write to standard output, and -layout keeps the words of a
    // row on one line as they stand on the page.
    const QString text = test::runTool("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.contains(QString::fromUtf8("Conferência Financeiro X Contábil")),
             qPrintable(text));
    QVERIFY(text.contains("Supermercado Central S.A."));
    QVERIFY(text.contains("Total Geral"));
    QVERIFY(text.contains(QString::fromUtf8("Página 1 de 1")));
    // The temporary directory is deleted when the test ends, so the file is copied out if it is to
    // be looked at.
    if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty())
        QFile::copy(pdf, shots + "/conference-detailed.pdf");
}

// Holds a request at a known point by means of a lock, cancels it with Escape, and then proves
// that the window and its connection can still be used.
void TestConference::cancelledRequestEndsSilently()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w);
    // Another session holds the titles: the statement waits until it is cancelled.
    test::PgConnPtr other = s.database.connect();
    // An access exclusive lock conflicts even with plain reading, so the report's query waits for
    // as long as this transaction stays open.
    execOrThrow(other.get(), "begin; lock table talor_fin.titulo_receber in access exclusive mode");
    bool cancelShown = false;
    bool panelLocked = false;
    QTimer cancel;
    // The click further down blocks until the request ends, so the cancelling has to come from a
    // timer that fires in the meantime. Each tick that finds the cancel button still hidden does
    // nothing and waits for the next, 50 ms later.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (!w->B_Cancelar->isVisible())
            return;
        // Stopped before the key is sent, so that Escape reaches the window once and not again on
        // a later tick.
        cancel.stop();
        cancelShown = true;
        // Sampled while the query is still waiting, since the panel is unlocked again once the
        // request has ended. The result is checked after the click returns, outside the callback.
        panelLocked = !w->filters().mmoFilial->isEnabled() && !w->B_Visualiza->isEnabled() &&
                      w->B_Cancelar->isEnabled();
        QTest::keyClick(w.get(), Qt::Key_Escape);
    });
    cancel.start(50);
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    QVERIFY(cancelShown && panelLocked);
    // The user asked for the cancellation, so the database's report of a cancelled statement must
    // not be shown as an error.
    QCOMPARE(dialogs->shown.size(), 0);
    QVERIFY(!templates::F_Preview);
    QVERIFY(w->isVisible());
    QVERIFY(!w->B_Cancelar->isVisible());
    QVERIFY(w->filters().mmoFilial->isEnabled());
    // A query left open here would get in the way of the request that follows on the same window.
    QVERIFY(!w->Q_Relatorio.isOpen());

    // The same connection runs the next request.
    execOrThrow(other.get(), "rollback");
    // Possible only after the rollback above has released the table; the timer is already stopped,
    // so nothing would cancel a second wait.
    const report::Document pages = previewOf(*w);
    QVERIFY(pages.pageCount() >= 1);
    QCOMPARE(dialogs->shown.size(), 0);
}

// Produces the same report from the window and from the finctb-report tool, then compares text and
// pictures. The filters must be the same on both sides, so a change to one has to be made to the
// other.
void TestConference::commandLinePrintsTheSameReport()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString fromWindow = dir.filePath("window.pdf");
    Window w = openWindow();
    setPeriod(*w);
    // Matches the --kinds 1 given to the tool. The remaining filters are the window's defaults,
    // such as branches 0 to 3 for company 1.
    w->mmEspecies->setPlainText("1");
    w->printer().setOutputFormat(QPrinter::PdfFormat);
    w->printer().setOutputFileName(fromWindow);
    dialogs->printAnswers.enqueue(true);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);

    const QString tool = qEnvironmentVariable("FINCTB_BINARY_DIR") + "/tools/finctb-report";
    // Holds the arguments common to both runs and leaves the output option to the caller. It
    // returns the exit code together with the error text, so a failed check can show why the tool
    // stopped.
    auto run = [&](const QStringList& extra) {
        QProcess p;
        p.start(tool, QStringList{"--db", s.database.ordinaryConninfo(), "--company", "1",
                                  "--branches", "0,1,2,3", "--from", "2025-03-01", "--to",
                                  "2025-03-31", "--kinds", "1"} +
                          extra);
        // Waits up to two minutes, far above Qt's default of 30 seconds, since the tool has to
        // connect, query and print.
        p.waitForFinished(120000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const QString fromTool = dir.filePath("tool.pdf");
    const auto [code, error] = run({"--pdf", fromTool});
    QVERIFY2(code == 0, qPrintable(error));
    // Hidden files have to be asked for explicitly, as a name with a leading dot is not listed
    // otherwise. None built on the target's name may remain after a successful run.
    QVERIFY(
        !QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).join(",").contains(".tool.pdf"));

    // Same text but for the emission time.
    static const QRegularExpression emission(
        QString::fromUtf8("Emissão:\\s+\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    // The two files can be printed in different minutes, so the date and time after "Emissão:" are
    // removed before comparing. The expression is static, which is why the lambda can use it
    // without a capture.
    auto text = [](const QString& pdf) {
        return test::runTool("pdftotext", {"-layout", pdf, "-"}).replace(emission, "Emissão:");
    };
    const QString windowText = text(fromWindow);
    // Proves that the filter on kinds is in the window's text; the equality on the next line then
    // proves it for the tool as well.
    QVERIFY(windowText.contains("Considerada(s): 1"));
    QCOMPARE(text(fromTool), windowText);
    // The tool's file is titled as the report, not with its file name.
    const QString info = test::runTool("pdfinfo", {fromTool});
    QVERIFY2(info.contains(QString::fromUtf8("FIN051 - Conferência Financeiro X Contábil "
                                             "(Detalhado) - 01 - ")),
             qPrintable(info));
    // And the same pictures: the company's logo on both routes.
    auto pictures = [](const QString& pdf) {
        QStringList sizes;
        const QStringList lines =
            test::runTool("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(2)) { // after the header and its rule
            // The listing pads its columns with several spaces, which simplified() reduces to one
            // before the split. Fields 3 and 4 are width and height, so a picture of 200 by 80
            // pixels becomes "200x80".
            const QStringList f = line.simplified().split(u' ');
            sizes << f.value(3) + "x" + f.value(4);
        }
        return sizes;
    };
    // Checked first because two files without any picture would also compare as equal.
    QVERIFY(!pictures(fromWindow).isEmpty());
    QCOMPARE(pictures(fromTool), pictures(fromWindow));

    // A path it cannot write is refused before any query runs.
    const auto [refused, message] = run({"--pdf", dir.filePath("missing/report.pdf")});
    // The directory "missing" was never created, so the file cannot be opened. Exit code 2 and a
    // message with the full path are what a calling script can rely on.
    QCOMPARE(refused, 2);
    QVERIFY2(message.contains("cannot write " + dir.filePath("missing/report.pdf")),
             qPrintable(message));
}

// The last request's filters come back when the window opens again; filters handed over by
// the consultation win over them; "Padrão" forgets them.
void TestConference::filtersComeBackOnTheNextOpening()
{
    // One session spans all the windows below, since the remembered filters must survive from one
    // opening to the next. Each inner block destroys its window before the following one opens.
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    {
        Window w = openWindow();
        QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
        w->filters().mmoFilial->setPlainText("0\n2");
        // The helper sets the base date to 20 March as well, and the next line moves it to the
        // 31st. With the two dates apart, the reopened window shows whether each is remembered for
        // itself.
        setPeriod(*w, kFrom, QDate(2025, 3, 20));
        w->filters().edtDataBase->setDate(kTo);
        w->filters().ckbClientes->setChecked(false);
        w->filters().chkSomenteDif->setChecked(true);
        w->chkAdiantamento->setChecked(true);
        w->chkSaldosSemTitulo->setChecked(true);
        w->ckbFreteVenda->setChecked(false);
        w->rdgLayoutSaldos->setChecked(true);
        w->mmEspecies->setPlainText("1\n3");
        // The request is what stores the filters; changing the fields alone is not relied on. The
        // pages are of no interest here and are dropped.
        previewOf(*w);
    }
    {
        Window w = openWindow();
        QCOMPARE(w->filters().cmbEmpresa->currentText(),
                 QString::fromUtf8("01 - Talor Comércio de Alimentos Ltda"));
        QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n2"));
        QCOMPARE(w->filters().edtDataInicial->date(), kFrom);
        QCOMPARE(w->filters().edtDataFinal->date(), QDate(2025, 3, 20));
        QCOMPARE(w->filters().edtDataBase->date(), kTo);
        QVERIFY(!w->filters().ckbClientes->isChecked() &&
                w->filters().ckbFornecedores->isChecked());
        QVERIFY(w->filters().chkSomenteDif->isChecked() && w->chkAdiantamento->isChecked());
        // The second option was not touched before the request, so it must come back off, which
        // shows that options are not all switched on together.
        QVERIFY(!w->ckbFreteVenda->isChecked() && !w->chkFavorecidoSemSaldo->isChecked());
        QVERIFY(w->chkSaldosSemTitulo->isChecked());
        QVERIFY(w->rdgLayoutSaldos->isChecked());
        QCOMPARE(w->mmEspecies->toPlainText(), QString("1\n3"));
        QCOMPARE(w->LblEspecies->text(), QString());
    }
    {
        // Handed over by the consultation: its filters, not the remembered ones.
        Window w = openWindow([](TF_RConferenciaContabilFinanceiro& f) {
            // Only the dates are handed over. The other filters must then be the defaults, with
            // clients checked and all four branches, and not those of the last request.
            f.vDataInicial = QDate(2025, 2, 1);
            f.vDataFinal = QDate(2025, 2, 28);
            f.vDataBase = QDate(2025, 2, 28);
            f.vConsulta = true;
        });
        QCOMPARE(w->filters().edtDataInicial->date(), QDate(2025, 2, 1));
        QVERIFY(w->filters().ckbClientes->isChecked() && !w->filters().chkSomenteDif->isChecked());
        QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
        // In consultation mode the scope belongs to the caller, so the button that would reset it
        // is disabled.
        QVERIFY(!w->B_Padrao->isEnabled());
    }
    {
        Window w = openWindow();
        // Back to the remembered 20 March: opening for the consultation, without making a request,
        // has not replaced the stored filters.
        QCOMPARE(w->filters().edtDataFinal->date(), QDate(2025, 3, 20));
        QTest::mouseClick(w->B_Padrao, Qt::LeftButton);
        QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
        QCOMPARE(w->filters().edtDataBase->date(), QDate::currentDate());
        QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
        QVERIFY(w->filters().ckbClientes->isChecked() && !w->filters().chkSomenteDif->isChecked());
        QVERIFY(w->ckbFreteVenda->isChecked() && w->rdgLayoutDetalhado->isChecked());
        QCOMPARE(w->mmEspecies->toPlainText(), QString());
    }
    // Opened once more without a request after "Padrão". The defaults seen here prove that the
    // stored filters were erased, and not just the fields of the previous window.
    Window w = openWindow();
    QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
    QVERIFY(w->rdgLayoutDetalhado->isChecked() && w->ckbFreteVenda->isChecked());
}

// "Salvar PDF" beside "Imprime": the name proposed from the company and the period, one
// question about an existing file, the pages the preview shows.
void TestConference::previewSavesAPdf()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath("fin051.pdf");
    Window w = openWindow();
    setPeriod(*w);
    int pages = 0;
    test::WhenShown<templates::TF_Preview> shown([&](templates::TF_Preview* preview) {
        // A failed QVERIFY leaves only this callback, not the test. The page count then stays at 0
        // and the check after the click fails as well.
        QVERIFY(test::waitForPages(*preview));
        ui::guarded([&] {
            // Page generation is completed before counting, because the count is later compared
            // with that of the saved file.
            preview->ppViewer1->finishGeneration();
            pages = preview->ppViewer1->document().pageCount();
            // The file dialog opens inside the click, so its answer has to be queued beforehand.
            dialogs->saveAnswers.enqueue(path);
            QTest::mouseClick(preview->B_SalvarPdf, Qt::LeftButton);
            // Again over the file written: asked once, refused, the file stays.
            dialogs->saveAnswers.enqueue(path);
            // The second save gets two answers, the path and then No to replacing the file. They
            // sit in separate queues, one for file dialogs and one for questions.
            dialogs->answers.enqueue(ui::DialogButton::No);
            QTest::mouseClick(preview->B_SalvarPdf, Qt::LeftButton);
        });
    });
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    QVERIFY(pages >= 1);
    QCOMPARE(test::pdfPageCount(path), pages);
    // The file's title names the report, its layout, the company and the period.
    const QString info = test::runTool("pdfinfo", {path});
    QVERIFY2(info.contains(QString::fromUtf8("FIN051 - Conferência Financeiro X "
                                             "Contábil (Detalhado) - 01 - ")) &&
                 info.contains(QString::fromUtf8(" - 01/03/2025 à 31/03/2025")),
             qPrintable(info));
    // Four dialogs in order: the save dialog, the notice that the file was saved, the second save
    // dialog and the question. A fifth would mean a success notice after the refusal.
    QCOMPARE(dialogs->shown.size(), 4);
    QCOMPARE(dialogs->shown[0].kind, QString("save"));
    QVERIFY2(dialogs->shown[0].text.endsWith("/FIN051_01_2025-03.pdf"),
             qPrintable(dialogs->shown[0].text));
    QCOMPARE(dialogs->shown[1].text, "Relatório salvo em PDF.\nArquivo: " + path);
    QCOMPARE(dialogs->shown[2].kind, QString("save"));
    QCOMPARE(dialogs->shown[3].kind, QString("confirmation"));
    QCOMPARE(dialogs->shown[3].text, QString("Arquivo já existe. Deseja substituí-lo?"));
    // The fixed name must be the only visible file in the directory, so neither save has left
    // another one beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"fin051.pdf"});
}

// A lookup opened on a field that holds a value shows that row current and highlighted; the
// branch codes are told by name beside the memo.
void TestConference::lookupOpensOnTheValueAndBranchesShowNames()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    QVERIFY2(w->filters().lblFiliais->text().startsWith(QString::fromUtf8("0 - <Matriz>; 1 - ")),
             qPrintable(w->filters().lblFiliais->text()));
    // Three separators stand for four branches, the same 0 to 3 that the memo holds.
    QCOMPARE(w->filters().lblFiliais->text().count(u';'), 3);
    // A code without a known name is shown bare at the end of the label. The text is changed from
    // code and read at once, so the label follows the memo without the field being left.
    w->filters().mmoFilial->appendPlainText("77");
    QVERIFY2(w->filters().lblFiliais->text().endsWith("; 77"),
             qPrintable(w->filters().lblFiliais->text()));

    w->edtEntidade->setValue(203);
    QString current;
    bool highlighted = false;
    test::WhenShown<lookup::LookupDialog> shown([&](lookup::LookupDialog* lookup) {
        // If the grid had no current row, the index would be invalid and the text read from it
        // empty, so the comparison with 203 would fail without a crash. Column 0 holds the code.
        const QModelIndex at = lookup->DBGrid1->currentIndex();
        current = at.sibling(at.row(), 0).data().toString();
        highlighted = lookup->DBGrid1->selectionModel()->isRowSelected(at.row(), {});
        // Closes the lookup without choosing, which lets the click that opened it return.
        lookup->reject();
    });
    // The watcher is pointed at the library's windows before the click, as the lookup has to be
    // found while that click is still being handled.
    shown.watch(test::libraryWindows());
    QTest::mouseClick(w->btnEntidade, Qt::LeftButton);
    QCOMPARE(current, QString("203"));
    QVERIFY(highlighted);
    QCOMPARE(w->edtEntidade->value(), 203.0); // cancelled: the value stays
}

void TestConference::causesUnderTheDifferences()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w);
    QVERIFY(!w->ckbCausas->isChecked());
    w->ckbCausas->setChecked(true);
    const report::Document detailed = previewOf(*w);
    QCOMPARE(dialogs->shown.size(), 0);
    // Under each DIF row and no other, its causes; each line under its own row.
    int difRows = 0, causeBlocks = 0;
    // Receives the causes printed for code 103, found by position in the loop below, because a
    // text item does not say which row it belongs to.
    QString central;
    for (const report::Page& page : detailed.pages) {
        const auto statuses = page.texts("ppTxtStatus");
        for (const report::TextItem* status : statuses)
            difRows += status->text() == "DIF" ? 1 : 0;
        for (const report::TextItem* causes : page.texts("ppDBCausas")) {
            ++causeBlocks;
            // A block belongs to a DIF row that starts above it by less than 3.5 units on the
            // page. With the status at 50, a block at 53 is accepted and one at 54 is not, so a
            // cause under an OK row finds no match.
            const auto above = std::find_if(statuses.begin(), statuses.end(), [&](auto* status) {
                return status->text() == "DIF" && causes->box.top() > status->box.top() &&
                       causes->box.top() - status->box.top() < 3.5;
            });
            QVERIFY2(above != statuses.end(), qPrintable(causes->text()));
            // The code and the status of one row are printed at the same height, so a difference
            // below 0.01 identifies the row; an exact comparison would be fragile with floating
            // point positions.
            for (const report::TextItem* code : page.texts("ppDBCodigo"))
                if (code->text() == "103" && qAbs(code->box.top() - (*above)->box.top()) < 0.01)
                    central = causes->text();
        }
    }
    QVERIFY(difRows > 0);
    // Each block was already matched to a DIF row above; equal totals add that no DIF row went
    // without its causes. The check before this one rules out the empty case of zero on both
    // sides.
    QCOMPARE(causeBlocks, difRows);
    // The figures follow from one another: opening 0,00 plus debits 0,00 less credits 800,00 gives
    // a closing balance of 800,00 on the credit side, printed with a C.
    QVERIFY2(central.contains(QString::fromUtf8("Movimento financeiro sem lançamento contábil: "
                                                "anterior 0,00, débitos 0,00, créditos 800,00, "
                                                "atual 800,00 C")),
             qPrintable(central));

    // Without the option, the same report prints no cause.
    w->ckbCausas->setChecked(false);
    const report::Document plain = previewOf(*w);
    for (const report::Page& page : plain.pages)
        QVERIFY(page.texts("ppDBCausas").empty());
    if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty()) {
        // The option was just switched off for the plain report, so it has to be switched on again
        // for the copy that is kept.
        w->ckbCausas->setChecked(true);
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        w->printer().setOutputFileName(shots + "/conference-causes.pdf");
        dialogs->printAnswers.enqueue(true);
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    }
}

// An opening difference's cause line says since when it has been there.
void TestConference::causesDateTheOpeningDifference()
{
    // Builds its own database instead of the demo session, because it needs the rows of the
    // divergence fixture. The order matters: connection, data, current company, and only then the
    // library that is loaded on that same connection.
    test::TestDatabase database;
    test::PgConnPtr host = database.connect();
    test::HostWorld world(host.get());
    test::DivergenceWorld fixture(world);
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    test::LoadedLibrary library(host.get());
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    // The period comes from the fixture's world and not from the March dates above, since its
    // entries are dated to suit that period.
    setPeriod(*w, test::HostWorld::kFrom, test::HostWorld::kTo);
    w->ckbCausas->setChecked(true);
    const report::Document detailed = previewOf(*w);
    QStringList causes;
    for (const report::Page& page : detailed.pages)
        for (const report::TextItem* text : page.texts("ppDBCausas"))
            causes << text->text();
    // Sorted so that the test depends on the texts alone and not on the order in which the rows
    // are printed.
    causes.sort();
    // In the first line a credit of -40,00 raises the balance to 40,00 D. In the second the
    // opening 30,00 D has no movement and is carried unchanged to the end, so its cause lies
    // before the period and the line gives the date.
    QCOMPARE(causes,
             (QStringList{QString::fromUtf8("Lançamento contábil sem movimento financeiro: "
                                            "anterior 0,00, débitos 0,00, créditos -40,00, "
                                            "atual 40,00 D"),
                          QString::fromUtf8("Saldo inicial divergente (diverge desde 20/02/2024): "
                                            "anterior 30,00 D, débitos 0,00, créditos 0,00, "
                                            "atual 30,00 D")}));
}

// The small screen is tried with both layouts and the large one with the detailed layout alone.
// The size is the space available, not the size the window is expected to take.
void TestConference::screensHoldTogether_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("balances");
    QTest::newRow("1024 x 768, detailed") << QSize(1024, 768) << false;
    QTest::newRow("1024 x 768, balances") << QSize(1024, 768) << true;
    QTest::newRow("1600 x 1000, detailed") << QSize(1600, 1000) << false;
}

// The window (of a fixed size) on a small and a large screen, in either layout: it fits, no
// control over another, no caption cut.
void TestConference::screensHoldTogether()
{
    QFETCH(QSize, screen);
    QFETCH(bool, balances);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    setPeriod(*w);
    (balances ? w->rdgLayoutSaldos : w->rdgLayoutDetalhado)->setChecked(true);
    w->resize(screen);
    // Gives the event loop time to handle the resize and lay out the controls, as positions read
    // earlier could be out of date.
    QTest::qWait(50);
    QVERIFY(w->width() <= screen.width() && w->height() <= screen.height());
    // Returns one description per problem, and the message joins them by line, so a single run
    // shows everything that is wrong in the layout.
    const QStringList problems = test::layoutProblems(*w);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestConference)
#include "test_conference.moc"
