#pragma once

#include <QString>

namespace finctb::report {
class Band;
class Report;
} // namespace finctb::report

// What the evidence pages (a row's detail, a close's dossier) share: an A4 landscape page,
// full-width rules and a footer with the printing time and "page N of M".
namespace finctb::layouts {

// The printable width of the page, in millimetres.
constexpr double kLandscapeWidth = 284.3;

void setLandscapeEvidencePage(report::Report& r);
// A rule across the page at `y` of `band`.
void fullWidthRule(report::Band& band, const QString& name, double y);
void addPrintedAtFooter(report::Report& r);

} // namespace finctb::layouts
