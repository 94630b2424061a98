#pragma once

#include "platform/core/Decimal.h"

#include "platform/report/DisplayFormat.h"
#include "platform/report/Page.h"

#include <QDateTime>
#include <QImage>
#include <vector>

namespace finctb::report {

class TextMetrics;
class SystemText;

// What elements see while a band is generated: the current row, the settings, the
// measuring of text. Implemented by the report's generator.
class RenderContext
{
public:
    virtual ~RenderContext();
    virtual const FormatSettings& formatSettings() const = 0;
    virtual const QDateTime& printTime() const = 0;
    virtual int pageNumber() const = 0;
    virtual int fieldIndex(const QString& name) const = 0; // throws ReportError if none
    virtual QVariant value(int field) const = 0;           // of the current row
    virtual QString exactText(int field) const = 0;        // of the current row's number
    virtual QString fieldFormat(int field) const = 0;
    virtual TextMetrics& metrics() = 0;
};

// Primitives of one band, y measured from the band's top. Texts that need the page count
// are marked so the generator can complete them once the count is known.
class BandOutput
{
public:
    void add(Primitive p)
    {
        items.push_back(std::move(p));
        deferred.push_back(nullptr);
    }
    void addDeferred(TextItem text, const SystemText* source)
    {
        items.push_back(std::move(text));
        deferred.push_back(source);
    }
    void clear()
    {
        items.clear();
        deferred.clear();
    }

    std::vector<Primitive> items;
    std::vector<const SystemText*> deferred; // parallel to items
};

// A layout element. Its box is in millimetres from the band's top-left corner, which
// sits at the left margin.
class Element
{
public:
    Element(QString name, const QRectF& box);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QString& name() const { return name_; }
    const QRectF& box() const { return box_; }
    void setBox(const QRectF& box) { box_ = box; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Takes the height of the band it prints in (vertical rules, side boxes).
    bool stretchesWithBand() const { return stretchWithBand_; }
    void setStretchWithBand(bool on) { stretchWithBand_ = on; }

    // Called when a generation starts (resolving fields, resetting state).
    virtual void prepare(RenderContext& ctx);
    // Appends this element's primitives for a band of `bandHeight` whose left edge is at
    // `left`; returns the bottom of what it drew, from the band's top.
    virtual double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) = 0;

protected:
    QRectF placed(double left, double bandHeight) const;

private:
    QString name_;
    QRectF box_;
    bool visible_ = true;
    bool stretchWithBand_ = false;
};

struct TextStyle
{
    TextStyle() = default;
    TextStyle(const Font& textFont, Align textAlign = Align::Left,
              const QColor& textColor = Qt::black)
        : font(textFont), color(textColor), align(textAlign)
    {
    }
    // Wraps at the box width and grows the box (and a dynamic band) downwards.
    TextStyle withWrap() const
    {
        TextStyle s = *this;
        s.wordWrap = s.stretch = true;
        return s;
    }
    TextStyle withBackground(const QColor& fill) const
    {
        TextStyle s = *this;
        s.background = fill;
        return s;
    }

    Font font;
    QColor color = Qt::black;
    Align align = Align::Left;
    QColor background; // invalid: transparent
    bool wordWrap = false;
    bool stretch = false;
};

class TextElement : public Element
{
public:
    TextElement(QString name, const QRectF& box, const TextStyle& style);

    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    void setColor(const QColor& color) { style_.color = color; }
    void setFont(const Font& font) { style_.font = font; }

    double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) override;
    // The text as it prints in the current row.
    virtual QString text(RenderContext& ctx) const = 0;

protected:
    TextItem makeItem(RenderContext& ctx, const QString& text, const QRectF& box) const;

private:
    TextStyle style_;
};

// Fixed text that handlers may change.
class Label : public TextElement
{
public:
    Label(QString name, const QRectF& box, QString text, const TextStyle& style = {});
    void setText(const QString& text) { text_ = text; }
    const QString& caption() const { return text_; }
    QString text(RenderContext&) const override { return text_; }

private:
    QString text_;
};

// A field of the current row, shown with the element's display format, else the field's.
class DataText : public TextElement
{
public:
    DataText(QString name, const QRectF& box, QString field, QString displayFormat = {},
             const TextStyle& style = {});
    const QString& field() const { return field_; }
    void setDisplayFormat(const QString& format) { format_ = format; }
    void prepare(RenderContext& ctx) override;
    QString text(RenderContext& ctx) const override;

private:
    QString field_;
    QString format_;
    int index_ = -1;
};

// A running aggregate of a field over the detail rows printed so far; reset at each
// generation and, when asked, after each page footer.
class CalcField : public TextElement
{
public:
    enum class Kind
    {
        Sum,
        Count
    };
    enum class Reset
    {
        Never,
        EachPage
    };

    CalcField(QString name, const QRectF& box, Kind kind, QString field, QString displayFormat = {},
              const TextStyle& style = {});
    Kind kind() const { return kind_; }
    Reset reset() const { return reset_; }
    void setReset(Reset reset) { reset_ = reset; }
    // Counted rows, or the exact sum of the field's decimals.
    const core::Decimal& total() const { return total_; }

    void prepare(RenderContext& ctx) override;
    void accumulate(RenderContext& ctx);
    void clear() { total_ = {}; }
    QString text(RenderContext& ctx) const override;

private:
    Kind kind_;
    QString field_;
    QString format_;
    Reset reset_ = Reset::Never;
    int index_ = -1;
    core::Decimal total_;
};

enum class SystemValue
{
    PrintDate,
    PrintDateTime,
    PageNumber,
    PageCount,
    PageNofM
};

// Print date and time, page number and page count.
class SystemText : public TextElement
{
public:
    SystemText(QString name, const QRectF& box, SystemValue value, const TextStyle& style = {});
    SystemValue value() const { return value_; }
    // Date format for the print date and time (defaults "dd/mm/yyyy" and "dd/mm/yyyy hh:nn").
    void setFormat(const QString& format) { format_ = format; }
    // "page N of M" wording, %1 the page and %2 the count.
    void setPattern(const QString& pattern) { pattern_ = pattern; }

    double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) override;
    QString text(RenderContext& ctx) const override;
    QString pageText(int page, int count) const;

private:
    SystemValue value_;
    QString format_;
    QString pattern_ = QStringLiteral("Página %1 de %2");
};

// A picture stretched to the box; an empty image prints nothing.
class ImageElement : public Element
{
public:
    ImageElement(QString name, const QRectF& box, QImage image = {});
    void setImage(const QImage& image) { image_ = image; }
    const QImage& image() const { return image_; }
    double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) override;

private:
    QImage image_;
};

// A rule along one edge of the box.
class LineElement : public Element
{
public:
    enum class Edge
    {
        Top,
        Bottom,
        Left,
        Right
    };
    LineElement(QString name, const QRectF& box, Edge edge = Edge::Top, double weight = 0.75,
                QColor color = Qt::black);
    double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) override;

private:
    Edge edge_;
    double weight_;
    QColor color_;
};

// A rectangle, filled and/or outlined.
class ShapeElement : public Element
{
public:
    ShapeElement(QString name, const QRectF& box, QColor fill, QColor outline = {},
                 double outlineWeight = 0.75);
    void setFill(const QColor& fill) { fill_ = fill; }
    double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) override;

private:
    QColor fill_;
    QColor outline_;
    double outlineWeight_;
};

class CheckBoxElement : public Element
{
public:
    CheckBoxElement(QString name, const QRectF& box, bool checked = false,
                    QColor color = Qt::black);
    bool isChecked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }
    double render(RenderContext& ctx, double left, double bandHeight, BandOutput& out) override;

private:
    bool checked_;
    QColor color_;
};

} // namespace finctb::report
