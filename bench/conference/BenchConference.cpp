// The conference report at scale: the rows of a bound statement shaped like the balance
// comparison's result (run-bench fills the table), printed through the real layouts.
//   bench_conference --db CONNINFO [--rows N] [--layout detailed|balances]
//                    [--mode pdf|preview] [--output FILE]
// pdf: generation and PDF writing, pages per second. preview: the preview window on the
// offscreen platform, from the statement's return to page 1 painted on screen, then to
// the last page generated. Every line ends with the process's peak resident memory.
#include "../SilentDialogs.h"
#include "layouts/ConferenceLayouts.h"
#include "balance/ComparisonDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"
#include "platform/report/ReportSource.h"
#include "platform/printing/ReportViewer.h"
#include "platform/ui/Application.h"
#include "balance/BalanceStatement.h"
#include "templates/TF_Preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sys/resource.h>

using namespace finctb;

namespace {

// Only conninfo has no usable default: main() prints the usage and returns 2 while it is empty.
// With nothing else given, the run prints 50,000 rows in the detailed layout to a PDF.
struct Options
{
    QString conninfo;
    int rows = 50000;
    bool balances = false;
    bool preview = false;
    QString output = QStringLiteral("/tmp/bench-conference.pdf");
};

Options parse(const QStringList& args)
{
    Options o;
    // Keys and values are read in pairs after the program name. The i + 1 bound drops a trailing
    // key without a value: for "--db X --rows" the list has 4 entries, i = 1 is read and i = 3
    // ends the loop.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        // An unknown key is skipped together with its value, and a repeated key keeps its last
        // value. Any layout other than "balances" means detailed, and any mode other than
        // "preview" means pdf.
        if (key == u"--db")
            o.conninfo = value;
        else if (key == u"--rows")
            o.rows = value.toInt();
        else if (key == u"--layout")
            o.balances = value == u"balances";
        else if (key == u"--mode")
            o.preview = value == u"preview";
        else if (key == u"--output")
            o.output = value;
    }
    return o;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. It is a high-water mark that
    // never falls: a later reading shows growth, not what is in use at that moment.
    return usage.ru_maxrss / 1024.0;
}

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The statement: the result's 37 columns in the order the balance comparison returns
// them, one bound parameter.
QStringList statement()
{
    QStringList columns;
    // PostgreSQL folds unquoted identifiers to lower case; the quotes keep each name exactly as
    // balanceColumns() spells it.
    for (const QString& name : balance::balanceColumns())
        columns << QStringLiteral("\"%1\"").arg(name);
    // The parameter caps linha, so a smaller table returns fewer rows than --rows asks for. That
    // is why main() prints the query's own record count.
    return {QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")),
            QStringLiteral("  FROM conference_rows"), QStringLiteral(" WHERE linha <= :LINHAS"),
            QStringLiteral(" ORDER BY linha")};
}

// What the request echoes in the header, and a company logo of the usual size.
void prepare(report::Report& layout, bool balances)
{
    if (balances)
        layouts::buildReportSaldo(layout);
    else
        layouts::buildRelatorio(layout);
    layouts::ConferenceEchoes echoes;
    echoes.empresa = QStringLiteral("01 - Empresa Demonstração S.A.");
    echoes.filiais = QStringLiteral("0 - Matriz, 11 - Filial Norte, 12 - Filial Sul");
    echoes.periodo = QString::fromUtf8("01/06/2024 à 30/06/2024");
    echoes.dataBase = QStringLiteral("30/06/2024");
    echoes.contas = QStringLiteral("<Todas>");
    echoes.entidade = QStringLiteral("<Todos>");
    echoes.especies = QStringLiteral("Considerada(s): < Todas >");
    layouts::applyEchoes(layout, balances, echoes);
    QImage logo(420, 164, QImage::Format_RGB32);
    logo.fill(QColor(30, 60, 120));
    QPainter(&logo).fillRect(40, 40, 340, 84, QColor(230, 180, 40));
    layout.element<report::ImageElement>(layouts::logoElement(balances)).setImage(logo);
}

void runPdf(const Options& o, const balance::ComparisonResult& result)
{
    report::Report layout;
    prepare(layout, o.balances);
    balance::ComparisonDataset data(result);
    QElapsedTimer timer;
    timer.start();
    const report::Document doc = layout.generate(data);
    const double generation = seconds(timer);
    const double afterGeneration = peakMegabytes();
    timer.restart();
    report::writePdf(doc, o.output, QString::fromUtf8("Conferência Financeiro X Contábil"));
    const double pdf = seconds(timer);
    std::printf("pages %d\n", doc.pageCount());
    std::printf("generation %.3f s (%.0f pages/s), peak %.0f MB\n", generation,
                doc.pageCount() / generation, afterGeneration);
    std::printf("write pdf %.3f s (%.0f pages/s), %.1f MB file\n", pdf, doc.pageCount() / pdf,
                QFileInfo(o.output).size() / 1e6);
    std::printf("total %.3f s, %.0f pages/s\n", generation + pdf,
                doc.pageCount() / (generation + pdf));
}

void runPreview(const Options& o, const balance::ComparisonResult& result,
                const QElapsedTimer& sinceStatement)
{
    ui::Application::instance().setDialogs(std::make_unique<bench::SilentDialogs>());
    report::Report layout;
    prepare(layout, o.balances);
    balance::ComparisonDataset data(result);
    templates::TF_Preview preview;
    report::ReportViewer& viewer = *preview.ppViewer1;
    preview.attach(report::ReportSource(layout, data));
    preview.setWindowState(Qt::WindowMaximized);
    preview.show();
    preview.activateWindow();
    while (viewer.absolutePageNo() != 1)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    viewer.widget()->repaint(); // page 1 painted, if the event loop has not done it yet
    const double firstPage = seconds(sinceStatement);
    std::printf("first page on screen %.3f s after the statement returned, peak %.0f MB\n",
                firstPage, peakMegabytes());
    std::printf("status \"%s\"\n", qPrintable(preview.L_Status->text()));
    while (viewer.isGenerating())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("all %d pages ready %.3f s after the statement returned\n", viewer.pageCount(),
                seconds(sinceStatement));
    std::printf("status \"%s\"\n", qPrintable(preview.L_Status->text()));
    viewer.lastPage();
    viewer.widget()->repaint();
    std::printf("last page on screen %.3f s after the statement returned\n",
                seconds(sinceStatement));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    if (o.conninfo.isEmpty()) {
        std::fprintf(stderr, "usage: bench_conference --db CONNINFO [--rows N] "
                             "[--layout detailed|balances] [--mode pdf|preview] [--output FILE]\n");
        return 2;
    }
    std::printf("before the statement, peak %.0f MB\n", peakMegabytes());
    std::unique_ptr<PGconn, decltype(&PQfinish)> handle(
        PQconnectdb(o.conninfo.toUtf8().constData()), &PQfinish);
    db::Connection connection;
    connection.adopt(handle.get());
    db::Query query(connection);
    query.setSql(statement());
    query.bindInteger(QStringLiteral("LINHAS"), o.rows);
    QElapsedTimer timer;
    timer.start();
    query.open();
    std::printf("%s layout, %d rows: statement %.3f s, peak %.0f MB\n",
                o.balances ? "balances" : "detailed", query.recordCount(), seconds(timer),
                peakMegabytes());
    timer.restart();
    // As the window does: the rows read once into the typed result the layouts print.
    const balance::ComparisonResult result = balance::ComparisonResult::read(query, {});
    query.close();
    std::printf("typed result %.3f s, peak %.0f MB\n", seconds(timer), peakMegabytes());
    if (o.preview)
        runPreview(o, result, timer);
    else
        runPdf(o, result);
    std::printf("peak resident memory %.0f MB\n", peakMegabytes());
    connection.releaseHandle();
    return 0;
}
