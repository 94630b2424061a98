#pragma once

#include "platform/report/ReportSource.h"

#include <QString>
#include <memory>

namespace finctb::test {

// A small portrait listing: a title in the header, code, name and amount per row, "page
// N of M" in the footer; 51 rows fill a page. Counts its generations.
struct FixtureReport
{
    report::Report report;
    report::TableDataset data{{"CODIGO", "NOME", "VALOR"}};
    int generations = 0;

    report::ReportSource source() { return {report, data}; }
    void addRows(int count);
};

std::unique_ptr<FixtureReport> makeFixtureReport(int rows);

} // namespace finctb::test
