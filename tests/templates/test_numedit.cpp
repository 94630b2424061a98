/*
 * Checks a numeric line edit in the Brazilian locale: which keys it accepts and where the caret
 * lands, how text becomes a value, how the shown text differs with and without the focus, and what
 * happens when the focus leaves an out-of-range value. The edit sits beside a plain line edit in
 * an active window, so that focus can really move between the two. Refused keys are counted as
 * beeps by scripted dialogs, which a test must create before it types.
 */
#include "support/ScriptedDialogs.h"
#include "templates/TNumEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace finctb;
using templates::TNumEdit;

class TestNumEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void parsing_data();
    void parsing();
    void twoFaces();
    void rangeCheckKeepsTheFocus();
    void unhandledRangeFailureBeeps();

private:
    QWidget* host = nullptr;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

void TestNumEdit::initTestCase()
{
    // The expected texts depend on this locale: a comma before the decimals and a point between
    // groups of thousands. It is set before the first edit is made.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestNumEdit::init()
{
    host = new QWidget;
    auto* layout = new QHBoxLayout(host);
    edit = new TNumEdit(host);
    edit->setFixedWidth(160);
    other = new QLineEdit(host);
    layout->addWidget(edit);
    layout->addWidget(other);
    host->show();
    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host));
}

void TestNumEdit::cleanup()
{
    // Deletes edit and other too, as children of host. Their pointers are stale until init sets
    // them again.
    delete host;
    host = nullptr;
}

void TestNumEdit::typing_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selection"); // characters selected from the caret; -1 for all
    QTest::addColumn<QString>("key");   // one character, or BS / RET
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("newCaret");
    QTest::addColumn<int>("beeps");

    QTest::newRow("point becomes the comma") << 2 << "12" << 2 << 0 << "."
                                             << "12," << 3 << 0;
    QTest::newRow("separator refused without decimals") << 0 << "12" << 2 << 0 << ","
                                                        << "12" << 2 << 1;
    // The 5 goes in at the caret, giving 12,534; the third decimal is dropped, leaving 12,53 with
    // the caret behind the new digit.
    QTest::newRow("digit in full decimals pushes the last out") << 2 << "12,34" << 3 << 0 << "5"
                                                                << "12,53" << 4 << 0;
    // Here the new digit would itself be the third decimal, so it is refused with a beep instead
    // of pushing one out.
    QTest::newRow("digit at the end of full decimals refused") << 2 << "12,34" << 5 << 0 << "9"
                                                               << "12,34" << 5 << 1;
    QTest::newRow("backspace at the end") << 2 << "12,34" << 5 << 0 << "BS"
                                          << "12,3" << 4 << 0;
    // The caret stands behind the 3, so that digit goes and the 4 moves up: 12,4. No zero is
    // filled in.
    QTest::newRow("backspace inside full decimals removes one digit")
        << 2 << "12,34" << 4 << 0 << "BS"
        << "12,4" << 3 << 0;
    // The comma after the 1 makes 1,234, which is cut to two decimals: 1,23.
    QTest::newRow("separator cuts to the decimals") << 2 << "1234" << 1 << 0 << ","
                                                    << "1,23" << 2 << 0;
    QTest::newRow("separator jumps past the existing one") << 2 << "12,34" << 1 << 0 << ","
                                                           << "12,34" << 3 << 0;
    QTest::newRow("integer digits unlimited") << 2 << "12,34" << 2 << 0 << "9"
                                              << "129,34" << 3 << 0;
    // The sign goes to the front wherever the caret is. The caret moves one place with the text,
    // from 2 to 3, and stays between the same digits.
    QTest::newRow("minus sets the sign") << 2 << "12,00" << 2 << 0 << "-"
                                         << "-12,00" << 3 << 0;
    QTest::newRow("minus clears the sign") << 2 << "-12,00" << 3 << 0 << "-"
                                           << "12,00" << 2 << 0;
    QTest::newRow("minus on zero") << 2 << "0,00" << 1 << 0 << "-"
                                   << "0,00" << 1 << 0;
    QTest::newRow("nothing before the minus") << 2 << "-5" << 0 << 0 << "3"
                                              << "-5" << 0 << 1;
    QTest::newRow("minus over the whole text") << 2 << "12,00" << 0 << -1 << "-"
                                               << "-" << 1 << 0;
    QTest::newRow("separator over the whole text") << 2 << "12,34" << 0 << -1 << ","
                                                   << "," << 1 << 0;
    // The selection covers the 3 and the 4. Replacing both frees the decimals, so nothing is
    // pushed out.
    QTest::newRow("digit replaces part of the decimals") << 2 << "12,34" << 3 << 2 << "7"
                                                         << "12,7" << 4 << 0;
    QTest::newRow("letter refused") << 2 << "12" << 2 << 0 << "a"
                                    << "12" << 2 << 1;
    QTest::newRow("enter refused") << 2 << "12" << 2 << 0 << "RET"
                                   << "12" << 2 << 1;
    QTest::newRow("digit after the separator with room") << 2 << "12,3" << 4 << 0 << "4"
                                                         << "12,34" << 5 << 0;
}

void TestNumEdit::typing()
{
    QFETCH(int, decimals);
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(int, selection);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, newCaret);
    QFETCH(int, beeps);

    test::ScopedScriptedDialogs dialogs;
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    // The number of decimals is set before the text, so the starting text is already judged by the
    // row's own limit.
    edit->setDecimals(decimals);
    edit->setText(start);
    // selectAll leaves the caret at the end of the text, so for a selection of -1 the caret column
    // has no effect.
    if (selection < 0)
        edit->selectAll();
    else if (selection > 0)
        edit->setSelection(caret, selection);
    else
        edit->setCursorPosition(caret);

    if (key == "BS")
        QTest::keyClick(edit, Qt::Key_Backspace);
    else if (key == "RET")
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::keyClick(edit, key.at(0).toLatin1());

    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->cursorPosition(), newCaret);
    QCOMPARE(dialogs->beeps, beeps);
}

void TestNumEdit::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("grouped") << "1.234,56" << 1234.56;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("leading separator") << ",5" << 0.5;
    QTest::newRow("negative") << "-12" << -12.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    // The first comma starts the decimals and the second is ignored, so the digits 2 and 3 both
    // count: 1.23.
    QTest::newRow("second separator skipped, its digits kept") << "1,2,3" << 1.23;
}

void TestNumEdit::parsing()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    edit->setText(text);
    QCOMPARE(edit->value(), value);
}

void TestNumEdit::twoFaces()
{
    other->setFocus();
    edit->setDecimals(2);
    // Without the focus, the text shown is grouped and padded to two decimals. On entry the text
    // itself becomes 1234,50, padded but not grouped, and is wholly selected.
    edit->setText("1234,5");
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->displayedText(), QString("1.234,50"));
    edit->setShowSeparator(false);
    QCOMPARE(edit->displayedText(), QString("1234,50"));
    edit->setShowSeparator(true);

    QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier); // back into the edit
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QString("1234,50"));
    QCOMPARE(edit->selectedText(), edit->text());

    // Rounded to two decimals: .219 becomes ,22.
    edit->setValue(-9876543.219);
    QCOMPARE(edit->text(), QString("-9876543,22"));
    QCOMPARE(edit->groupedText(edit->value()), QString("-9.876.543,22"));
}

void TestNumEdit::rangeCheckKeepsTheFocus()
{
    int outOfRange = 0, exits = 0;
    connect(edit, &TNumEdit::OnOutOfRange, this, [&](TNumEdit* sender) {
        QCOMPARE(sender, edit);
        ++outOfRange;
    });
    connect(edit, &TNumEdit::OnExit, this, [&] { ++exits; });
    edit->setMinValue(1);
    edit->setMaxValue(10);
    edit->setFocus();
    // 0 lies below the minimum of 1. The focus returns to the edit with its text selected, and
    // OnExit is not sent.
    edit->setText("0");
    other->setFocus();
    QCOMPARE(outOfRange, 1);
    QCOMPARE(exits, 0);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), edit->text());

    // 10 equals the maximum and is accepted, so the limits belong to the range. outOfRange stays
    // at 1 from the first attempt.
    edit->setText("10");
    other->setFocus();
    QCOMPARE(outOfRange, 1);
    QCOMPARE(exits, 1);
    QVERIFY(other->hasFocus());
}

void TestNumEdit::unhandledRangeFailureBeeps()
{
    test::ScopedScriptedDialogs dialogs;
    // Nothing is connected to OnOutOfRange here, so the edit reports the failure itself with a
    // beep.
    edit->setMaxValue(5); // only a maximum: the range is 0..5
    edit->setFocus();
    edit->setText("-1");
    other->setFocus();
    QCOMPARE(dialogs->beeps, 1);
    QVERIFY(edit->hasFocus());
    edit->setText("5");
    other->setFocus();
    QVERIFY(other->hasFocus());
    // Still the one beep of the refused -1: leaving with 5, the maximum, adds none.
    QCOMPARE(dialogs->beeps, 1);
}

QTEST_MAIN(TestNumEdit)
#include "test_numedit.moc"
