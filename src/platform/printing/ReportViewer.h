#pragma once

#include "platform/report/Page.h"
#include "platform/report/ReportSource.h"

#include <QScrollArea>
#include <memory>

namespace finctb::report {

// Shows the pages of a generated document one at a time, on a grey desk with a margin
// of dead space around the paper, at a zoom that follows the window (page width, whole
// page) or a fixed percentage of the paper's real size. It can generate the document
// itself a few pages at a time: page 1 shows as soon as it is laid out, its owner lets
// generateMore() run from its event loop, and a page asked for before it exists is
// generated then.
class ReportViewer : public QScrollArea
{
    Q_OBJECT

public:
    enum class ZoomSetting
    {
        PageWidth,
        WholePage,
        Percentage
    };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // Shows page 1 of the document (nothing when it has no pages).
    void setDocument(Document document);
    void clear();

    // Starts generating `source` and shows page 1 once it is complete, having gone on
    // for `budgetMs` if the report had not ended by then (a short report is shown whole
    // at once). Errors of the generation are thrown; the viewer is then left empty.
    void generate(const ReportSource& source, int budgetMs = 250);
    bool isGenerating() const { return static_cast<bool>(generation_); }
    // Goes on generating for about `budgetMs`, to the end at the latest.
    void generateMore(int budgetMs);
    void finishGeneration();
    // Drops a generation under way, and its pages.
    void stopGeneration();

    // The pages so far: all of them unless isGenerating().
    const Document& document() const;
    // The pages that can be shown (while generating, the complete ones).
    int pageCount() const;
    // The page shown, 1-based; 0 when there is none.
    int absolutePageNo() const { return page_; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Clamped to the document's pages; a page not generated yet is generated first.
    void gotoPage(int page);

    ZoomSetting zoomSetting() const { return zoom_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return percentage_; }
    // Switches to a fixed percentage of the paper's size.
    void setZoomPercentage(int percentage);
    // Screen pixels to the millimetre at the current zoom.
    double pixelsPerMm() const { return scale_; }

    int deadSpace() const { return deadSpace_; }
    void setDeadSpace(int pixels);

    const QString& status() const { return status_; }
    void setStatus(const QString& status);

signals:
    void pageChanged(int page);
    void statusChanged(const QString& status);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Canvas;
    void showPage(int page);
    void showStatus();
    // Generates up to `page` (all pages when it is past the end) while generating.
    void generateTo(int page);
    template <class Step> void generating(Step step);
    void generationEnded();
    void relayout();
    double scaleFor(ZoomSetting setting) const;

    Document document_;
    std::unique_ptr<Generation> generation_;
    Canvas* canvas_;
    int page_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percentage_ = 100;
    int deadSpace_ = 30;
    double scale_ = 1;
    QString status_;
};

} // namespace finctb::report
