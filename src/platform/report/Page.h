#pragma once

#include "platform/report/Font.h"
#include "platform/report/PageSetup.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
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

struct Page
{
    int number = 0; // 1-based
    std::vector<Primitive> items;

    // Text items, all or those of one element, in drawing order.
    std::vector<const TextItem*> texts(const QString& name = {}) const;
    const TextItem* text(const QString& name) const; // the first of that element, or null
    template <class T> std::vector<const T*> itemsOf(const QString& name = {}) const
    {
        std::vector<const T*> found;
        for (const Primitive& p : items)
            if (const T* item = std::get_if<T>(&p); item && (name.isEmpty() || item->name == name))
                found.push_back(item);
        return found;
    }
};

// The pages of one generation, ready for any device.
struct Document
{
    PageSetup pageSetup;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace finctb::report
