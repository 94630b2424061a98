// Composing statements from SQL files by name: the rules on small files of the test's own,
// and the compiled-in files of the comparison and the detail.
#include "balance/ComparisonParts.h"
#include "balance/SqlComposer.h"
#include "balance/StatementRegistry.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <stdexcept>

using namespace finctb::balance;
using Files = QMap<QString, QString>;
// QTest::addColumn and QFETCH carry values by their metatype, so both types have to be declared
// before a data function uses them. The alias also gives the macro a name without a comma, which
// it would take for a second argument.
Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(sql::Purpose)

namespace {

// Turns a row's files into the lookup compose() calls for each name. The function holds its own
// copy of the map, so it stays valid after the argument is gone. A name that is not in the map
// gives nullopt, which compose() refuses, as the first refusal row shows.
sql::FragmentSource sourceOf(const Files& files)
{
    return [files](const QString& name) -> std::optional<QString> {
        const auto it = files.constFind(name);
        if (it == files.constEnd())
            return std::nullopt;
        return *it;
    };
}

} // namespace

class TestSqlComposer : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void refusals_data();
    void refusals();
    void everyCompiledFileIsComposed();
    void sharedLevelsReadThePeriodFromPeriodo_data();
    void sharedLevelsReadThePeriodFromPeriodo();
    void everyStatementReadingPeriodoHasIt();
    void partsReadEveryBranchOnce_data();
    void partsReadEveryBranchOnce();
};

// Each row gives the files, the purpose and the whole text expected of the file "top". The
// comparison is exact, so every space and line break in the expected strings is part of the rule.
void TestSqlComposer::rules_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<sql::Purpose>("purpose");
    QTest::addColumn<QString>("composed");
    const auto comparison = sql::Purpose::Comparison;
    const auto detail = sql::Purpose::Detail;

    // Both breaks after SELECT 2 go, so the closing parenthesis follows it directly. The final
    // break of "top" goes too: the expected text ends at T.
    QTest::newRow("a slot takes the file of its name, without its final line breaks")
        << Files{{"top", "SELECT 1 FROM ({{inner/part}}) T\n"}, {"inner/part", "SELECT 2\n\n"}}
        << comparison << "SELECT 1 FROM (SELECT 2) T";
    // The indent adds up through the levels. "  FROM " is seven characters wide, so WHERE moves to
    // column seven; "WHERE " adds six more, so AND Q = 2 starts after thirteen spaces.
    QTest::newRow("later lines indented to the slot's column, at any depth")
        << Files{{"top", "SELECT *\n  FROM {{from}}"},
                 {"from", "X\nWHERE {{rules}}"},
                 {"rules", "P = 1\nAND Q = 2"}}
        << comparison << "SELECT *\n  FROM X\n       WHERE P = 1\n             AND Q = 2";
    // The slot stands after three characters, so B gets three spaces, while the empty line between
    // gets none and leaves no trailing blanks in the statement.
    QTest::newRow("empty lines stay empty")
        << Files{{"top", "  ({{part}})"}, {"part", "A\n\nB"}} << comparison << "  (A\n\n   B)";
    // What counts is the first time at the start of a line, not the first use. The part keeps its
    // header at the top and loses it after UNION ALL; the rule loses it after WHERE, where a
    // comment would hide the rest of the line, and still gets it further down, where it first
    // begins a line.
    QTest::newRow("a header where the file first begins a line, and only there")
        << Files{{"top", "{{part}}\nUNION ALL\n{{part}}\n WHERE {{rule}}\n{{rule}}"},
                 {"part", "-- Why the part.\nSELECT 1"},
                 {"rule", "-- Why the rule.\nTRUE"}}
        << comparison
        << "-- Why the part.\nSELECT 1\nUNION ALL\nSELECT 1\n WHERE TRUE\n-- Why the rule.\nTRUE";
    // One set of files serves both purposes, so the two rows below differ only by the purpose. It
    // has a slot alone on its line, one in the middle of the text right after T, and one alone
    // after a single space.
    const Files withDetail{{"top", "SELECT A,\n       {{detail/columns}}\n       B\n  FROM T"
                                   "{{detail/inline}}\n {{detail/rule}}"},
                           {"detail/columns", "-- The detail's.\nD DOCUMENTO,"},
                           {"detail/inline", ", U"},
                           {"detail/rule", "AND D = 1"}};
    // The header counts as the first line of the filling and the column D DOCUMENTO as a later
    // one, so both stand at the slot's seven spaces.
    QTest::newRow("the detail fills its slots")
        << withDetail << detail
        << "SELECT A,\n       -- The detail's.\n       D DOCUMENTO,\n       B\n  FROM T, U\n"
           " AND D = 1";
    // The slot after T loses only its own text, as T shares the line. The other two lines vanish
    // with their indent and break, so B follows A directly and the text ends at T without a blank
    // line.
    QTest::newRow("the comparison leaves them empty; a slot alone on its line takes it along")
        << withDetail << comparison << "SELECT A,\n       B\n  FROM T";
    // There is no line before this slot, so the break after it has to go with it; otherwise the
    // statement would begin with an empty line.
    QTest::newRow("an empty slot on the first line")
        << Files{{"top", "{{detail/x}}\nSELECT 1"}, {"detail/x", "X"}} << comparison << "SELECT 1";
}

void TestSqlComposer::rules()
{
    QFETCH(Files, files);
    QFETCH(sql::Purpose, purpose);
    QFETCH(QString, composed);
    QCOMPARE(sql::compose(QStringLiteral("top"), purpose, sourceOf(files)), composed);
}

// The message column holds the start of the expected text, enough to fix the kind of refusal and
// the files it names.
void TestSqlComposer::refusals_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such file") << Files{{"top", "SELECT {{gone}}"}}
                                  << "no SQL fragment gone (named in top)";
    // The circle does not pass through the starting file: top leads to a, a to b, and b back to a.
    // The message gives the way there, so the slot to change can be found.
    QTest::newRow("a file naming itself")
        << Files{{"top", "({{a}})"}, {"a", "({{b}})"}, {"b", "{{a}}"}}
        << "SQL fragment a names itself through top > a > b";
    // It would swallow whatever follows its slot on the line.
    QTest::newRow("a file ending with a comment")
        << Files{{"top", "({{a}})"}, {"a", "SELECT 1 -- one"}}
        << "SQL fragment a ends with a comment";
    // The file a exists here, so the refusal can only come from the missing closing braces, not
    // from a failed lookup.
    QTest::newRow("a slot not closed")
        << Files{{"top", "SELECT {{a"}, {"a", "1"}} << "SQL fragment top: a slot without a name";
    // The map has no file "A B" either, yet the message must be about the name: the slot's text is
    // judged before a file is looked for.
    QTest::newRow("a slot that is no file name")
        << Files{{"top", "SELECT {{A B}}"}} << "SQL fragment top: a slot without a name";
}

void TestSqlComposer::refusals()
{
    QFETCH(Files, files);
    QFETCH(QString, message);
    try {
        sql::compose(QStringLiteral("top"), sql::Purpose::Detail, sourceOf(files));
        // Reached only when compose() returned a text. A refusal leaves the block before this
        // line, and an exception that is not a logic_error is not caught here, so it fails the
        // test too.
        QFAIL("composed");
    } catch (const std::logic_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
    }
}

// No compiled-in file is left out of the statements, and each composes without a refusal.
void TestSqlComposer::everyCompiledFileIsComposed()
{
    QSet<QString> compiled;
    // The final slash belongs to the prefix: cutting it off leaves the name as slots write it.
    // With the four characters of ".sql" chopped as well, ":/balance/sql/detail/statement.sql"
    // becomes "detail/statement".
    const QString root = QStringLiteral(":/balance/sql/");
    for (QDirIterator it(root, {QStringLiteral("*.sql")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        compiled << path.mid(root.size()).chopped(4);
    }
    // An empty listing would satisfy the first comparison at the end by itself, so the listing
    // must be seen to find the files. The bound is a floor, not the exact number.
    QVERIFY(compiled.size() > 50);

    QSet<QString> composed;
    // Notes every name compose() asks for, nested ones included, and then answers with the
    // compiled-in text. The set grows over all the calls below, so their order does not matter.
    const sql::FragmentSource recording = [&](const QString& name) {
        composed << name;
        return sql::compiledFragment(name);
    };
    sql::compose(QStringLiteral("comparison/statement"), sql::Purpose::Comparison, recording);
    sql::compose(QStringLiteral("comparison/code_kinds"), sql::Purpose::Comparison, recording);
    sql::compose(QStringLiteral("detail/statement"), sql::Purpose::Detail, recording);
    sql::compose(QStringLiteral("causes/statement"), sql::Purpose::Detail, recording);
    // The comparison in parts reads each side's movements, and the shares of its open
    // titles, through these, in their place.
    for (const PartDefinition& part : partDefinitions())
        for (const FileInstead& file : part.instead)
            sql::compose(QString::fromLatin1(file.instead), sql::Purpose::Comparison, recording);
    // The outer levels read the parts' rows through these.
    for (const PartLevel& level : partLevels())
        sql::compose(level.rows, sql::Purpose::Comparison, recording);
    for (const PartDefinition& part : partDefinitions())
        sql::compose(QString::fromLatin1(part.file), sql::Purpose::Comparison, recording);
    sql::compose(QStringLiteral("history/statement"), sql::Purpose::Comparison, recording);
    sql::compose(QStringLiteral("divergence/statement"), sql::Purpose::Detail, recording);
    // The dating reads a carrier's latest balance date through this, in its place.
    sql::compose(QStringLiteral("divergence/carrier_latest"), sql::Purpose::Detail, recording);
    sql::compose(QStringLiteral("continuity/statement"), sql::Purpose::Detail, recording);
    sql::compose(QStringLiteral("unlisted/statement"), sql::Purpose::Comparison, recording);
    QCOMPARE(compiled - composed, QSet<QString>());
    QCOMPARE(composed - compiled, QSet<QString>());
}

// The levels the statements share read the period and the counterpart from PERIODO's
// columns, whatever they name; every other parameter stays a parameter. A statement that
// reads them that way has PERIODO in scope: the search's row (search_period) or rows of
// its own.
void TestSqlComposer::sharedLevelsReadThePeriodFromPeriodo_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<sql::Purpose>("purpose");
    QTest::addColumn<QStringList>("period");     // the columns of PERIODO the level reads
    QTest::addColumn<QStringList>("parameters"); // the parameters it still reads
    const QStringList all{"DATA_INICIAL", "DATA_FINAL", "DATA_BASE", "CODIGO_FAVORECIDO"};
    const QStringList rules{":CODIGO_EMPRESA", ":CLIENTE", ":FORNECEDOR", ":CONTA"};
    const QStringList titleRules =
        rules + QStringList{":ADIANTAMENTO", ":ESPECIE_TITULO", ":CONTA_CORRENTE_ENTIDADE"};
    QTest::newRow("financial figures")
        << "comparison/financial_figures" << sql::Purpose::Comparison << all << titleRules;
    // DATA_BASE is left out on purpose: the test then requires that this level does not read
    // PERIODO.DATA_BASE at all.
    QTest::newRow("accounting figures")
        << "comparison/accounting_figures" << sql::Purpose::Comparison
        << QStringList{"DATA_INICIAL", "DATA_FINAL", "CODIGO_FAVORECIDO"} << rules;
    QTest::newRow("movements with their documents")
        << "causes/movements" << sql::Purpose::Detail << all << titleRules;
}

void TestSqlComposer::sharedLevelsReadThePeriodFromPeriodo()
{
    QFETCH(QString, level);
    QFETCH(sql::Purpose, purpose);
    QFETCH(QStringList, period);
    QFETCH(QStringList, parameters);
    const QString text = sql::compose(level, purpose);
    for (const char* name : {"DATA_INICIAL", "DATA_FINAL", "DATA_BASE", "CODIGO_FAVORECIDO"}) {
        const QString column = QString::fromLatin1(name);
        QVERIFY2(!text.contains(u':' + column, Qt::CaseInsensitive), name);
        // Checked both ways, since the two sides are compared as booleans. For the accounting
        // figures DATA_BASE must give false and false, so a column that the row does not list
        // fails as well as a listed one that is missing.
        QCOMPARE(text.contains(QStringLiteral("PERIODO.") + column), period.contains(column));
    }
    for (const QString& parameter : std::as_const(parameters))
        QVERIFY2(text.contains(parameter, Qt::CaseInsensitive), qPrintable(parameter));
}

void TestSqlComposer::everyStatementReadingPeriodoHasIt()
{
    const QRegularExpression reads(QStringLiteral("PERIODO\\.(DATA_INICIAL|DATA_FINAL|DATA_BASE|"
                                                  "CODIGO_FAVORECIDO)"));
    // Looks for PERIODO as the alias after a closing parenthesis, that is, a derived table. The
    // word boundary keeps a longer alias such as PERIODO_X from counting.
    const QRegularExpression has(QStringLiteral("\\) PERIODO\\b"));
    int reading = 0;
    int overParts = 0; // the outer levels and what they leave out read the parts' rows instead
    for (const QString& name : statementNames()) {
        if (name == QLatin1String("outer") || name.startsWith(QLatin1String("outer.")))
            ++overParts;
        // A registered statement is a list of lines. Joined into one text, it can be searched for
        // a reading on one line and the alias on another.
        const QString text = registeredStatement(name).join(u'\n');
        if (!text.contains(reads))
            continue;
        ++reading;
        QVERIFY2(text.contains(has), qPrintable(name));
    }
    QCOMPARE(overParts, 2);
    // Makes the rule total: every statement but the two over the parts must read PERIODO. Without
    // the count, a pattern that matched nothing would skip them all and still pass.
    QCOMPARE(reading, statementNames().size() - overParts);
}

// The tests need no GUI application. As the class is declared in this source file, its moc output
// has to be included here as well, after the class.
QTEST_GUILESS_MAIN(TestSqlComposer)
#include "test_sql_composer.moc"

void TestSqlComposer::partsReadEveryBranchOnce_data()
{
    QTest::addColumn<QString>("movements"); // the side's movement rows in the whole statement
    QTest::addColumn<int>("connections");
    // One connection and the number from which the open titles are split: with the two sides this
    // makes four rows.
    for (const int connections : {1, kConnectionsForHalves}) {
        QTest::addRow("payables, %d connections", connections)
            << "payables/movements" << connections;
        QTest::addRow("receivables, %d connections", connections)
            << "receivables/movements" << connections;
    }
}

// The parts of one side read, together, each of its movement branches exactly once, or once
// in each half of the open titles: a branch left out or read by two parts changes sums that
// the test worlds may have no rows to show.
void TestSqlComposer::partsReadEveryBranchOnce()
{
    QFETCH(QString, movements);
    QFETCH(int, connections);
    // The anchor and the digit pick out the numbered branch files, such as payables/p1, and pass
    // over payables/movements, which only gathers them.
    static const QRegularExpression branch(QStringLiteral("^(payables/p|receivables/r)\\d"));
    // Each branch a statement reads, with the share of the open titles it reads them in.
    const auto branchesOf = [](const QString& name, const std::vector<FileInstead>& instead) {
        QStringList read;
        QString share;
        for (const FileInstead& file : instead)
            if (QLatin1String(file.file).endsWith(QLatin1String("/open_share")))
                share = QString::fromLatin1(file.instead);
        sql::compose(name, sql::Purpose::Comparison, [&](const QString& fragment) {
            QString source = fragment;
            for (const FileInstead& file : instead)
                if (fragment == QLatin1String(file.file))
                    source = QString::fromLatin1(file.instead);
            // A branch in a half is noted with its share, as "payables/p3 in parts/even_payables",
            // so that its two halves differ. A file ending in p2 is noted without it, so it counts
            // as read whole and may appear only once over all the parts.
            if (branch.match(source).hasMatch())
                read << (share.isEmpty() || source.endsWith(QLatin1String("p2"))
                             ? source
                             : source + QStringLiteral(" in ") + share);
            return sql::compiledFragment(source);
        });
        return read;
    };
    QStringList inParts;
    for (const ComparisonPart& part : comparisonParts(connections))
        for (const FileInstead& file : part.definition->instead)
            if (QLatin1String(file.file) == movements)
                inParts << branchesOf(QString::fromLatin1(part.definition->file),
                                      part.definition->instead);
    QStringList expected;
    for (const QString& read : branchesOf(movements, {})) {
        // Whether a branch is halved is taken from the parts themselves. One half is enough to
        // expect both, so a missing even or odd half fails below. The " in " after the name keeps
        // p1 from matching p10.
        const bool halved = std::any_of(inParts.begin(), inParts.end(), [&](const QString& r) {
            return r.startsWith(read + QStringLiteral(" in "));
        });
        const QString side = read.section(u'/', 0, 0);
        expected << (halved ? QStringList{read + QStringLiteral(" in parts/even_") + side,
                                          read + QStringLiteral(" in parts/odd_") + side}
                            : QStringList{read});
    }
    QVERIFY(expected.size() > 5);
    // The order of the parts does not matter, so both lists are sorted. They stay lists, not sets,
    // because a branch read twice must show as a second entry.
    expected.sort();
    inParts.sort();
    QCOMPARE(inParts, expected);
}
