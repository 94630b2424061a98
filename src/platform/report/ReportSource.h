#pragma once

#include "platform/report/Report.h"

#include <memory>

namespace finctb::report {

// A report with the dataset it prints (the layout tool's data pipeline): what a viewer or
// a device needs to generate the pages. Refers to both; the caller keeps them alive.
class ReportSource
{
public:
    ReportSource() = default;
    ReportSource(Report& report, Dataset& data, GenerateOptions options = {})
        : report_(&report), data_(&data), options_(std::move(options))
    {
    }

    bool isNull() const { return !report_ || !data_; }
    Report* report() const { return report_; }
    Dataset* data() const { return data_; }

    // Throws ReportError when no report is attached.
    Document generate() const
    {
        if (isNull())
            throw ReportError(QStringLiteral("Nenhum relatório foi associado."));
        return report_->generate(*data_, options_);
    }
    // The same, page by page.
    std::unique_ptr<Generation> startGeneration() const
    {
        if (isNull())
            throw ReportError(QStringLiteral("Nenhum relatório foi associado."));
        return std::make_unique<Generation>(*report_, *data_, options_);
    }

private:
    Report* report_ = nullptr;
    Dataset* data_ = nullptr;
    GenerateOptions options_;
};

} // namespace finctb::report
