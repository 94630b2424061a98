/*
 * Shows a report one page at a time in a scroll area, even while the report is still being
 * generated. The pages come from generation_ while it exists and from document_ afterwards;
 * document() and pageCount() hide the difference. Generation steps run through generating(), page
 * moves end in showPage() and size changes in relayout(). The canvas keeps one rendered page and
 * redraws it when page or scale differ, or after invalidate().
 */
#include "platform/printing/ReportViewer.h"

#include "platform/report/PagePainter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace finctb::report {

// The desk: paints the shown page, rendered once per page and scale.
class ReportViewer::Canvas : public QWidget
{
public:
    explicit Canvas(ReportViewer* viewer) : QWidget(viewer), viewer_(viewer) {}

    // Needed when a page's content changes under the same number and scale, which paintEvent
    // cannot notice by itself.
    void invalidate()
    {
        image_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int page = viewer_->page_;
        if (page < 1)
            return;
        const double scale = viewer_->scale_;
        if (image_.isNull() || imagePage_ != page || imageScale_ != scale) {
            const Document& document = viewer_->document();
            const QSizeF paper = document.pageSetup.pageSize();
            // Rounding up keeps the last partial pixel: 210 mm at 3.78 pixels per mm is 793.8, so
            // 794. The minimum of 1 keeps the image from being null.
            image_ = QImage(qMax(1, int(std::ceil(paper.width() * scale))),
                            qMax(1, int(std::ceil(paper.height() * scale))), QImage::Format_RGB32);
            image_.fill(palette().color(QPalette::Base));
            QPainter pagePainter(&image_);
            pagePainter.setRenderHint(QPainter::Antialiasing);
            pagePainter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter_.paint(document.pages[size_t(page - 1)], pagePainter, scale);
            imagePage_ = page;
            imageScale_ = scale;
        }
        const int dead = viewer_->deadSpace_;
        const QRect paper(QPoint(dead, dead), image_.size());
        // The shadow goes first, so the page covers all but a 3-pixel strip at its right and
        // bottom.
        painter.fillRect(paper.translated(3, 3), palette().color(QPalette::Dark).darker(150));
        painter.drawImage(paper.topLeft(), image_);
        painter.setPen(Qt::black);
        // drawRect reaches one pixel past the rectangle's right and bottom, so this frame lies
        // just outside the page image.
        painter.drawRect(paper.adjusted(-1, -1, 0, 0));
    }

private:
    ReportViewer* viewer_;
    PagePainter painter_;
    QImage image_;
    int imagePage_ = 0;
    double imageScale_ = 0;
};

ReportViewer::ReportViewer(QWidget* parent) : QScrollArea(parent), canvas_(new Canvas(this))
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidgetResizable(false);
    QPalette desk = palette();
    desk.setColor(QPalette::Window, QColor(160, 160, 160)); // the platform's button shadow
    desk.setColor(QPalette::Base, Qt::white);
    // The canvas inherits this palette and fills the paper with its Base colour.
    setPalette(desk);
    viewport()->setBackgroundRole(QPalette::Window);
    canvas_->setBackgroundRole(QPalette::Window);
    canvas_->setAutoFillBackground(true);
    setWidget(canvas_);
    scale_ = scaleFor(zoom_);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setDocument(Document document)
{
    // document() prefers a running generation, so it must go before the new document can be seen.
    generation_.reset();
    document_ = std::move(document);
    // With 0 as the current page, showPage(1) does not take page 1 for already shown and emits
    // pageChanged. An empty document leaves it at 0, and the canvas then paints no page.
    page_ = 0;
    canvas_->invalidate();
    relayout();
    showPage(1);
}

void ReportViewer::clear()
{
    setDocument(Document());
}

const Document& ReportViewer::document() const
{
    return generation_ ? generation_->document() : document_;
}

int ReportViewer::pageCount() const
{
    // Counts complete pages only; the document in progress may already hold one that is still
    // being filled.
    return generation_ ? generation_->completePages() : document_.pageCount();
}

// Runs a step of the generation; takes the document once it is whole, or drops
// everything when the step fails.
template <class Step> void ReportViewer::generating(Step step)
{
    try {
        step();
    } catch (...) {
        clear();
        throw;
    }
    if (generation_ && generation_->isFinished())
        generationEnded();
}

void ReportViewer::generate(const ReportSource& source, int budgetMs)
{
    clear();
    QElapsedTimer timer;
    timer.start();
    generating([&] {
        generation_ = source.startGeneration();
        // The first page is requested whatever the budget. Time is checked only between steps, so
        // a slow page can overrun it.
        generation_->runTo(1);
        while (!generation_->isFinished() && timer.elapsed() < budgetMs)
            generation_->runTo(generation_->completePages() + 1);
    });
    canvas_->invalidate();
    relayout();
    showPage(1);
}

void ReportViewer::generateMore(int budgetMs)
{
    if (!generation_)
        return;
    QElapsedTimer timer;
    timer.start();
    generating([&] {
        // Testing at the end means that even a zero budget asks for one more page, so repeated
        // calls move forward.
        do
            generation_->runTo(generation_->completePages() + 1);
        while (!generation_->isFinished() && timer.elapsed() < budgetMs);
    });
    showStatus();
}

void ReportViewer::finishGeneration()
{
    if (generation_)
        generating([this] { generation_->run(); });
}

void ReportViewer::stopGeneration()
{
    // Drops the pages already shown as well; a finished document is left alone.
    if (generation_)
        clear();
}

void ReportViewer::generateTo(int page)
{
    if (generation_ && page > generation_->completePages())
        generating([this, page] { generation_->runTo(page); });
}

void ReportViewer::generationEnded()
{
    // The document is taken out before its generation is destroyed. page_ stays, so the reader
    // keeps their place.
    document_ = generation_->take();
    generation_.reset();
    canvas_->invalidate(); // the page count is in the pages now
    showStatus();
}

void ReportViewer::firstPage()
{
    showPage(1);
}

void ReportViewer::priorPage()
{
    showPage(page_ - 1);
}

void ReportViewer::nextPage()
{
    showPage(page_ + 1);
}

void ReportViewer::lastPage()
{
    // The last page is known only once the generation has ended.
    finishGeneration();
    showPage(pageCount());
}

void ReportViewer::gotoPage(int page)
{
    showPage(page);
}

void ReportViewer::showPage(int page)
{
    // Generating comes before clamping because it can raise the page count. With 3 complete pages,
    // a request for 4 generates the fourth if there is one; otherwise the clamp returns to 3. Page
    // 0, from priorPage() on page 1, generates nothing and becomes 1.
    generateTo(page);
    if (pageCount() == 0) {
        setStatus(QString());
        return;
    }
    page = std::clamp(page, 1, pageCount());
    if (page == page_)
        return;
    page_ = page;
    canvas_->update();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    showStatus();
    emit pageChanged(page_);
}

void ReportViewer::showStatus()
{
    if (page_ < 1)
        return;
    if (generation_)
        setStatus(QStringLiteral("Página %1 - gerando o relatório (página %2)")
                      .arg(page_)
                      .arg(generation_->document().pageCount()));
    else
        setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()));
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    zoom_ = setting;
    relayout();
}

void ReportViewer::setZoomPercentage(int percentage)
{
    percentage_ = qMax(1, percentage);
    zoom_ = ZoomSetting::Percentage;
    relayout();
}

void ReportViewer::setDeadSpace(int pixels)
{
    deadSpace_ = qMax(0, pixels);
    relayout();
}

void ReportViewer::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged(status_);
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A fixed percentage does not depend on the room available.
    if (zoom_ != ZoomSetting::Percentage)
        relayout();
}

// Returns pixels per millimetre: a 96 dpi screen gives about 3.78 at 100 percent and 1.89 at 50.
double ReportViewer::scaleFor(ZoomSetting setting) const
{
    const double screen = logicalDpiX() / 25.4;
    const QSizeF paper = document().pageSetup.pageSize();
    // The viewport's size as if no scroll bars were shown, so their coming and going does not
    // alter the result.
    const QSize room = maximumViewportSize();
    const double margins = 2.0 * deadSpace_;
    double scale = screen * percentage_ / 100.0;
    if (setting == ZoomSetting::WholePage) {
        scale = qMin((room.width() - margins) / paper.width(),
                     (room.height() - margins) / paper.height());
    } else if (setting == ZoomSetting::PageWidth) {
        double width = room.width();
        scale = (width - margins) / paper.width();
        // A page taller than the room brings the vertical scroll bar, which takes width.
        if (paper.height() * scale + margins > room.height()) {
            width -= verticalScrollBar()->sizeHint().width();
            scale = (width - margins) / paper.width();
        }
    }
    // Keeps the scale positive when the dead space exceeds the room.
    return qMax(scale, 0.1);
}

void ReportViewer::relayout()
{
    const double scale = scaleFor(zoom_);
    if (scale != scale_) {
        scale_ = scale;
        canvas_->invalidate();
    }
    // Runs even at an unchanged scale, since the paper or dead space may differ. The rounding must
    // match paintEvent's, or the page image would not fit between its margins.
    const QSizeF paper = document().pageSetup.pageSize();
    canvas_->resize(int(std::ceil(paper.width() * scale_)) + 2 * deadSpace_,
                    int(std::ceil(paper.height() * scale_)) + 2 * deadSpace_);
}

} // namespace finctb::report
