/*
 * Builds a small report and the rows it prints. The bands are laid out first, then a counter is
 * hooked to the report's before-print event, and the rows come last, through the same method a
 * test can call again for more.
 */
#include "support/ReportFixture.h"

namespace finctb::test {

using namespace report;

void FixtureReport::addRows(int count)
{
    // Numbering continues after the rows already there: with 3 rows, adding 2 gives codes 4 and 5
    // with amounts 42 and 52.5.
    const int start = data.rowCount();
    for (int i = start + 1; i <= start + count; ++i)
        data.addRow({qint64(i), QStringLiteral("Cliente %1").arg(i), i * 10.5});
}

std::unique_ptr<FixtureReport> makeFixtureReport(int rows)
{
    auto f = std::make_unique<FixtureReport>();
    Report& r = f->report;
    r.header().setHeight(20);
    r.header().add<Label>(QStringLiteral("titulo"), QRectF(0, 5, 197, 8),
                          QStringLiteral("Relatório de Teste"),
                          TextStyle(Font::arial(14).withBold(), Align::Center));
    r.detail().setHeight(5);
    r.detail().add<DataText>(QStringLiteral("codigo"), QRectF(0, 0, 20, 5),
                             QStringLiteral("CODIGO"), QString(),
                             TextStyle(Font::arial(9), Align::Right));
    r.detail().add<DataText>(QStringLiteral("nome"), QRectF(25, 0, 100, 5), QStringLiteral("NOME"),
                             QString(), TextStyle(Font::arial(9)));
    r.detail().add<DataText>(QStringLiteral("valor"), QRectF(130, 0, 40, 5),
                             QStringLiteral("VALOR"), QStringLiteral("#,0.00"),
                             TextStyle(Font::arial(9), Align::Right));
    r.footer().setHeight(8);
    r.footer().add<SystemText>(QStringLiteral("pagina"), QRectF(150, 2, 47, 5),
                               SystemValue::PageNofM, TextStyle(Font::arial(8), Align::Right));
    // The callback keeps a plain pointer, which stays valid after the return because moving the
    // unique_ptr does not move the fixture.
    FixtureReport* self = f.get();
    r.setBeforePrint([self] { ++self->generations; });
    f->addRows(rows);
    return f;
}

} // namespace finctb::test
