/*
 * Checks the behaviour that a window inherits from the consultation form template: its look, its
 * keyboard handling, the order in which handlers run, and sorting by a click on a column title. A
 * ProbeForm is created and shown anew for each test and records its handler calls in a list, so
 * that tests compare the exact sequence. Most tests send real key or mouse events, which need the
 * window to be active first. The sorting tests work on SQL text, and one of them also on a live
 * database.
 */
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/SpeedButton.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "templates/SqlMarkers.h"
#include "templates/TF_Consult_Form5.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace finctb;
using templates::TF_Consult_Form5;
using templates::TF_Single_Form5;

namespace {

// A window as the library's windows are made: template handlers overridden, base first.
class ProbeForm : public TF_Consult_Form5
{
public:
    QLineEdit* edit1 = new QLineEdit(this);
    QLineEdit* edit2 = new QLineEdit(this);
    QPlainTextEdit* memo = new QPlainTextEdit(this);
    QTableView* grid = new QTableView(this);
    // Two rows of three columns: the grid test relies on column 2 being the last.
    QStandardItemModel rows{2, 3};
    QStringList calls;

    ProbeForm()
    {
        edit1->setObjectName("edit1");
        edit2->setObjectName("edit2");
        for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(edit2),
                           static_cast<QWidget*>(memo), static_cast<QWidget*>(grid)})
            clientLayout()->addWidget(w);
        grid->setModel(&rows);
        connect(edit1, &QLineEdit::editingFinished, [this] { calls << "edit1Exit"; });
    }
    void FormCreate(QObject* sender) override
    {
        TF_Consult_Form5::FormCreate(sender);
        // Recorded after the base handler, so the entry also shows that the base returned.
        // B_SairClick records before its base call instead.
        calls << "FormCreate";
    }
    void B_SairClick(QObject* sender) override
    {
        calls << "B_SairClick";
        TF_Consult_Form5::B_SairClick(sender);
    }
    void B_LocalizaClick(QObject* sender) override
    {
        TF_Consult_Form5::B_LocalizaClick(sender);
        calls << "B_LocalizaClick";
    }
};

void typeKey(Qt::Key key)
{
    // Keys go to whatever has the focus, as from a real keyboard, not to a widget the test names.
    // A failed QVERIFY here leaves typeKey alone; the calling test goes on, already marked as
    // failed.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key);
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void templateLooks();
    void enterMovesOnInAnEdit();
    void enterInAMemoStartsALine();
    void enterStepsThroughGridColumns();
    void escClosesThroughTheDerivedHandler();
    void exitHandlerRunsBeforeTheSearch();
    void orderByText_data();
    void orderByText();
    void titleClicksReorderTheQuery();

private:
    ProbeForm* form = nullptr;
};

void TestForms::init()
{
    form = templates::createForm<ProbeForm>();
    form->show();
    form->activateWindow();
    // Focus changes and shortcuts work only in an active window, so a test must not start before
    // this holds.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void TestForms::cleanup()
{
    delete form;
    form = nullptr;
}

void TestForms::templateLooks()
{
    // One entry: creating and showing the form ran FormCreate exactly once.
    QCOMPARE(form->calls, QStringList{"FormCreate"});
    QCOMPARE(form->windowTitle(), QString("F_Consult_Form5"));
    QCOMPARE(form->Panel_ToolBar->height(), 37);
    struct Expected
    {
        const char* name;
        const char* caption;
        int left;
        bool visible;
    };
    // The last four buttons adjoin, being 65 wide: 74 + 65 = 139, 139 + 65 = 204, 204 + 65 = 269.
    // B_Sair ends at 66, which leaves a gap of 8 before B_Localiza.
    const Expected buttons[] = {{"B_Sair", "&Sair", 1, true},
                                {"B_Localiza", "&Localizar", 74, true},
                                {"b_detalhe", "&Detalhes", 139, true},
                                {"b_imprime", "&Imprime", 204, true},
                                {"b_grafico", "&Gráfico", 269, false}};
    for (const Expected& e : buttons) {
        auto* b = form->findChild<ui::SpeedButton*>(e.name);
        QVERIFY2(b, e.name);
        QCOMPARE(b->text(), QString::fromUtf8(e.caption));
        QCOMPARE(b->size(), QSize(65, 26));
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        // The position of a hidden button is not compared.
        if (e.visible)
            QCOMPARE(b->x(), e.left);
        QCOMPARE(b->isVisible(), e.visible);
    }
    QCOMPARE(form->B_Sair->toolTip(), QString("Fechar a janela"));
    QVERIFY(form->B_Localiza->toolTip().isEmpty()); // the window shows no hints
    form->setShowHint(true);
    QCOMPARE(form->B_Localiza->toolTip(), QString("Localiza um registro"));
    QCOMPARE(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
}

void TestForms::enterMovesOnInAnEdit()
{
    test::ScopedScriptedDialogs dialogs;
    form->edit1->setFocus();
    form->edit1->setText("abc");
    typeKey(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form->edit2);
    QCOMPARE(form->edit1->text(), QString("abc"));
    QCOMPARE(dialogs->beeps, 0);
}

void TestForms::enterInAMemoStartsALine()
{
    form->memo->setFocus();
    QTest::keyClicks(form->memo, "a");
    typeKey(Qt::Key_Return);
    QTest::keyClicks(form->memo, "b");
    QCOMPARE(form->memo->toPlainText(), QString("a\nb"));
    QCOMPARE(QApplication::focusWidget(), form->memo);
}

void TestForms::enterStepsThroughGridColumns()
{
    form->grid->setFocus();
    form->grid->setCurrentIndex(form->rows.index(1, 1));
    typeKey(Qt::Key_Return);
    QCOMPARE(form->grid->currentIndex(), form->rows.index(1, 2));
    typeKey(Qt::Key_Return); // last column: back to the first
    QCOMPARE(form->grid->currentIndex(), form->rows.index(1, 0));
    QCOMPARE(QApplication::focusWidget(), form->grid);
}

void TestForms::escClosesThroughTheDerivedHandler()
{
    form->edit2->setFocus();
    typeKey(Qt::Key_Escape);
    // The derived override is in the list, so Esc reached it through the virtual call and not the
    // base handler directly.
    QCOMPARE(form->calls, (QStringList{"FormCreate", "B_SairClick"}));
    QVERIFY(!form->isVisible());
}

void TestForms::exitHandlerRunsBeforeTheSearch()
{
    form->edit1->setFocus();
    QTest::keyClicks(form->edit1, "123");
    // The button takes no focus itself (templateLooks checks that), so a plain click would leave
    // edit1 focused and its editingFinished unsent. The expected order shows that edit1 is left
    // before the search handler runs.
    QTest::mouseClick(form->B_Localiza, Qt::LeftButton);
    QCOMPARE(form->calls, (QStringList{"FormCreate", "edit1Exit", "B_LocalizaClick"}));
    QVERIFY(!form->edit1->hasFocus());
}

void TestForms::orderByText_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    const QString w = templates::kWhereMarker, o = templates::kOrderByMarker;
    // Without markers both are appended, the WHERE marker first, then the order clause with the
    // field name in double quotes.
    QTest::newRow("no markers") << QStringList{"select a, b", "from t"} << "B"
                                << QStringList{"select a, b", "from t", w, o, "ORDER BY \"B\""};
    QTest::newRow("second click replaces the order")
        << QStringList{"select a, b", "from t", w, o, "ORDER BY \"B\""} << "A"
        << QStringList{"select a, b", "from t", w, o, "ORDER BY \"A\""};
    // The text is cut from the line holding the ORDER BY marker onwards, even when that is the
    // first line: "select 1 as x" and "from t" both go.
    QTest::newRow("marker on the first line")
        << QStringList{o + " select 1 as x", "from t"} << "X" << QStringList{o, "ORDER BY \"X\""};
    QTest::newRow("quote in the name doubled")
        << QStringList{"select 1 as \"a\"\"b\""} << "a\"b"
        << QStringList{"select 1 as \"a\"\"b\"", w, o, "ORDER BY \"a\"\"b\""};
}

void TestForms::orderByText()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(templates::orderedBy(sql, field), expected);
}

void TestForms::titleClicksReorderTheQuery()
{
    test::TestDatabase database;
    test::PgConnPtr host = database.connect();
    db::Connection connection;
    // host is declared before the connection, the query and the model, so it is closed last, after
    // everything that uses it.
    connection.adopt(host.get());
    db::Query query(connection);
    query.setSql({"select * from (values (1, 'c'), (2, 'a'), (3, 'b')) v(\"Código\", nome)"});
    query.open();
    grid::RowSnapshotModel model(query);
    model.reload();

    form->CliqueTitulo(model, 1);
    // Sorting by nome turns c, a, b into a, b, c, so row 0 holds "a" and row 2 "c".
    QCOMPARE(model.value(0, 1).toString(), QString("a"));
    QCOMPARE(model.value(2, 1).toString(), QString("c"));
    form->CliqueTitulo(model, 0);
    QCOMPARE(model.value(0, 0).toLongLong(), 1);
    // After two clicks there is still one marker of each kind: the second click replaced the first
    // order and added nothing.
    QCOMPARE(query.sql().count(templates::kOrderByMarker), 1);
    QCOMPARE(query.sql().count(templates::kWhereMarker), 1);
    QCOMPARE(query.sql().last(), QString("ORDER BY \"Código\""));
    QVERIFY(!QApplication::overrideCursor()); // the wait cursor is gone
}

QTEST_MAIN(TestForms)
#include "test_forms.moc"
