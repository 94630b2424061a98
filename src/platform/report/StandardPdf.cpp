#include "platform/report/StandardPdf.h"

#include "platform/report/ReportError.h"

#include <QDateTime>
#include <QHash>
#include <charconv>
#include <cmath>
#include <map>

namespace finctb::report {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Windows-1252 bytes 0x80-0x9F that differ from Latin-1.
const std::map<char16_t, char> kWinAnsiExtras = {
    {u'€', '\x80'}, {u'‚', '\x82'}, {u'ƒ', '\x83'}, {u'„', '\x84'}, {u'…', '\x85'}, {u'†', '\x86'},
    {u'‡', '\x87'}, {u'ˆ', '\x88'}, {u'‰', '\x89'}, {u'Š', '\x8A'}, {u'‹', '\x8B'}, {u'Œ', '\x8C'},
    {u'Ž', '\x8E'}, {u'‘', '\x91'}, {u'’', '\x92'}, {u'“', '\x93'}, {u'”', '\x94'}, {u'•', '\x95'},
    {u'–', '\x96'}, {u'—', '\x97'}, {u'˜', '\x98'}, {u'™', '\x99'}, {u'š', '\x9A'}, {u'›', '\x9B'},
    {u'œ', '\x9C'}, {u'ž', '\x9E'}, {u'Ÿ', '\x9F'},
};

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

bool isHelveticaLike(const QString& family)
{
    return family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
           family.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0 ||
           family.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) == 0;
}

int fontIndex(const Font& f)
{
    return (f.bold ? 1 : 0) + (f.italic ? 2 : 0);
}

template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};

const char* const kFontNames[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                  "Helvetica-BoldOblique"};

// Appends numbers and operators to a content stream.
class Stream
{
public:
    QByteArray data;

    Stream& num(double v)
    {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 1000) / 1000,
                                     std::chars_format::fixed, 3);
        char* end = r.ptr;
        while (end > buf && end[-1] == '0')
            --end;
        if (end > buf && end[-1] == '.')
            --end;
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
    Stream& colour(const QColor& c, const char* op)
    {
        return num(c.redF()).num(c.greenF()).num(c.blueF()).op(op);
    }
};

class Writer
{
public:
    explicit Writer(const Document& document) : doc_(document) {}
    QByteArray build(const QString& title);

private:
    int reserve() { return ++objects_; }
    void begin(int object)
    {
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
    double y(double mm) const { return height_ - mm * kPointsPerMm; }

    const Document& doc_;
    QByteArray out_;
    std::vector<qsizetype> offsets_{0};
    int objects_ = 0;
    double height_ = 0;
    int fonts_[4] = {};
    QHash<qint64, int> images_; // image cache key -> object
};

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
    const auto found = images_.constFind(source.cacheKey());
    if (found != images_.constEnd())
        return *found;
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    for (int row = 0; row < rgb.height(); ++row)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(row)), rgb.width() * 3);
    int mask = 0;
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

QByteArray Writer::page(const Page& page, QByteArray& imageNames)
{
    Stream s;
    s.data.reserve(64 * 1024);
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
                s.data.append("BT /F").append(char('1' + fontIndex(font))).append(' ');
                s.num(font.pointSize).op("Tf");
                s.num(x(origin.x())).num(y(origin.y())).op("Td");
                s.data.append('(');
                for (QChar c : line) {
                    char byte = '?';
                    toWinAnsi(c, byte);
                    if (byte == '(' || byte == ')' || byte == '\\')
                        s.data.append('\\');
                    s.data.append(byte);
                }
                s.data.append(") Tj ET\n");
            }
        },
        [&](const LineItem& line) {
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
            s.num(x(rect.box.left())).num(y(rect.box.bottom()));
            s.num(rect.box.width() * kPointsPerMm).num(rect.box.height() * kPointsPerMm);
            s.op(filled && outlined ? "re B" : filled ? "re f" : "re S");
        },
        [&](const ImageItem& picture) {
            const int object = image(picture.image);
            const QByteArray name = "/Im" + QByteArray::number(object);
            if (!imageNames.contains(name + ' '))
                imageNames.append(name + ' ' + QByteArray::number(object) + " 0 R ");
            s.op("q");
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
                s.op("q 1 J 1 j");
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

QByteArray Writer::build(const QString& title)
{
    const QSizeF size = doc_.pageSetup.pageSize();
    height_ = size.height() * kPointsPerMm;
    out_.reserve(4 * 1024 * 1024);
    out_.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const int catalog = reserve();
    const int pages = reserve();
    QByteArray fontResources;
    for (int i = 0; i < 4; ++i) {
        fonts_[i] = reserve();
        begin(fonts_[i]);
        out_.append("<< /Type /Font /Subtype /Type1 /BaseFont /").append(kFontNames[i]);
        out_.append(" /Encoding /WinAnsiEncoding >>\n");
        end();
        fontResources.append("/F").append(char('1' + i)).append(' ');
        fontResources.append(QByteArray::number(fonts_[i])).append(" 0 R ");
    }
    const QByteArray mediaBox = "[0 0 " + QByteArray::number(size.width() * kPointsPerMm, 'f', 3) +
                                ' ' + QByteArray::number(height_, 'f', 3) + ']';
    QByteArray kids;
    for (const Page& page : doc_.pages) {
        QByteArray imageNames;
        const QByteArray content = this->page(page, imageNames);
        const int contents = reserve();
        streamObject(contents, QByteArray(), content);
        const int object = reserve();
        begin(object);
        out_.append("<< /Type /Page /Parent ").append(QByteArray::number(pages));
        out_.append(" 0 R /MediaBox ").append(mediaBox);
        out_.append(" /Resources << /Font << ").append(fontResources).append(">>");
        if (!imageNames.isEmpty())
            out_.append(" /XObject << ").append(imageNames).append(">>");
        out_.append(" >> /Contents ").append(QByteArray::number(contents)).append(" 0 R >>\n");
        end();
        kids.append(QByteArray::number(object)).append(" 0 R ");
    }
    begin(pages);
    out_.append("<< /Type /Pages /Kids [").append(kids).append("] /Count ");
    out_.append(QByteArray::number(doc_.pageCount())).append(" >>\n");
    end();
    begin(catalog);
    out_.append("<< /Type /Catalog /Pages ").append(QByteArray::number(pages)).append(" 0 R >>\n");
    end();
    const int info = reserve();
    begin(info);
    QByteArray titleHex = "FEFF";
    for (QChar c : title)
        titleHex.append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    out_.append("<< /Title <").append(titleHex).append("> /Producer (finctb) /CreationDate (D:");
    out_.append(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
    out_.append("Z) >>\n");
    end();

    const qsizetype xref = out_.size();
    out_.append("xref\n0 ").append(QByteArray::number(objects_ + 1)).append('\n');
    out_.append("0000000000 65535 f \n");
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

bool StandardPdf::canWrite(const Document& document)
{
    bool writable = true;
    auto check = [&writable](const auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, TextRun>) {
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

QByteArray StandardPdf::build(const Document& document, const QString& title)
{
    return Writer(document).build(title);
}

} // namespace finctb::report
