#pragma once

#include "platform/report/Font.h"
#include "platform/report/PageSetup.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <memory>
#include <variant>
#include <vector>

namespace finctb::report {

enum class Align
{
    Left,
    Center,
    Right
};

// Drawing primitives of a generated page. Coordinates are millimetres from the top-left
// corner of the paper; `name` is the layout element that produced the primitive.

struct TextLine
{
    QString text;
    QPointF origin; // left end of the baseline
};

struct TextItem
{
    QString name;
    QRectF box; // the element's box, grown downwards when its text stretches
    Font font;
    QColor color = Qt::black;
    Align align = Align::Left;
    std::vector<TextLine> lines;

    QString text() const; // the lines joined with '\n'
};

struct LineItem
{
    QString name;
    QPointF from;
    QPointF to;
    double weight = 0.75; // points
    QColor color = Qt::black;
};

struct RectItem
{
    QString name;
    QRectF box;
    QColor fill;    // invalid: not filled
    QColor outline; // invalid: no outline
    double outlineWeight = 0.75;
};

struct ImageItem
{
    QString name;
    QRectF box; // the image is stretched to it
    QImage image;
};

struct CheckBoxItem
{
    QString name;
    QRectF box;
    bool checked = false;
    QColor color = Qt::black;
};

using Primitive = std::variant<TextItem, LineItem, RectItem, ImageItem, CheckBoxItem>;

class Page;

// A text of a page as a device draws it, read in place: its lines' characters stay in the
// page's store. Valid while the page is neither changed nor destroyed.
class TextRun
{
public:
    const QRectF& box() const;
    const Font& font() const;
    const QColor& color() const;
    Align align() const;
    int lineCount() const;
    QStringView lineText(int line) const;
    QPointF lineOrigin(int line) const;

private:
    friend class Page;
    TextRun(const Page& page, size_t text) : page_(page), text_(text) {}
    const Page& page_;
    size_t text_;
};

// One generated page. A long report holds thousands of them with tens of thousands of
// texts, so texts are stored compactly: element names and styles once per page, the
// characters of every line in one store. Devices walk the primitives with draw(); the
// lookups (texts(), itemsOf()) give them as TextItem and the other primitive structs.
class Page
{
public:
    int number = 0; // 1-based

    // Appends a primitive, drawn after those already there.
    void add(const Primitive& item);
    // The number of primitives.
    size_t size() const { return order_.size(); }
    // Lays the text at `index` out anew (texts that need the page count are completed
    // once every page exists). Throws std::logic_error when it is not a text.
    void setLines(size_t index, const std::vector<TextLine>& lines);
    // Makes room for a page like `other`; gives back what a finished page does not use,
    // but for a little room for the texts completed later.
    void reserveLike(const Page& other);
    void squeeze();

    // Calls `visitor` with each primitive in drawing order: a TextRun for a text, the
    // item itself for the others.
    template <class Visitor> void draw(Visitor&& visitor) const
    {
        for (const Entry entry : order_) {
            if (entry.kind == kText) {
                visitor(TextRun(*this, entry.index));
                continue;
            }
            if (entry.kind == kRule) {
                visitor(ruleAt(entry.index));
                continue;
            }
            const Primitive& p = others_[entry.index];
            if (const auto* line = std::get_if<LineItem>(&p))
                visitor(*line);
            else if (const auto* rect = std::get_if<RectItem>(&p))
                visitor(*rect);
            else if (const auto* image = std::get_if<ImageItem>(&p))
                visitor(*image);
            else if (const auto* box = std::get_if<CheckBoxItem>(&p))
                visitor(*box);
        }
    }

    // Text items, all or those of one element, in drawing order.
    std::vector<const TextItem*> texts(const QString& name = {}) const;
    const TextItem* text(const QString& name) const; // the first of that element, or null
    template <class T> std::vector<const T*> itemsOf(const QString& name = {}) const
    {
        std::vector<const T*> found;
        for (const Primitive& p : expanded())
            if (const T* item = std::get_if<T>(&p); item && (name.isEmpty() || item->name == name))
                found.push_back(item);
        return found;
    }

private:
    friend class TextRun;
    enum Kind : quint32
    {
        kText,
        kOther,
        kRule
    };
    struct Entry
    {
        quint32 kind : 2;
        quint32 index : 30; // into texts_, others_ or rules_
    };
    // A rule of one colour: a long report draws one per column and row.
    struct StoredRule
    {
        QPointF from;
        QPointF to;
        double weight;
        QRgb color;
        quint16 name; // into names_
    };
    LineItem ruleAt(size_t index) const;
    struct Style
    {
        Font font;
        QColor color;
        Align align;
        bool operator==(const Style&) const = default;
    };
    struct StoredLine
    {
        QPointF origin;
        quint32 offset; // into chars_
        quint32 length;
    };
    struct StoredText
    {
        QRectF box;
        quint32 firstLine; // into lines_
        quint32 lineCount;
        quint16 name;  // into names_
        quint16 style; // into styles_
    };

    void storeLines(StoredText& text, const std::vector<TextLine>& lines);
    // Every primitive as its struct, made on the first lookup and kept while the page
    // stays as it is (pages are looked up in tests and tools, drawn by devices).
    const std::vector<Primitive>& expanded() const;

    std::vector<Entry> order_;
    std::vector<StoredText> texts_;
    std::vector<StoredLine> lines_;
    std::vector<char16_t> chars_;
    std::vector<QString> names_;
    std::vector<Style> styles_;
    std::vector<StoredRule> rules_;
    std::vector<Primitive> others_; // boxes, images, check boxes: few to a page
    quint16 lastName_ = 0;
    quint16 lastStyle_ = 0;
    mutable std::shared_ptr<const std::vector<Primitive>> expanded_;
};

// The pages of one generation, ready for any device.
// What a file of the document says of it (a PDF's title).
struct DocumentInfo
{
    QString title;
};

struct Document
{
    PageSetup pageSetup;
    std::vector<Page> pages;
    DocumentInfo info;

    int pageCount() const { return int(pages.size()); }
};

} // namespace finctb::report
