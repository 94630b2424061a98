/*
 * Gives the evidence layouts their common page frame: paper and margins, a horizontal rule, and
 * the footer, which draws its own line with that rule.
 */
#include "layouts/LandscapeEvidence.h"

#include "platform/report/Report.h"

namespace finctb::layouts {

using namespace report;

void setLandscapeEvidencePage(Report& r)
{
    // The paper is given upright and turned by the orientation. The width left is 297 − 2 × 6.35 =
    // 284.3, which is kLandscapeWidth; change them together.
    r.pageSetup().paper = QSizeF(210, 297);
    r.pageSetup().orientation = Orientation::Landscape;
    r.pageSetup().margins = Margins{6.35, 6.35, 6.35, 6.35};
}

void fullWidthRule(Band& band, const QString& name, double y)
{
    band.add<LineElement>(name, QRectF(0, y, kLandscapeWidth, 0), LineElement::Edge::Top, 0.5);
}

void addPrintedAtFooter(Report& r)
{
    Band& footer = r.footer();
    footer.setHeight(6.0);
    fullWidthRule(footer, QStringLiteral("lnRodape"), 0.5);
    auto& when = footer.add<SystemText>(QStringLiteral("sysEmissao"), QRectF(0, 1.5, 60, 3.4),
                                        SystemValue::PrintDateTime, TextStyle(Font::arial(7)));
    // Minutes are "nn" here, as "mm" stands for the month.
    when.setFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    footer.add<SystemText>(QStringLiteral("sysPagina"), QRectF(kLandscapeWidth - 40, 1.5, 40, 3.4),
                           SystemValue::PageNofM, TextStyle(Font::arial(7), Align::Right));
}

} // namespace finctb::layouts
