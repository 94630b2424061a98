/*
 * Turns layout elements into the drawing primitives of a band. At the start of a generation
 * prepare() resolves field names to indexes and resets totals; then, for a band, render() places
 * the box, appends items to the BandOutput and returns the bottom it reached. Text elements share
 * one render() and differ in text(), which reads the current row or page through the
 * RenderContext. Page counts are not known at that point, so SystemText hands in an empty item
 * together with itself, and pageText() supplies the wording later.
 */
#include "platform/report/Elements.h"

#include "platform/report/TextMetrics.h"

namespace finctb::report {

RenderContext::~RenderContext() = default;

Element::Element(QString name, const QRectF& box) : name_(std::move(name)), box_(box)
{
}

Element::~Element() = default;

void Element::prepare(RenderContext&)
{
}

// Only x is shifted, so y stays relative to the band's top. A stretching element keeps its top and
// runs to the band's bottom: a box at 2 mm in a 20 mm band becomes 18 mm high. A box starting
// below the band gets height 0, not a negative one.
QRectF Element::placed(double left, double bandHeight) const
{
    QRectF r = box_.translated(left, 0);
    if (stretchWithBand_)
        r.setHeight(std::max(0.0, bandHeight - box_.top()));
    return r;
}

TextElement::TextElement(QString name, const QRectF& box, const TextStyle& style)
    : Element(std::move(name), box), style_(style)
{
}

TextItem TextElement::makeItem(RenderContext& ctx, const QString& text, const QRectF& box) const
{
    TextMetrics& m = ctx.metrics();
    TextItem item;
    item.name = name();
    item.font = style_.font;
    item.color = style_.color;
    item.align = style_.align;
    item.lines = m.layout(text, style_.font, box, style_.align, style_.wordWrap, style_.stretch);
    item.box = box;
    // The box grows but never shrinks: three lines spaced 5 mm apart turn a 10 mm box into 15 mm,
    // while one line leaves it at 10.
    if (style_.stretch)
        item.box.setHeight(
            std::max(box.height(), double(item.lines.size()) * m.lineSpacing(style_.font)));
    return item;
}

double TextElement::render(RenderContext& ctx, double left, double bandHeight, BandOutput& out)
{
    TextItem item = makeItem(ctx, text(ctx), placed(left, bandHeight));
    // Taken before the item is moved from. The background goes in ahead of the text so that it
    // lies beneath, and it uses the item's box so that it covers stretched lines too.
    const double bottom = item.box.bottom();
    if (style_.background.isValid())
        out.add(RectItem{name(), item.box, style_.background, {}, 0});
    out.add(std::move(item));
    return bottom;
}

Label::Label(QString name, const QRectF& box, QString text, const TextStyle& style)
    : TextElement(std::move(name), box, style), text_(std::move(text))
{
}

DataText::DataText(QString name, const QRectF& box, QString field, QString displayFormat,
                   const TextStyle& style)
    : TextElement(std::move(name), box, style), field_(std::move(field)),
      format_(std::move(displayFormat))
{
}

void DataText::prepare(RenderContext& ctx)
{
    index_ = ctx.fieldIndex(field_);
}

QString DataText::text(RenderContext& ctx) const
{
    // The element's own format wins over the field's. Without an exact decimal to format, as for
    // dates and plain texts, the native value goes through displayText().
    const QString format = format_.isEmpty() ? ctx.fieldFormat(index_) : format_;
    // A formatted number from its exact decimal, never through a double.
    if (!format.isEmpty())
        if (const std::optional<core::Decimal> exact = core::Decimal::parse(ctx.exactText(index_)))
            return formatNumber(format, *exact, ctx.formatSettings());
    return displayText(ctx.value(index_), format, ctx.formatSettings());
}

CalcField::CalcField(QString name, const QRectF& box, Kind kind, QString field,
                     QString displayFormat, const TextStyle& style)
    : TextElement(std::move(name), box, style), kind_(kind), field_(std::move(field)),
      format_(std::move(displayFormat))
{
}

void CalcField::prepare(RenderContext& ctx)
{
    // A sum always needs its field, so a missing one throws here, before any row is read. A count
    // may have no field and then keeps -1, which text() checks before asking for a field format.
    index_ = kind_ == Kind::Sum || !field_.isEmpty() ? ctx.fieldIndex(field_) : -1;
    total_ = {};
}

// Count takes in every call, whatever the field holds, while Sum passes over rows without a
// number. Rows of 10.10, null and 0.20 give a sum of 10.30 and a count of 3.
void CalcField::accumulate(RenderContext& ctx)
{
    static const core::Decimal one = core::Decimal::fromInteger(1);
    if (kind_ == Kind::Count) {
        total_ += one;
        return;
    }
    // Exact decimals, so the printed total is the sum of the printed rows to the cent.
    if (const std::optional<core::Decimal> v = core::Decimal::parse(ctx.exactText(index_)))
        total_ += *v;
}

QString CalcField::text(RenderContext& ctx) const
{
    // A count does not borrow its field's format, or 12 rows counted on a money field formatted
    // "0.00" would print as 12,00.
    if (kind_ == Kind::Count && format_.isEmpty())
        return total_.toString();
    const QString format = format_.isEmpty() && index_ >= 0 ? ctx.fieldFormat(index_) : format_;
    return formatNumber(format, total_, ctx.formatSettings());
}

SystemText::SystemText(QString name, const QRectF& box, SystemValue value, const TextStyle& style)
    : TextElement(std::move(name), box, style), value_(value)
{
}

QString SystemText::text(RenderContext& ctx) const
{
    switch (value_) {
    case SystemValue::PrintDate:
        return formatDateTime(format_.isEmpty() ? ctx.formatSettings().shortDateFormat : format_,
                              ctx.printTime(), ctx.formatSettings());
    case SystemValue::PrintDateTime:
        return formatDateTime(format_.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : format_,
                              ctx.printTime(), ctx.formatSettings());
    case SystemValue::PageNumber:
        return QString::number(ctx.pageNumber());
    case SystemValue::PageCount:
    // These two get their text from pageText(), since render() defers them.
    case SystemValue::PageNofM:
        break;
    }
    return {};
}

QString SystemText::pageText(int page, int count) const
{
    if (value_ == SystemValue::PageCount)
        return QString::number(count);
    // arg() fills the lowest-numbered marker left, so the page must come before the count: 3 and
    // 12 give "Página 3 de 12".
    return pattern_.arg(page).arg(count);
}

double SystemText::render(RenderContext& ctx, double left, double bandHeight, BandOutput& out)
{
    if (value_ != SystemValue::PageCount && value_ != SystemValue::PageNofM)
        return TextElement::render(ctx, left, bandHeight, out);
    // The count is known only when every page exists; the generator fills the text in.
    TextItem item = makeItem(ctx, QString(), placed(left, bandHeight));
    const double bottom = item.box.bottom();
    if (style().background.isValid())
        out.add(RectItem{name(), item.box, style().background, {}, 0});
    // The output keeps a plain pointer to this element, which must therefore live until the text
    // is filled in. The bottom returned was measured with an empty text, not the final wording.
    out.addDeferred(std::move(item), this);
    return bottom;
}

ImageElement::ImageElement(QString name, const QRectF& box, QImage image)
    : Element(std::move(name), box), image_(std::move(image))
{
}

double ImageElement::render(RenderContext&, double left, double bandHeight, BandOutput& out)
{
    const QRectF r = placed(left, bandHeight);
    // A null image draws nothing, yet its box still counts in the bottom returned.
    if (!image_.isNull())
        out.add(ImageItem{name(), r, image_});
    return r.bottom();
}

LineElement::LineElement(QString name, const QRectF& box, Edge edge, double weight, QColor color)
    : Element(std::move(name), box), edge_(edge), weight_(weight), color_(color)
{
}

// The bottom returned is that of the box, not of the rule: a Top rule on a box at 2 mm, 5 mm high,
// is drawn at 2 but reports 7. With stretching on, Left and Right rules run down to the band's
// bottom.
double LineElement::render(RenderContext&, double left, double bandHeight, BandOutput& out)
{
    const QRectF r = placed(left, bandHeight);
    QPointF from, to;
    switch (edge_) {
    case Edge::Top:
        from = r.topLeft(), to = r.topRight();
        break;
    case Edge::Bottom:
        from = r.bottomLeft(), to = r.bottomRight();
        break;
    case Edge::Left:
        from = r.topLeft(), to = r.bottomLeft();
        break;
    case Edge::Right:
        from = r.topRight(), to = r.bottomRight();
        break;
    }
    out.add(LineItem{name(), from, to, weight_, color_});
    return r.bottom();
}

ShapeElement::ShapeElement(QString name, const QRectF& box, QColor fill, QColor outline,
                           double outlineWeight)
    : Element(std::move(name), box), fill_(fill), outline_(outline), outlineWeight_(outlineWeight)
{
}

double ShapeElement::render(RenderContext&, double left, double bandHeight, BandOutput& out)
{
    const QRectF r = placed(left, bandHeight);
    out.add(RectItem{name(), r, fill_, outline_, outlineWeight_});
    return r.bottom();
}

CheckBoxElement::CheckBoxElement(QString name, const QRectF& box, bool checked, QColor color)
    : Element(std::move(name), box), checked_(checked), color_(color)
{
}

double CheckBoxElement::render(RenderContext&, double left, double bandHeight, BandOutput& out)
{
    const QRectF r = placed(left, bandHeight);
    // The item copies the state at this moment, so a later setChecked() affects only bands
    // rendered after it.
    out.add(CheckBoxItem{name(), r, checked_, color_});
    return r.bottom();
}

} // namespace finctb::report
