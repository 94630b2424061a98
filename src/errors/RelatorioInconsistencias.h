#pragma once

namespace finctb::report {
class Report;
}

namespace finctb::errors {

// The printed list of accounting inconsistencies (A4 portrait): title, company and
// period in the header ("pplbEmpresa", "pplbPeriodo"), one row per inconsistency with its
// whole description wrapped, the banner, print date and page number in the footer.
void buildRelatorioInconsistencias(report::Report& Relatorio);

} // namespace finctb::errors
