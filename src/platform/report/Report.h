#pragma once

#include "platform/report/Dataset.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Elements.h"
#include "platform/report/Page.h"
#include "platform/report/PageSetup.h"
#include "platform/report/ReportError.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

namespace finctb::report {

enum class BandKind
{
    Header,
    Detail,
    Footer,
    Summary
};

// Called before a band prints, with the dataset (on the current row for a detail band).
using BandHandler = std::function<void(const Dataset&)>;

// A horizontal strip of the page holding elements. A dynamic band grows to what its
// elements need (a stretching text); a fixed one keeps its height.
class Band
{
public:
    explicit Band(BandKind kind) : kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }
    bool hasDynamicHeight() const { return dynamic_; }
    void setDynamicHeight(bool on) { dynamic_ = on; }
    // An invisible detail band skips its row: nothing prints and no sum counts it.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setBeforePrint(BandHandler handler) { beforePrint_ = std::move(handler); }
    const BandHandler& beforePrint() const { return beforePrint_; }

    template <class T, class... Args> T& add(Args&&... args)
    {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *element;
        elements_.push_back(std::move(element));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* find(const QString& name) const;

private:
    BandKind kind_;
    double height_ = 0;
    bool dynamic_ = false;
    bool visible_ = true;
    BandHandler beforePrint_;
    std::vector<std::unique_ptr<Element>> elements_;
};

struct GenerateOptions
{
    QDateTime printTime; // what print-date elements show; invalid means now
};

// A banded report: page set-up, a header and a footer on every page, a detail band per
// row, a summary after the last row. generate() walks the dataset once and returns the
// pages as drawing primitives; devices (PdfDevice, PrinterDevice, renderPage) paint them.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }
    FormatSettings& formatSettings() { return formatSettings_; }

    Band& header() { return header_; }
    Band& detail() { return detail_; }
    Band& footer() { return footer_; }
    Band& summary() { return summary_; }

    // What the files of its documents say of it; the before-print handler may set it.
    DocumentInfo& info() { return info_; }

    // Called once when a generation starts, before any band.
    void setBeforePrint(std::function<void()> handler) { beforePrint_ = std::move(handler); }

    Element* findElement(const QString& name) const;
    // The element of that name and kind; throws ReportError when there is none.
    template <class T> T& element(const QString& name) const
    {
        if (T* e = dynamic_cast<T*>(findElement(name)))
            return *e;
        throw ReportError(
            QStringLiteral("O relatório não tem o elemento \"%1\" do tipo pedido.").arg(name));
    }

    Document generate(Dataset& data, const GenerateOptions& options = {});

private:
    friend class Generator;
    PageSetup pageSetup_;
    FormatSettings formatSettings_;
    Band header_{BandKind::Header};
    Band detail_{BandKind::Detail};
    Band footer_{BandKind::Footer};
    Band summary_{BandKind::Summary};
    std::function<void()> beforePrint_;
    DocumentInfo info_;
};

class Generator;

// One generation walked a few pages at a time, so that a viewer can show the first pages
// while the rest are still being laid out. Starting it runs the report's before-print
// handler and checks the fields (throwing ReportError as generate() does). The report
// and the dataset must outlive it, and nothing else may generate the report or move the
// dataset while it runs.
class Generation
{
public:
    Generation(Report& report, Dataset& data, const GenerateOptions& options = {});
    ~Generation();
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    // Lays rows out until `pages` pages are complete or the report has ended. A complete
    // page changes no more, but for the texts that show the page count, which are filled
    // in when the report ends.
    void runTo(int pages);
    // To the end, page counts included.
    void run();
    bool isFinished() const;
    int completePages() const;
    // The pages so far; the last one may still be filling until the report has ended.
    const Document& document() const;
    // The whole document (runs to the end first); the generation is spent afterwards.
    Document take();

private:
    std::unique_ptr<Generator> generator_;
};

} // namespace finctb::report
