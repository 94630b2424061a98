/*
 * Turns a laid-out document into the bytes of a PDF file, using its own object writer, and decides
 * beforehand whether a document's texts fit that route. Writer::build() takes the pages in order:
 * page() turns the items into a content stream and writes the pictures it meets as separate
 * objects, and the fonts follow after the last page, when the used styles are known. Objects are
 * numbered before they are written, so they can refer forward, and their byte offsets end up in
 * the cross-reference table. Font data is rebuilt from the tables Qt supplies and cached per style
 * for the life of the process.
 */
#include "platform/report/StandardPdf.h"

#include "platform/report/Font.h"
#include "platform/report/ReportError.h"

#include <QDateTime>
#include <QHash>
#include <QRawFont>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace finctb::report {

namespace {

// PDF user space has 72 units to the inch, so an A4 width of 210 mm becomes 595.276.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Windows-1252 bytes 0x80-0x9F that differ from Latin-1.
const std::map<char16_t, char> kWinAnsiExtras = {
    {u'€', '\x80'}, {u'‚', '\x82'}, {u'ƒ', '\x83'}, {u'„', '\x84'}, {u'…', '\x85'}, {u'†', '\x86'},
    {u'‡', '\x87'}, {u'ˆ', '\x88'}, {u'‰', '\x89'}, {u'Š', '\x8A'}, {u'‹', '\x8B'}, {u'Œ', '\x8C'},
    {u'Ž', '\x8E'}, {u'‘', '\x91'}, {u'’', '\x92'}, {u'“', '\x93'}, {u'”', '\x94'}, {u'•', '\x95'},
    {u'–', '\x96'}, {u'—', '\x97'}, {u'˜', '\x98'}, {u'™', '\x99'}, {u'š', '\x9A'}, {u'›', '\x9B'},
    {u'œ', '\x9C'}, {u'ž', '\x9E'}, {u'Ÿ', '\x9F'},
};

// Returns false and leaves `byte` untouched for a character without a code, control characters
// included; page() relies on this to keep its preset '?'. For example 'é' (0xE9) maps to itself,
// while '€' (0x20AC) comes from the table as 0x80.
bool toWinAnsi(QChar c, char& byte)
{
    const char16_t u = c.unicode();
    if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF)) {
        byte = char(u);
        return true;
    }
    const auto it = kWinAnsiExtras.find(u);
    if (it == kWinAnsiExtras.end())
        return false;
    byte = it->second;
    return true;
}

// All of these names are written with the same embedded font, the one Qt picks for Arial.
bool isHelveticaLike(const QString& family)
{
    return family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
           family.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0 ||
           family.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) == 0;
}

// Bit 0 is bold and bit 1 italic, so bold italic is 3 and is called /F4 in the content streams.
// makeEmbeddedFont() takes the same bits apart, and kFontNames is in this order.
int fontIndex(const Font& f)
{
    return (f.bold ? 1 : 0) + (f.italic ? 2 : 0);
}

// Merges several lambdas into one callable, so that overload resolution picks the one matching the
// item's type. There is no deduction guide, so the braces at the point of use depend on C++20
// aggregate deduction.
template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};

const char* const kFontNames[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                  "Helvetica-BoldOblique"};

// The character of a WinAnsi byte (32-255).
char16_t fromWinAnsi(int byte)
{
    // The cast matters where char is signed: '\x80' would otherwise compare as -128 and never
    // match 128.
    for (const auto& [unicode, code] : kWinAnsiExtras)
        if (static_cast<unsigned char>(code) == byte)
            return unicode;
    // Bytes outside the table equal their Latin-1 code. The five that Windows-1252 leaves
    // undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) come back as control characters.
    return char16_t(byte);
}

// Reads a big-endian number, giving 0 past the end of the data. A missing or short table therefore
// reads as zeros, which the callers treat as absent values.
quint16 be16(const QByteArray& data, qsizetype at)
{
    return at + 2 <= data.size() ? quint16((quint8(data[at]) << 8) | quint8(data[at + 1])) : 0;
}

qint16 be16s(const QByteArray& data, qsizetype at)
{
    return qint16(be16(data, at));
}

// Keeps the low 16 bits only; putBe32() uses that to write a number in two halves.
void putBe16(QByteArray& out, quint32 v)
{
    out.append(char(v >> 8)).append(char(v));
}

void putBe32(QByteArray& out, quint32 v)
{
    putBe16(out, v >> 16);
    putBe16(out, v & 0xFFFF);
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow as the sfnt format defines
// it. A last word that is incomplete counts as if padded with zeros, which matches the padding
// written between the tables.
quint32 tableChecksum(const QByteArray& table)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < table.size() ? quint8(table[i + b]) : 0);
        sum += word;
    }
    return sum;
}

// The PostScript name (name ID 6) of a font's name table.
QByteArray postScriptName(const QByteArray& name)
{
    // The header holds the record count at byte 2 and the start of the string storage at byte 4.
    // Records of 12 bytes follow from byte 6, each with its platform at 0, name ID at 6, length at
    // 8 and string offset at 10.
    const quint16 count = be16(name, 2);
    const quint16 strings = be16(name, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (be16(name, record + 6) != 6)
            continue;
        const quint16 platform = be16(name, record);
        const QByteArray raw = name.mid(strings + be16(name, record + 10), be16(name, record + 8));
        QByteArray out;
        // These platforms store UTF-16BE. Keeping the low byte of each unit is enough, because
        // PostScript names are plain ASCII.
        if (platform == 0 || platform == 3) {
            for (qsizetype c = 0; c + 1 < raw.size(); c += 2)
                out.append(char(be16(raw, c)));
        } else {
            out = raw;
        }
        if (!out.isEmpty())
            return out;
    }
    return {};
}

// One style of the font Qt draws "Arial" with (Liberation Sans where Arial is missing),
// rebuilt from its tables for embedding as a TrueType font with WinAnsi encoding, so the
// file reads the same on any machine and matches what the printer route embeds.
struct EmbeddedFont
{
    QByteArray baseName;
    QByteArray file; // the sfnt, zlib-packed
    qsizetype fileLength = 0;
    int flags = 32;
    int bbox[4] = {};
    int ascent = 0;
    int descent = 0;
    int capHeight = 0;
    double italicAngle = 0;
    QByteArray widths; // "[w32 ... w255]" in thousandths of the size
};

// Returns a font with an empty `file` when Qt has no usable font or its tables don't suffice;
// fontObjects() takes that as the sign to fall back on Helvetica.
EmbeddedFont makeEmbeddedFont(int index)
{
    EmbeddedFont font;
    Font style = Font::arial(12);
    style.bold = index & 1;
    style.italic = index & 2;
    QRawFont raw = QRawFont::fromFont(qtFont(style));
    if (!raw.isValid())
        return font;
    static const char* const kTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                          "hmtx", "loca", "maxp", "name", "post", "prep"};
    std::vector<std::pair<QByteArray, QByteArray>> tables; // tag order, as the format wants
    for (const char* tag : kTables) {
        QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace_back(QByteArray(tag), std::move(data));
    }
    QByteArray head, name, post, os2;
    for (auto& [tag, data] : tables) {
        if (tag == "head") {
            // The field has to be zero both for the table's own checksum and for the sum over the
            // whole file, so it is cleared in `tables` before either is taken.
            if (data.size() >= 12)
                data.replace(8, 4, QByteArray(4, '\0')); // checkSumAdjustment, set below
            head = data;
        }
        name = tag == "name" ? data : name;
        post = tag == "post" ? data : post;
        os2 = tag == "OS/2" ? data : os2;
    }
    const int unitsPerEm = be16(head, 18);
    // A font with CFF outlines has no glyf or loca table and normally no cvt, fpgm or prep either,
    // which leaves at most eight of the thirteen. It can't be embedded as TrueType and ends here.
    if (unitsPerEm <= 0 || tables.size() < 9)
        return font;

    const quint16 count = quint16(tables.size());
    // Finds the largest power of two not above the table count, for the binary search fields of
    // the header. With 13 tables, power is 8 and log2 is 3, so the fields are 128, 3 and 13 * 16 -
    // 128 = 80.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count)
        power *= 2, ++log2;
    QByteArray sfnt;
    putBe32(sfnt, 0x00010000);
    putBe16(sfnt, count);
    putBe16(sfnt, power * 16);
    putBe16(sfnt, log2);
    putBe16(sfnt, count * 16 - power * 16);
    // The tables start after the 12-byte header and one 16-byte directory entry per table, at 220
    // for 13 tables.
    quint32 offset = 12 + 16 * quint32(count);
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) {
        sfnt.append(tag);
        putBe32(sfnt, tableChecksum(data));
        putBe32(sfnt, offset);
        putBe32(sfnt, quint32(data.size()));
        if (tag == "head")
            headOffset = offset;
        // Offsets move on in steps of four bytes while the directory keeps the true length. A
        // table of 54 bytes takes up 56, and the loop below must add exactly those two zero bytes
        // or later offsets would be wrong.
        offset += (quint32(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        sfnt.append(data);
        sfnt.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    // Taken over the finished file while the field in head is still zero; the result is then
    // patched into that place, high byte first.
    const quint32 adjustment = 0xB1B0AFBA - tableChecksum(sfnt);
    for (int b = 0; b < 4; ++b)
        sfnt[headOffset + 8 + b] = char(adjustment >> (24 - 8 * b));

    // Converts font units to the thousandths of the size that PDF uses: with 2048 units to the em,
    // 1466 becomes 716.
    const auto scaled = [unitsPerEm](double units) {
        return int(std::lround(units * 1000 / unitsPerEm));
    };
    // At this size one pixel is one font unit, so the ascent, descent and advances read below can
    // go through scaled(). It must come before them.
    raw.setPixelSize(unitsPerEm);
    font.baseName = postScriptName(name);
    if (font.baseName.isEmpty())
        font.baseName = raw.familyName().remove(u' ').toLatin1() + (index ? "-Style" : "");
    font.file = qCompress(sfnt, 6).mid(4);
    font.fileLength = sfnt.size();
    font.flags = 32 | (style.italic ? 64 : 0);
    for (int i = 0; i < 4; ++i)
        font.bbox[i] = scaled(be16s(head, 36 + 2 * i));
    font.ascent = scaled(raw.ascent());
    // Qt gives the descent as a positive distance, whereas PDF expects a negative height below the
    // baseline.
    font.descent = -scaled(raw.descent());
    // The OS/2 table has a cap height only from version 2 on, at byte 88; older or shorter tables
    // use the ascent instead.
    font.capHeight = os2.size() >= 90 && be16(os2, 0) >= 2 ? scaled(be16s(os2, 88)) : font.ascent;
    // The angle is a 16.16 fixed-point number whose fraction adds upwards: -12.5 is stored as -13
    // and 0x8000, giving -13 + 0.5.
    font.italicAngle = post.size() >= 8 ? be16s(post, 4) + be16(post, 6) / 65536.0 : 0;
    font.widths = "[";
    // Yields 224 widths, matching the /FirstChar 32 and /LastChar 255 that fontObjects() writes. A
    // byte whose character gives no advance gets width 0.
    for (int byte = 32; byte <= 255; ++byte) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(fromWinAnsi(byte))));
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        font.widths.append(QByteArray::number(advances.isEmpty() ? 0 : scaled(advances[0].x())));
        font.widths.append(byte < 255 ? ' ' : ']');
    }
    return font;
}

// Built once per style and kept: the font files do not change while the process runs.
const EmbeddedFont& embeddedFont(int index)
{
    // The array never moves and a filled slot is not replaced, so returned references stay valid.
    // A failed build is kept as well and is not tried again.
    static std::array<std::optional<EmbeddedFont>, 4> fonts;
    if (!fonts[size_t(index)])
        fonts[size_t(index)] = makeEmbeddedFont(index);
    return *fonts[size_t(index)];
}

// Appends numbers and operators to a content stream.
class Stream
{
public:
    QByteArray data;

    // Writes at most three decimals without trailing zeros, followed by a space: 12.5 gives "12.5"
    // and 100 gives "100". to_chars ignores the locale, which could otherwise put in a decimal
    // comma that PDF can't read.
    Stream& num(double v)
    {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 1000) / 1000,
                                     std::chars_format::fixed, 3);
        char* end = r.ptr;
        // The fixed format has a decimal point here, so stripping stops there at the latest and
        // the zeros of 100 survive.
        while (end > buf && end[-1] == '0')
            --end;
        if (end > buf && end[-1] == '.')
            --end;
        // A tiny negative value such as -0.0004 rounds to "-0.000" and is stripped to "-0"; it is
        // written as plain 0.
        if (end - buf == 2 && buf[0] == '-' && buf[1] == '0')
            data.append('0');
        else
            data.append(buf, end - buf);
        data.append(' ');
        return *this;
    }
    Stream& op(const char* text)
    {
        data.append(text);
        data.append('\n');
        return *this;
    }
    // `op` chooses the target, "rg" for filling and "RG" for stroking. Alpha is not written.
    Stream& colour(const QColor& c, const char* op)
    {
        return num(c.redF()).num(c.greenF()).num(c.blueF()).op(op);
    }
};

// Builds one file in `out_`. A number from reserve() may be referred to at once, but must later be
// written exactly once between begin() and end(), because the cross-reference table has an entry
// for each number. Objects can't be nested, so anything an object needs written is written before
// its begin().
class Writer
{
public:
    explicit Writer(const Document& document) : doc_(document) {}
    QByteArray build(const QString& title);

private:
    // Numbers start at 1, which leaves 0 free to mean "none" in `fonts_` and for picture masks.
    int reserve() { return ++objects_; }
    void begin(int object)
    {
        // Objects are not written in the order of their numbers (the catalog is number 1 but comes
        // near the end), so the list grows to whatever number is begun.
        if (int(offsets_.size()) < object + 1)
            offsets_.resize(size_t(object) + 1, 0);
        offsets_[size_t(object)] = out_.size();
        out_.append(QByteArray::number(object)).append(" 0 obj\n");
    }
    void end() { out_.append("endobj\n"); }
    void streamObject(int object, const QByteArray& dictionary, const QByteArray& raw);
    int image(const QImage& image);
    QByteArray page(const Page& page, QByteArray& imageNames);
    double x(double mm) const { return mm * kPointsPerMm; }
    // PDF measures upwards from the bottom edge and the pages downwards from the top, so the
    // height is subtracted. build() must have set `height_` first.
    double y(double mm) const { return height_ - mm * kPointsPerMm; }

    // Held by reference, so the document must outlive the writer.
    const Document& doc_;
    QByteArray out_;
    std::vector<qsizetype> offsets_{0};
    int objects_ = 0;
    double height_ = 0;
    void fontObjects(int index);
    int fonts_[4] = {}; // object of each style, once a text uses it
    int fontDictionary_ = 0;
    QHash<qint64, int> images_; // image cache key -> object
};

// `dictionary` holds only the extra entries, without the enclosing brackets. /Length counts the
// packed bytes and leaves out the line break before endstream.
void Writer::streamObject(int object, const QByteArray& dictionary, const QByteArray& raw)
{
    const QByteArray packed = qCompress(raw, 6).mid(4); // zlib data without Qt's size prefix
    begin(object);
    out_.append("<< ").append(dictionary).append(" /Filter /FlateDecode /Length ");
    out_.append(QByteArray::number(packed.size())).append(" >>\nstream\n");
    out_.append(packed).append("\nendstream\n");
    end();
}

int Writer::image(const QImage& source)
{
    // A picture repeated across pages, such as a logo, shares its cache key and is written once.
    const auto found = images_.constFind(source.cacheKey());
    if (found != images_.constEnd())
        return *found;
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Copied row by row because QImage pads its scan lines to four bytes: a row 5 pixels wide has
    // 15 bytes of colour in a line of 16, and the padding must not reach the file.
    for (int row = 0; row < rgb.height(); ++row)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(row)), rgb.width() * 3);
    int mask = 0;
    // The RGB data can't carry transparency, so it goes into a grey image of its own that the
    // picture names as its /SMask.
    if (source.hasAlphaChannel()) {
        const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
        QByteArray bytes;
        for (int row = 0; row < alpha.height(); ++row)
            bytes.append(reinterpret_cast<const char*>(alpha.constScanLine(row)), alpha.width());
        mask = reserve();
        streamObject(mask,
                     QStringLiteral("/Type /XObject /Subtype /Image /Width %1 /Height %2 "
                                    "/ColorSpace /DeviceGray /BitsPerComponent 8")
                         .arg(alpha.width())
                         .arg(alpha.height())
                         .toLatin1(),
                     bytes);
    }
    const int object = reserve();
    QByteArray dictionary = QStringLiteral("/Type /XObject /Subtype /Image /Width %1 /Height %2 "
                                           "/ColorSpace /DeviceRGB /BitsPerComponent 8")
                                .arg(rgb.width())
                                .arg(rgb.height())
                                .toLatin1();
    if (mask)
        dictionary.append(" /SMask ").append(QByteArray::number(mask)).append(" 0 R");
    streamObject(object, dictionary, pixels);
    images_.insert(source.cacheKey(), object);
    return object;
}

// Returns the page's operators and adds the pictures used to `imageNames` as resource entries like
// "/Im7 7 0 R ". The operators collect in a separate stream because image() appends whole objects
// to `out_` meanwhile.
QByteArray Writer::page(const Page& page, QByteArray& imageNames)
{
    Stream s;
    s.data.reserve(64 * 1024);
    // These three mirror the graphics state so that an operator is written only on a change. Each
    // page starts again from the PDF defaults, so they are local to the call.
    QColor fill = Qt::black; // the PDF default for both fill and stroke
    QColor stroke = Qt::black;
    double lineWidth = 1;
    auto setFill = [&](const QColor& c) {
        if (c != fill)
            s.colour(c, "rg"), fill = c;
    };
    auto setStroke = [&](const QColor& c, double weight) {
        if (c != stroke)
            s.colour(c, "RG"), stroke = c;
        if (weight != lineWidth)
            s.num(weight).op("w"), lineWidth = weight;
    };
    auto draw = Overloaded{
        [&](const TextRun& text) {
            setFill(text.color());
            const Font& font = text.font();
            for (int i = 0; i < text.lineCount(); ++i) {
                const QStringView line = text.lineText(i);
                if (line.isEmpty())
                    continue;
                const QPointF origin = text.lineOrigin(i);
                // Only the number is taken here; build() writes the font itself after the last
                // page. Empty lines don't get this far, so they cause no font to be embedded.
                if (!fonts_[fontIndex(font)])
                    fonts_[fontIndex(font)] = reserve();
                s.data.append("BT /F").append(char('1' + fontIndex(font))).append(' ');
                s.num(font.pointSize).op("Tf");
                // BT resets the text position, which makes this Td an absolute position for each
                // line.
                s.num(x(origin.x())).num(y(origin.y())).op("Td");
                s.data.append('(');
                for (QChar c : line) {
                    char byte = '?';
                    toWinAnsi(c, byte);
                    // Parentheses delimit the string and the backslash escapes, so these need a
                    // backslash in front.
                    if (byte == '(' || byte == ')' || byte == '\\')
                        s.data.append('\\');
                    s.data.append(byte);
                }
                s.data.append(") Tj ET\n");
            }
        },
        [&](const LineItem& line) {
            // The weight is written unscaled, so it is in points, unlike the coordinates in
            // millimetres.
            setStroke(line.color, line.weight);
            s.num(x(line.from.x())).num(y(line.from.y())).op("m");
            s.num(x(line.to.x())).num(y(line.to.y())).op("l S");
        },
        [&](const RectItem& rect) {
            const bool filled = rect.fill.isValid() && rect.fill.alpha() > 0;
            const bool outlined = rect.outline.isValid();
            if (!filled && !outlined)
                return;
            if (filled)
                setFill(rect.fill);
            if (outlined)
                setStroke(rect.outline, rect.outlineWeight);
            // The rectangle operator takes the lower-left corner and a positive height, hence the
            // bottom edge of the box.
            s.num(x(rect.box.left())).num(y(rect.box.bottom()));
            s.num(rect.box.width() * kPointsPerMm).num(rect.box.height() * kPointsPerMm);
            s.op(filled && outlined ? "re B" : filled ? "re f" : "re S");
        },
        [&](const ImageItem& picture) {
            const int object = image(picture.image);
            const QByteArray name = "/Im" + QByteArray::number(object);
            // The space after the name keeps /Im1 from being found inside /Im12.
            if (!imageNames.contains(name + ' '))
                imageNames.append(name + ' ' + QByteArray::number(object) + " 0 R ");
            s.op("q");
            // A PDF image fills a unit square. The matrix stretches it to the box, and Q undoes
            // that for the items that follow.
            s.num(picture.box.width() * kPointsPerMm).num(0).num(0);
            s.num(picture.box.height() * kPointsPerMm);
            s.num(x(picture.box.left())).num(y(picture.box.bottom())).op("cm");
            s.data.append(name).append(" Do Q\n");
        },
        [&](const CheckBoxItem& box) {
            const QRectF r = box.box;
            setStroke(box.color, 0.5);
            s.num(x(r.left())).num(y(r.bottom()));
            s.num(r.width() * kPointsPerMm).num(r.height() * kPointsPerMm).op("re S");
            if (box.checked) {
                // The tick changes caps, joins and line width inside q and Q, so the mirrored
                // `lineWidth` still holds afterwards.
                s.op("q 1 J 1 j");
                // The stroke is 12% of the box width but at least 0.8 points: a 3 mm box gives
                // 1.02, and a 2 mm box would give 0.68 and gets 0.8.
                s.num(std::max(0.8, r.width() * kPointsPerMm * 0.12)).op("w");
                s.num(x(r.left() + r.width() * 0.2)).num(y(r.top() + r.height() * 0.55)).op("m");
                s.num(x(r.left() + r.width() * 0.42)).num(y(r.top() + r.height() * 0.78)).op("l");
                s.num(x(r.left() + r.width() * 0.82)).num(y(r.top() + r.height() * 0.22)).op("l");
                s.op("S Q");
            }
        },
    };
    page.draw(draw);
    return s.data;
}

// `fonts_[index]` must already be reserved. An embedded style takes three objects: the font file,
// a descriptor pointing to it, and the font pointing to the descriptor.
void Writer::fontObjects(int index)
{
    const EmbeddedFont& font = embeddedFont(index);
    if (font.file.isEmpty()) { // no font to embed: the viewer's own Helvetica
        begin(fonts_[index]);
        out_.append("<< /Type /Font /Subtype /Type1 /BaseFont /").append(kFontNames[index]);
        out_.append(" /Encoding /WinAnsiEncoding >>\n");
        end();
        return;
    }
    const int file = reserve();
    begin(file);
    out_.append("<< /Length ").append(QByteArray::number(font.file.size()));
    out_.append(" /Length1 ").append(QByteArray::number(font.fileLength));
    out_.append(" /Filter /FlateDecode >>\nstream\n").append(font.file).append("\nendstream\n");
    end();
    const int descriptor = reserve();
    begin(descriptor);
    out_.append("<< /Type /FontDescriptor /FontName /").append(font.baseName);
    out_.append(" /Flags ").append(QByteArray::number(font.flags)).append(" /FontBBox [");
    for (int v : font.bbox)
        out_.append(QByteArray::number(v)).append(' ');
    out_.append("] /ItalicAngle ").append(QByteArray::number(font.italicAngle, 'f', 2));
    out_.append(" /Ascent ").append(QByteArray::number(font.ascent));
    out_.append(" /Descent ").append(QByteArray::number(font.descent));
    out_.append(" /CapHeight ").append(QByteArray::number(font.capHeight));
    out_.append(" /StemV 80 /FontFile2 ").append(QByteArray::number(file)).append(" 0 R >>\n");
    end();
    begin(fonts_[index]);
    out_.append("<< /Type /Font /Subtype /TrueType /BaseFont /").append(font.baseName);
    out_.append(" /FirstChar 32 /LastChar 255 /Widths ").append(font.widths);
    out_.append(" /Encoding /WinAnsiEncoding /FontDescriptor ");
    out_.append(QByteArray::number(descriptor)).append(" 0 R >>\n");
    end();
}

QByteArray Writer::build(const QString& title)
{
    const QSizeF size = doc_.pageSetup.pageSize();
    // All pages share the size of the document's page setup; y() needs this height before the
    // first page is converted.
    height_ = size.height() * kPointsPerMm;
    out_.reserve(4 * 1024 * 1024);
    out_.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Reserved now because the pages refer to the page tree and the font dictionary, which can
    // only be filled in after the last page.
    const int catalog = reserve();
    const int pages = reserve();
    fontDictionary_ = reserve();
    const QByteArray fontResources = QByteArray::number(fontDictionary_) + " 0 R";
    const QByteArray mediaBox = "[0 0 " + QByteArray::number(size.width() * kPointsPerMm, 'f', 3) +
                                ' ' + QByteArray::number(height_, 'f', 3) + ']';
    QByteArray kids;
    for (const Page& page : doc_.pages) {
        QByteArray imageNames;
        // Has to run before this page's own objects are begun, since it may write picture objects
        // to `out_`.
        const QByteArray content = this->page(page, imageNames);
        const int contents = reserve();
        streamObject(contents, QByteArray(), content);
        const int object = reserve();
        begin(object);
        out_.append("<< /Type /Page /Parent ").append(QByteArray::number(pages));
        out_.append(" 0 R /MediaBox ").append(mediaBox);
        out_.append(" /Resources << /Font ").append(fontResources);
        if (!imageNames.isEmpty())
            out_.append(" /XObject << ").append(imageNames).append(">>");
        out_.append(" >> /Contents ").append(QByteArray::number(contents)).append(" 0 R >>\n");
        end();
        kids.append(QByteArray::number(object)).append(" 0 R ");
    }
    QByteArray usedFonts;
    for (int i = 0; i < 4; ++i) {
        if (!fonts_[i])
            continue;
        fontObjects(i);
        usedFonts.append("/F").append(char('1' + i)).append(' ');
        usedFonts.append(QByteArray::number(fonts_[i])).append(" 0 R ");
    }
    begin(fontDictionary_);
    out_.append("<< ").append(usedFonts).append(">>\n");
    end();
    begin(pages);
    out_.append("<< /Type /Pages /Kids [").append(kids).append("] /Count ");
    out_.append(QByteArray::number(doc_.pageCount())).append(" >>\n");
    end();
    begin(catalog);
    out_.append("<< /Type /Catalog /Pages ").append(QByteArray::number(pages)).append(" 0 R >>\n");
    end();
    const int info = reserve();
    begin(info);
    // The title is written as UTF-16BE in hex after a byte order mark, so 'A' becomes 0041 and no
    // character needs escaping.
    QByteArray titleHex = "FEFF";
    for (QChar c : title)
        titleHex.append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    out_.append("<< /Title <").append(titleHex).append("> /Producer (finctb) /CreationDate (D:");
    out_.append(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
    out_.append("Z) >>\n");
    end();

    // The position where the table begins, which readers look up at the end of the file.
    const qsizetype xref = out_.size();
    out_.append("xref\n0 ").append(QByteArray::number(objects_ + 1)).append('\n');
    out_.append("0000000000 65535 f \n");
    // Each entry must be exactly 20 bytes long, the space before the line break included, because
    // readers compute an entry's place from its number.
    for (int i = 1; i <= objects_; ++i)
        out_.append(QByteArray::number(offsets_[size_t(i)]).rightJustified(10, '0'))
            .append(" 00000 n \n");
    out_.append("trailer\n<< /Size ").append(QByteArray::number(objects_ + 1));
    out_.append(" /Root ").append(QByteArray::number(catalog)).append(" 0 R /Info ");
    out_.append(QByteArray::number(info)).append(" 0 R >>\nstartxref\n");
    out_.append(QByteArray::number(xref)).append("\n%%EOF\n");
    return out_;
}

} // namespace

// Only texts decide; other items pass. One text in another family, underlined, or with a character
// outside Windows-1252 rejects the document, and a document without pages is accepted.
bool StandardPdf::canWrite(const Document& document)
{
    bool writable = true;
    auto check = [&writable](const auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, TextRun>) {
            // The visit of a page can't be broken off from here, so the remaining texts are
            // skipped once the answer is known.
            if (!writable)
                return;
            if (!isHelveticaLike(item.font().family) || item.font().underline) {
                writable = false;
                return;
            }
            char byte;
            for (int i = 0; i < item.lineCount(); ++i)
                for (QChar c : item.lineText(i))
                    if (!toWinAnsi(c, byte)) {
                        writable = false;
                        return;
                    }
        }
    };
    for (const Page& page : document.pages) {
        page.draw(check);
        if (!writable)
            return false;
    }
    return true;
}

// Does not consult canWrite() itself: characters without a code would come out as '?', other
// families in the Arial style, and underlines would be missing.
QByteArray StandardPdf::build(const Document& document, const QString& title)
{
    return Writer(document).build(title);
}

} // namespace finctb::report
