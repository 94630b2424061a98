#pragma once

#include "platform/report/Page.h"

#include <QScrollArea>

namespace finctb::report {

// Shows the pages of a generated document one at a time, on a grey desk with a margin
// of dead space around the paper, at a zoom that follows the window (page width, whole
// page) or a fixed percentage of the paper's real size.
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
    const Document& document() const { return document_; }
    int pageCount() const { return document_.pageCount(); }
    // The page shown, 1-based; 0 when there is none.
    int absolutePageNo() const { return page_; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Clamped to the document's pages.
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
    void relayout();
    double scaleFor(ZoomSetting setting) const;

    Document document_;
    Canvas* canvas_;
    int page_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percentage_ = 100;
    int deadSpace_ = 30;
    double scale_ = 1;
    QString status_;
};

} // namespace finctb::report
