/*
 * Stores a page's primitives in compact tables and rebuilds them on demand. Each primitive gets an
 * entry in order_ that holds its kind and its index into texts_, rules_ or others_, so drawing
 * order survives the split into tables. Texts in turn refer to ranges of lines_ and chars_ and to
 * shared names and styles, which TextRun reads in place. Lookups go through expanded(), a cached
 * list of full structs that add() and setLines() drop.
 */
#include "platform/report/Page.h"

#include <stdexcept>

namespace finctb::report {

// Empty lines keep their separators, so lines "a", "" and "b" give "a\n\nb"; no lines give an
// empty string.
QString TextItem::text() const
{
    QString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += u'\n';
        joined += lines[i].text;
    }
    return joined;
}

const QRectF& TextRun::box() const
{
    return page_.texts_[text_].box;
}

const Font& TextRun::font() const
{
    return page_.styles_[page_.texts_[text_].style].font;
}

const QColor& TextRun::color() const
{
    return page_.styles_[page_.texts_[text_].style].color;
}

Align TextRun::align() const
{
    return page_.styles_[page_.texts_[text_].style].align;
}

int TextRun::lineCount() const
{
    return int(page_.texts_[text_].lineCount);
}

// The view points into chars_, so adding to the page can leave it dangling. `line` is not checked
// and must lie in 0 to lineCount() - 1.
QStringView TextRun::lineText(int line) const
{
    const Page::StoredLine& l = page_.lines_[page_.texts_[text_].firstLine + quint32(line)];
    // Pointer arithmetic rather than chars_[offset], because an empty last line has its offset
    // equal to the size of the store.
    return QStringView(page_.chars_.data() + l.offset, qsizetype(l.length));
}

QPointF TextRun::lineOrigin(int line) const
{
    return page_.lines_[page_.texts_[text_].firstLine + quint32(line)].origin;
}

namespace {

// The index of `value` in `table`, added when it is not there. Names and styles repeat in
// the order the bands lay their elements out, so the search starts after the last found.
template <class T> quint16 intern(std::vector<T>& table, quint16& last, const T& value)
{
    const size_t count = table.size();
    for (size_t step = 0; step < count; ++step) {
        // Step 0 tests the last match itself, then the scan wraps: with last 2 and 4 entries the
        // order is 2, 3, 0, 1.
        const size_t i = (last + step) % count;
        if (table[i] == value)
            return last = quint16(i);
    }
    // Indexes are 16 bits wide: a table of 65,535 entries can still take index 65,535, a full one
    // of 65,536 cannot grow.
    if (count > 0xFFFF)
        throw std::length_error("A page holds more than 65,536 element names or text styles.");
    table.push_back(value);
    return last = quint16(count);
}

} // namespace

// Appends at the ends of lines_ and chars_, so one text's lines are contiguous and firstLine with
// lineCount is enough to find them.
void Page::storeLines(StoredText& text, const std::vector<TextLine>& lines)
{
    text.firstLine = quint32(lines_.size());
    text.lineCount = quint32(lines.size());
    for (const TextLine& line : lines) {
        // The offset is read before the characters are appended; after "abc" in an empty store,
        // the next line starts at 3.
        lines_.push_back({line.origin, quint32(chars_.size()), quint32(line.text.size())});
        const auto* begin = reinterpret_cast<const char16_t*>(line.text.utf16());
        chars_.insert(chars_.end(), begin, begin + line.text.size());
    }
}

void Page::add(const Primitive& item)
{
    // A list built earlier would lack the new primitive.
    expanded_.reset();
    if (const auto* text = std::get_if<TextItem>(&item)) {
        StoredText stored{text->box, 0, 0, intern(names_, lastName_, text->name),
                          intern(styles_, lastStyle_, Style{text->font, text->color, text->align})};
        storeLines(stored, text->lines);
        // The entry takes the size before the push, which is the index the text is about to get.
        order_.push_back({kText, quint32(texts_.size())});
        texts_.push_back(stored);
        return;
    }
    // Only a colour that survives the trip through 32-bit RGBA (an invalid one does not).
    if (const auto* line = std::get_if<LineItem>(&item);
        line && line->color == QColor::fromRgba(line->color.rgba())) {
        order_.push_back({kRule, quint32(rules_.size())});
        rules_.push_back({line->from, line->to, line->weight, line->color.rgba(),
                          intern(names_, lastName_, line->name)});
        return;
    }
    // Rules whose colour failed the round trip land here too, which is why draw() still looks for
    // a LineItem in others_.
    order_.push_back({kOther, quint32(others_.size())});
    others_.push_back(item);
}

// Replaces only the lines; box, name, style and place in the drawing order stay. An index past the
// end makes at() throw std::out_of_range, itself a std::logic_error.
void Page::setLines(size_t index, const std::vector<TextLine>& lines)
{
    const Entry entry = order_.at(index);
    if (entry.kind != kText)
        throw std::logic_error("Only a text has lines.");
    expanded_.reset();
    // The old lines stay unused in the store: this is done once per page-count text.
    storeLines(texts_[entry.index], lines);
}

void Page::reserveLike(const Page& other)
{
    order_.reserve(other.order_.size());
    texts_.reserve(other.texts_.size());
    lines_.reserve(other.lines_.size());
    // An eighth more characters, as text lengths vary between pages: 8,000 characters reserve
    // 9,000.
    chars_.reserve(other.chars_.size() + other.chars_.size() / 8);
    names_.reserve(other.names_.size());
    styles_.reserve(other.styles_.size());
    rules_.reserve(other.rules_.size());
    others_.reserve(other.others_.size());
}

LineItem Page::ruleAt(size_t index) const
{
    const StoredRule& rule = rules_[index];
    // fromRgba() keeps the alpha, which the QColor constructor taking a QRgb would ignore.
    return LineItem{names_[rule.name], rule.from, rule.to, rule.weight,
                    QColor::fromRgba(rule.color)};
}

namespace {

// Reallocates by hand because shrink_to_fit() is only a request and could not leave `spare` free
// places.
template <class T> void fit(std::vector<T>& v, size_t spare)
{
    if (v.capacity() <= v.size() + spare)
        return;
    std::vector<T> fitted;
    fitted.reserve(v.size() + spare);
    fitted.insert(fitted.end(), std::make_move_iterator(v.begin()),
                  std::make_move_iterator(v.end()));
    v.swap(fitted);
}

} // namespace

void Page::squeeze()
{
    fit(order_, 0);
    fit(texts_, 0);
    // setLines() appends to lines_ and chars_, so these two keep some room; without it, a short
    // completion would reallocate the whole store.
    fit(lines_, 4);
    fit(chars_, 64);
    fit(names_, 0);
    fit(styles_, 0);
    fit(rules_, 0);
    fit(others_, 0);
}

const std::vector<Primitive>& Page::expanded() const
{
    if (expanded_)
        return *expanded_;
    auto all = std::make_shared<std::vector<Primitive>>();
    all->reserve(order_.size());
    for (const Entry entry : order_) {
        if (entry.kind == kOther) {
            all->push_back(others_[entry.index]);
            continue;
        }
        if (entry.kind == kRule) {
            all->push_back(ruleAt(entry.index));
            continue;
        }
        const StoredText& stored = texts_[entry.index];
        const Style& style = styles_[stored.style];
        TextItem text{names_[stored.name], stored.box, style.font, style.color, style.align, {}};
        text.lines.reserve(stored.lineCount);
        for (quint32 i = 0; i < stored.lineCount; ++i) {
            const StoredLine& line = lines_[stored.firstLine + i];
            text.lines.push_back(
                {QString::fromUtf16(chars_.data() + line.offset, qsizetype(line.length)),
                 line.origin});
        }
        all->push_back(std::move(text));
    }
    // Published only when complete, so an exception while building leaves no partial list in the
    // cache.
    expanded_ = std::move(all);
    return *expanded_;
}

// The pointers lead into the cached list; do not hold them across add() or setLines().
std::vector<const TextItem*> Page::texts(const QString& name) const
{
    return itemsOf<TextItem>(name);
}

// An empty name is compared literally here, whereas texts() takes it to mean every text.
const TextItem* Page::text(const QString& name) const
{
    for (const Primitive& p : expanded())
        if (const auto* t = std::get_if<TextItem>(&p); t && t->name == name)
            return t;
    return nullptr;
}

} // namespace finctb::report
