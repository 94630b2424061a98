/*
 * Turns a report's bands and a dataset into pages of drawing primitives. Generation drives
 * Generator: start() readies the fields and opens page 1, step() prints one row, and finish() adds
 * the summary and closes the last page. A band is laid out relative to its own top; place() then
 * breaks pages or cuts the band, and append() shifts the result into the last page. Headers and
 * footers may print while the dataset stands on another row, so fields are read from the live row
 * or from a snapshot of the last printed one.
 */
#include "platform/report/Report.h"

#include "platform/report/TextMetrics.h"

#include <algorithm>

namespace finctb::report {

namespace {

// Millimetres of slack in the page-fit tests, so that rounding in summed heights does not push a
// band that exactly fills the page onto the next one.
constexpr double kEpsilon = 1e-6;

// Moves primitives down the page.
struct Shift
{
    double dy;
    void operator()(TextItem& t) const
    {
        t.box.translate(0, dy);
        for (TextLine& line : t.lines)
            line.origin.ry() += dy;
    }
    void operator()(LineItem& l) const
    {
        l.from.ry() += dy;
        l.to.ry() += dy;
    }
    template <class T> void operator()(T& item) const { item.box.translate(0, dy); }
};

} // namespace

Element* Band::find(const QString& name) const
{
    for (const auto& e : elements_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

Report::Report() = default;
Report::~Report() = default;

// Searches header, detail, footer, then summary, so a name used in two bands gives the element of
// the earlier one in that order.
Element* Report::findElement(const QString& name) const
{
    for (const Band* band : {&header_, &detail_, &footer_, &summary_})
        if (Element* e = band->find(name))
            return e;
    return nullptr;
}

// One generation: lays bands out page by page and collects the pages.
class Generator final : public RenderContext
{
public:
    Generator(Report& report, Dataset& data, const GenerateOptions& options)
        : report_(report), data_(data), settings_(report.formatSettings_),
          printTime_(options.printTime.isValid() ? options.printTime : QDateTime::currentDateTime())
    {
    }

    // Runs the report's before-print handler, resolves the fields, starts page 1.
    void start();
    // Prints the next row, or the summary and the last footer once the rows have ended.
    void step();
    bool isFinished() const { return finished_; }
    // The last page in the list is still being filled until the report has ended: with 3 pages
    // begun, 2 are complete. Relies on start() having opened page 1.
    int completePages() const { return int(doc_.pages.size()) - (finished_ ? 0 : 1); }
    const Document& document() const { return doc_; }
    Document take() { return std::move(doc_); }

    const FormatSettings& formatSettings() const override { return settings_; }
    const QDateTime& printTime() const override { return printTime_; }
    int pageNumber() const override { return int(doc_.pages.size()); }
    int fieldIndex(const QString& name) const override
    {
        const int index = data_.fieldIndex(name);
        if (index < 0)
            throw ReportError(QStringLiteral("O relatório imprime o campo \"%1\", que não existe "
                                             "nos dados do relatório.")
                                  .arg(name));
        return index;
    }
    // Reads the snapshot or the live row, as fromSnapshot_ says. The snapshot has a slot per
    // field, but only those in snapshotFields_ are filled. Past the last row without a snapshot,
    // as with an empty dataset, the value is null.
    QVariant value(int field) const override
    {
        if (fromSnapshot_)
            return snapshot_[size_t(field)];
        return data_.eof() ? QVariant() : data_.value(field);
    }
    QString exactText(int field) const override
    {
        if (fromSnapshot_)
            return exactTextOf(snapshot_[size_t(field)]);
        return data_.eof() ? QString() : data_.exactText(field);
    }
    QString fieldFormat(int field) const override { return fieldFormats_[size_t(field)]; }
    TextMetrics& metrics() override { return metrics_; }

private:
    // A text that shows the page count, completed once every page exists.
    struct Deferred
    {
        size_t page;
        size_t item;
        const SystemText* source;
        QRectF box;
        Font font;
        Align align;
    };
    std::vector<Band*> bands()
    {
        return {&report_.header_, &report_.detail_, &report_.footer_, &report_.summary_};
    }
    void prepare();
    void finish();
    // Lays the band out into `out` (cleared first) and gives its height.
    void layout(Band& band, double& height, BandOutput& out);
    void place(Band& band);
    void split(BandOutput& block, double room, BandOutput& now, BandOutput& rest);
    void append(BandOutput& block, double top);
    void startPage();
    void finishPage();
    void takeSnapshot();
    void resolveDeferred();

    Report& report_;
    Dataset& data_;
    FormatSettings settings_;
    QDateTime printTime_;
    TextMetrics metrics_;
    Document doc_;
    std::vector<QString> fieldFormats_;
    std::vector<CalcField*> calcs_;
    std::vector<int> snapshotFields_;
    std::vector<QVariant> snapshot_;
    bool haveSnapshot_ = false;
    bool fromSnapshot_ = false;
    double y_ = 0;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
    std::vector<Deferred> deferred_;
    bool finished_ = false;
    // Reused band by band, so that rows do not allocate their primitive lists anew.
    BandOutput body_;
    BandOutput frame_; // header and footer, laid out while a body band waits
    BandOutput merged_;
};

// Runs after the report's before-print handler, so that the page set-up and document info it may
// have changed are the ones used.
void Generator::prepare()
{
    doc_.pageSetup = report_.pageSetup_;
    doc_.info = report_.info_;
    const int fields = data_.fieldCount();
    fieldFormats_.resize(size_t(fields));
    for (int i = 0; i < fields; ++i)
        fieldFormats_[size_t(i)] = data_.displayFormat(i);
    snapshot_.resize(size_t(fields));
    for (Band* band : bands()) {
        for (const auto& element : band->elements()) {
            element->prepare(*this);
            if (auto* calc = dynamic_cast<CalcField*>(element.get()))
                calcs_.push_back(calc);
            // Header, footer and summary fields read the last printed row once the
            // dataset has moved past it.
            if (auto* text = dynamic_cast<DataText*>(element.get());
                text && band->kind() != BandKind::Detail)
                snapshotFields_.push_back(fieldIndex(text->field()));
        }
    }
    std::sort(snapshotFields_.begin(), snapshotFields_.end());
    snapshotFields_.erase(std::unique(snapshotFields_.begin(), snapshotFields_.end()),
                          snapshotFields_.end());
}

void Generator::start()
{
    if (report_.beforePrint_)
        report_.beforePrint_();
    prepare();
    const PageSetup& setup = report_.pageSetup_;
    // The footer's space is fixed here, from its set height, for the whole run; hiding or resizing
    // it in a later handler does not move bodyBottom_.
    const double footerHeight = report_.footer_.isVisible() ? report_.footer_.height() : 0;
    bodyBottom_ = setup.pageSize().height() - setup.margins.bottom - footerHeight;
    // Must come before startPage(), whose header reads the first row.
    data_.first();
    startPage();
}

void Generator::step()
{
    if (finished_)
        return;
    if (data_.eof()) {
        finish();
        return;
    }
    Band& detail = report_.detail_;
    // Runs before the visibility test, so the handler can hide or show the band for this row.
    if (detail.beforePrint())
        detail.beforePrint()(data_);
    if (detail.isVisible()) {
        fromSnapshot_ = false;
        place(detail);
        // Counting and the snapshot come after place(), which may close the page first. If row 41
        // does not fit, the old page's footer still shows sums and values up to row 40, and row 41
        // then counts towards the new page.
        for (CalcField* calc : calcs_)
            calc->accumulate(*this);
        takeSnapshot();
    }
    data_.next();
}

void Generator::finish()
{
    Band& summary = report_.summary_;
    if (summary.isVisible()) {
        if (summary.beforePrint())
            summary.beforePrint()(data_);
        // The dataset is past its end here, so the summary's fields come from the last printed
        // row; if no row printed, they read as null.
        fromSnapshot_ = haveSnapshot_;
        place(summary);
    }
    // The order matters: the last footer may itself add texts that wait for the page count, and
    // resolveDeferred() needs the final number of pages. Setting finished_ makes completePages()
    // count the last page too.
    finishPage();
    resolveDeferred();
    finished_ = true;
}

void Generator::takeSnapshot()
{
    for (int field : snapshotFields_)
        snapshot_[size_t(field)] = data_.value(field);
    haveSnapshot_ = true;
}

// Works in two passes: elements that can set the band's height render first, then those that
// stretch to it. Coordinates count from the band's top, and append() moves them into place.
void Generator::layout(Band& band, double& height, BandOutput& out)
{
    out.clear();
    height = band.height();
    const double left = report_.pageSetup_.margins.left;
    std::vector<std::pair<size_t, Element*>> stretchers;
    for (const auto& element : band.elements()) {
        if (!element->isVisible())
            continue;
        if (element->stretchesWithBand()) {
            stretchers.emplace_back(out.items.size(), element.get());
            continue;
        }
        const double bottom = element->render(*this, left, band.height(), out);
        if (band.hasDynamicHeight())
            height = std::max(height, bottom);
    }
    if (stretchers.empty())
        return;
    // Elements that take the band's height go where they stand in the drawing order.
    BandOutput& merged = merged_;
    merged.clear();
    size_t next = 0;
    // Moves the items before `end` that have not moved yet, with their deferred entries, as the
    // two lists run in parallel. With items A, B, C and a stretcher at position 1, the result is
    // A, the stretcher's items, B, C.
    auto copyUpTo = [&](size_t end) {
        for (; next < end; ++next) {
            merged.items.push_back(std::move(out.items[next]));
            merged.deferred.push_back(out.deferred[next]);
        }
    };
    for (auto [position, element] : stretchers) {
        copyUpTo(position);
        element->render(*this, left, height, merged);
    }
    copyUpTo(out.items.size());
    std::swap(out, merged);
}

void Generator::place(Band& band)
{
    double height;
    BandOutput& block = body_;
    layout(band, height, block);
    // The second test leaves a band that already stands at the top of the body where it is: a new
    // page would give it no more room and leave an empty one behind.
    if (y_ + height > bodyBottom_ + kEpsilon && y_ > bodyTop_ + kEpsilon) {
        finishPage();
        startPage();
        layout(band, height, block); // again, for the new page's number
    }
    // A band taller than a whole page continues on the next ones.
    while (y_ + height > bodyBottom_ + kEpsilon) {
        // With a body from 20 to 270 and a band of 600, two rounds print 250 each and the last 100
        // is appended after the loop, leaving y_ at 120. Without room the height would never
        // shrink and the loop would not end, hence the throw.
        const double room = bodyBottom_ - y_;
        if (room <= kEpsilon)
            throw ReportError(QStringLiteral("A página não deixa espaço entre o cabeçalho e o "
                                             "rodapé para as faixas do relatório."));
        BandOutput now, rest;
        split(block, room, now, rest);
        append(now, y_);
        finishPage();
        startPage();
        std::swap(block, rest);
        height -= room;
    }
    append(block, y_);
    y_ += height;
}

// Shares the block's items between `now`, the part above the cut at `room`, and `rest`, moved up
// by `room` for the next page: with a room of 200, an item at 230 goes to 30. Items are moved out,
// so `block` must be refilled before it is used again.
void Generator::split(BandOutput& block, double room, BandOutput& now, BandOutput& rest)
{
    const Shift up{-room};
    for (size_t i = 0; i < block.items.size(); ++i) {
        Primitive& p = block.items[i];
        const SystemText* source = block.deferred[i];
        auto keep = [&](Primitive item) {
            now.items.push_back(std::move(item));
            now.deferred.push_back(source);
        };
        auto defer = [&](Primitive item) {
            std::visit(up, item);
            rest.items.push_back(std::move(item));
            rest.deferred.push_back(source);
        };
        if (auto* text = std::get_if<TextItem>(&p)) {
            if (text->box.bottom() <= room + kEpsilon) {
                keep(std::move(*text));
                continue;
            }
            if (text->box.top() >= room - kEpsilon) {
                defer(std::move(*text));
                continue;
            }
            const double ascent = metrics_.ascent(text->font);
            const double spacing = metrics_.lineSpacing(text->font);
            TextItem first = *text;
            TextItem second = *text;
            first.lines.clear();
            second.lines.clear();
            for (TextLine& line : text->lines) {
                // A line reaches from its ascent above the baseline down by the line spacing: with
                // baseline 198, ascent 3 and spacing 4 it ends at 199 and fits a room of 200. The
                // text's first line stays here even if it does not fit.
                const bool fits = line.origin.y() - ascent + spacing <= room + kEpsilon;
                (fits || first.lines.empty() ? first : second).lines.push_back(std::move(line));
            }
            first.box.setBottom(room);
            if (!second.lines.empty()) {
                // The continuation starts at the top of the next page's body.
                const double shift = second.lines.front().origin.y() - ascent;
                second.box = QRectF(second.box.left(), shift, second.box.width(),
                                    second.box.bottom() - shift);
                defer(std::move(second));
            }
            keep(std::move(first));
            continue;
        }
        if (auto* line = std::get_if<LineItem>(&p)) {
            const double top = std::min(line->from.y(), line->to.y());
            const double bottom = std::max(line->from.y(), line->to.y());
            if (bottom <= room + kEpsilon) {
                keep(std::move(*line));
            } else if (top >= room - kEpsilon) {
                defer(std::move(*line));
            } else { // a vertical rule crossing the cut
                // A rule from 50 to 260 cut at 200 becomes 50 to 200 here and 0 to 60 on the next
                // page. Only y changes, which suits a rule whose ends share one x.
                LineItem lower = *line;
                line->to.setY(room);
                line->from.setY(top);
                lower.from.setY(room);
                lower.to.setY(bottom);
                keep(std::move(*line));
                defer(std::move(lower));
            }
            continue;
        }
        const QRectF box = std::visit(
            [](const auto& item) -> QRectF {
                if constexpr (std::is_same_v<std::decay_t<decltype(item)>, LineItem> ||
                              std::is_same_v<std::decay_t<decltype(item)>, TextItem>)
                    return {};
                else
                    return item.box;
            },
            p);
        // Of the remaining kinds only rectangles are cut in two. An image or check box that starts
        // above the cut stays whole on this page, even if it reaches past it.
        if (box.top() >= room - kEpsilon) {
            defer(std::move(p));
        } else if (auto* rect = std::get_if<RectItem>(&p); rect && box.bottom() > room) {
            RectItem lower = *rect;
            rect->box.setBottom(room);
            lower.box.setTop(room);
            keep(std::move(*rect));
            defer(std::move(lower));
        } else {
            keep(std::move(p));
        }
    }
}

void Generator::append(BandOutput& block, double top)
{
    Page& page = doc_.pages.back();
    const Shift down{top};
    for (size_t i = 0; i < block.items.size(); ++i) {
        std::visit(down, block.items[i]);
        if (const SystemText* source = block.deferred[i]) {
            const auto& text = std::get<TextItem>(block.items[i]);
            // Recorded before the item is added, so page.size() is the index it is about to get;
            // the box has already been shifted to page coordinates.
            deferred_.push_back(
                {doc_.pages.size() - 1, page.size(), source, text.box, text.font, text.align});
        }
        page.add(block.items[i]);
    }
}

void Generator::startPage()
{
    Page page;
    page.number = int(doc_.pages.size()) + 1;
    if (!doc_.pages.empty())
        page.reserveLike(doc_.pages.back()); // pages are much alike
    doc_.pages.push_back(std::move(page));
    y_ = report_.pageSetup_.margins.top;
    Band& header = report_.header_;
    if (header.isVisible()) {
        const bool saved = fromSnapshot_;
        // The header shows the row about to print, or the last printed row when the page is opened
        // for the summary. The caller's choice is restored below, as a page can open while a body
        // band is being placed.
        fromSnapshot_ = data_.eof() && haveSnapshot_;
        if (header.beforePrint())
            header.beforePrint()(data_);
        double height;
        layout(header, height, frame_);
        append(frame_, y_);
        y_ += height;
        fromSnapshot_ = saved;
    }
    bodyTop_ = y_;
}

void Generator::finishPage()
{
    Band& footer = report_.footer_;
    if (footer.isVisible()) {
        const bool saved = fromSnapshot_;
        // The dataset may already stand on the row that caused the page break, so the footer reads
        // the last printed row instead.
        fromSnapshot_ = haveSnapshot_;
        if (footer.beforePrint())
            footer.beforePrint()(data_);
        double height;
        layout(footer, height, frame_);
        const PageSetup& setup = report_.pageSetup_;
        // Placed by the set height, the one start() reserved, not by the height layout() gave.
        append(frame_, setup.pageSize().height() - setup.margins.bottom - footer.height());
        fromSnapshot_ = saved;
    }
    doc_.pages.back().squeeze();
    // Cleared only after the footer is laid out, so that the footer can still print the page's
    // sums.
    for (CalcField* calc : calcs_)
        if (calc->reset() == CalcField::Reset::EachPage)
            calc->clear();
}

// Stored page indexes count from 0 and printed numbers from 1: index 0 in a report of 12 pages
// asks its source for the text of page 1 of 12.
void Generator::resolveDeferred()
{
    const int count = int(doc_.pages.size());
    for (const Deferred& d : deferred_)
        doc_.pages[d.page].setLines(d.item,
                                    metrics_.layout(d.source->pageText(int(d.page) + 1, count),
                                                    d.font, d.box, d.align, false, false));
    deferred_.clear();
}

Document Report::generate(Dataset& data, const GenerateOptions& options)
{
    return Generation(*this, data, options).take();
}

Generation::Generation(Report& report, Dataset& data, const GenerateOptions& options)
    : generator_(std::make_unique<Generator>(report, data, options))
{
    generator_->start();
}

// Defined here because the unique_ptr needs the complete Generator to delete it, and the header
// only declares that class.
Generation::~Generation() = default;

// Works in whole rows, so a row that spans several pages can take it past `pages`. With 0 it
// prints nothing beyond the page the constructor opened.
void Generation::runTo(int pages)
{
    while (!generator_->isFinished() && generator_->completePages() < pages)
        generator_->step();
}

void Generation::run()
{
    while (!generator_->isFinished())
        generator_->step();
}

bool Generation::isFinished() const
{
    return generator_->isFinished();
}

int Generation::completePages() const
{
    return generator_->completePages();
}

// References to single pages taken from it may not survive the next runTo(), as the vector of
// pages can move them when it grows.
const Document& Generation::document() const
{
    return generator_->document();
}

Document Generation::take()
{
    run();
    return generator_->take();
}

} // namespace finctb::report
