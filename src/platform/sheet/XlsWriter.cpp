/*
 * Builds an Excel 97-2003 workbook in memory as BIFF8 records and hands it over as one stream when
 * the writer is closed. Cell records are encoded as they are written and gathered per sheet, while
 * texts, styles, colours, widths and merges are collected aside and turned into records by
 * workbookStream(). A sheet must have been added before a cell or layout call, since those work on
 * the last one in sheets_. The stream holds the workbook globals first and the sheets after them,
 * and the indexes stored in cells rely on the order in which the globals write fonts, formats, XFs
 * and strings.
 */
#include "platform/sheet/XlsWriter.h"

#include "platform/core/ReplacingFile.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetError.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace finctb::sheet {

namespace {

// Most data bytes one BIFF8 record may carry, its four-byte header not counted.
// sharedStringTable() measures against it and goes on in a CONTINUE record.
constexpr int kMaxRecordData = 8224;

// Record numbers as they stand in the stream, each followed by the length of its data and the data
// itself.
enum Record : quint16
{
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kNumber = 0x0203,
    kRk = 0x027E,
    kLabelSst = 0x00FD,
    kBlank = 0x0201,
    kPalette = 0x0092,
    kColInfo = 0x007D,
    kPane = 0x0041,
    kMergedCells = 0x00E5,
    kSupBook = 0x01AE,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kAutoFilterInfo = 0x009D,
    kWsBool = 0x0081,
    kSetup = 0x00A1,
};

// Cell formats: 15 style XFs, then the default cell XF and our date and date-time ones.
constexpr quint16 kXfGeneral = 15;
// Positions in the XF list globalFormats() writes, not free identifiers: the XFs there must keep
// this order or cells take the wrong look.
constexpr quint16 kXfDate = 16;
constexpr quint16 kXfDateTime = 17;
constexpr quint16 kFormatDate = 164; // first index of user-defined number formats
constexpr quint16 kFormatDateTime = 165;
// The XF of style 1: after 15 style XFs (0 to 14) and three cell XFs (15 to 17) comes 18.
constexpr quint16 kFirstStyleXf = 18;
// Follows the two date formats at 164 and 165; the formats of styles count on from here.
constexpr quint16 kFirstUserFormat = 166;
constexpr quint16 kBoldFont = 5; // font index 4 does not exist in BIFF8
// The size is also the limit on different fill colours, because each one takes an entry of its
// own.
constexpr int kPaletteSize = 56; // entries 8 to 63

// The palette a workbook has unless it says otherwise (indexes 8 to 63).
constexpr QRgb kDefaultPalette[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

void put8(QByteArray& out, quint8 v)
{
    out.append(char(v));
}
// The format is little-endian, so the bytes are put in that order whatever the machine's own order
// is.
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
// The eight bytes of the IEEE double. The bits are copied into an integer first so that the byte
// order can be set like that of the other numbers.
void putDouble(QByteArray& out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
}

// One character above 0xFF makes the whole string two bytes per character: "Ação" fits in single
// bytes, a text with "€" (U+20AC) does not. The answer must match the encoding flag written before
// the characters.
bool needsWideChars(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Characters of an unformatted string, one byte each when all fit, else UTF-16.
void putChars(QByteArray& out, const QString& s, qsizetype from, qsizetype count, bool wide)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (wide)
            put16(out, s.at(i).unicode());
        else
            put8(out, quint8(s.at(i).unicode()));
    }
}

// Appends type, data length and data. Nothing is split here, so a caller with data that can
// outgrow one record has to divide it first, as the merged ranges and the string table do.
void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

// Data of the record that opens a part of the stream: kind 0x0005 for the workbook globals, 0x0010
// for a worksheet.
QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x00000006);
    return d;
}

// The name's length takes one byte here, where a number format's takes two; the byte after it is
// the encoding flag, 0 for one byte per character.
QByteArray font(bool bold = false)
{
    QByteArray d;
    put16(d, 200); // 10 pt in twips
    put16(d, 0);
    put16(d, 0x7FFF);           // automatic colour
    put16(d, bold ? 700 : 400); // weight
    put16(d, 0);
    put8(d, 0);
    put8(d, 0);
    put8(d, 0);
    put8(d, 0);
    const QString name = QStringLiteral("Arial");
    put8(d, quint8(name.size()));
    put8(d, 0);
    putChars(d, name, 0, name.size(), false);
    return d;
}

// The index is the number XFs refer to, so it has to equal the one doAddStyle() worked out for the
// same text.
QByteArray format(quint16 index, const QString& text)
{
    QByteArray d;
    const bool wide = needsWideChars(text);
    put16(d, index);
    put16(d, quint16(text.size()));
    put8(d, wide ? 1 : 0);
    putChars(d, text, 0, text.size(), wide);
    return d;
}

// A cell XF of our own look: font, number format, alignment and a solid fill.
QByteArray styledXf(quint16 fontIndex, quint16 numberFormat, quint8 alignment, int fillColour)
{
    QByteArray d;
    put16(d, fontIndex);
    put16(d, numberFormat);
    put16(d, 0x0001);          // locked, parent style 0
    put8(d, 0x20 | alignment); // vertical bottom
    put8(d, 0);
    put8(d, 0);
    put8(d, 0x04 | 0x08 | 0x10 | 0x40); // own number format, font, alignment, pattern
    // The fill is split over two fields: the pattern in the top six bits of the 32-bit one, the
    // colours in the 16-bit one after it.
    put32(d, 0);                        // no borders
    put32(d, fillColour >= 0 ? (quint32(1) << 26) : 0); // solid pattern
    // The low seven bits are the pattern's foreground colour and the next seven its background,
    // here the automatic 64. Palette index 63 gives 0x3F | 0x2000 = 0x203F; a solid fill shows the
    // foreground.
    put16(d, fillColour >= 0 ? quint16(fillColour | (0x40 << 7)) : 0x20C0);
    return d;
}

// The plain XFs without font, fill or alignment of their own: style ones that cells inherit from
// and the default, date and date-time cell ones.
QByteArray xf(bool style, quint16 numberFormat)
{
    QByteArray d;
    put16(d, 0); // font 0
    put16(d, numberFormat);
    put16(d, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell has style 0
    put8(d, 0x20);                     // general alignment, bottom
    put8(d, 0);
    put8(d, 0);
    // Style XFs: attribute groups not set (all bits); cell XFs: own number format only.
    put8(d, style ? 0xF4 : (numberFormat ? 0x04 : 0x00));
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0); // default pattern colours
    return d;
}

} // namespace

// Without a file from the caller, the base class gets the path and a null pointer.
XlsWriter::XlsWriter(const QString& path) : SheetWriter(path, nullptr)
{
}

XlsWriter::XlsWriter(core::ReplacingFile& output) : SheetWriter(output.targetPath(), &output)
{
}

// Nothing to release by hand: records and tables live in containers that go with the object, so a
// writer that was not closed just drops them.
XlsWriter::~XlsWriter() = default;

// The new sheet becomes the target of the calls that follow; earlier ones can no longer be reached
// by them, as they work on sheets_.back().
void XlsWriter::doAddSheet(const QString& name)
{
    Sheet sheet;
    sheet.name = name;
    sheets_.push_back(std::move(sheet));
}

// Widens the sheet's used range to take in the cell, for the DIMENSIONS record. Each method that
// appends a cell record has to call it, or the cell lies outside the stated range.
void XlsWriter::touch(int row, int column)
{
    Sheet& s = sheets_.back();
    // A negative first row marks a sheet without cells; the first cell sets both ends of the
    // range, so that -1 never enters the minimum.
    if (s.firstRow < 0) {
        s.firstRow = s.lastRow = row;
        s.firstColumn = s.lastColumn = column;
        return;
    }
    s.firstRow = std::min(s.firstRow, row);
    s.lastRow = std::max(s.lastRow, row);
    s.firstColumn = std::min(s.firstColumn, column);
    s.lastColumn = std::max(s.lastColumn, column);
}

// Turns a style into an XF entry, sharing number formats and colours between styles. The entry's
// place in xfs_ follows from the id, and xfIndex() and globalFormats() depend on that.
void XlsWriter::doAddStyle(int id, const CellStyle& style)
{
    Xf xf;
    xf.bold = style.bold;
    if (!style.numberFormat.isEmpty()) {
        const auto known =
            std::find(numberFormats_.begin(), numberFormats_.end(), style.numberFormat);
        // A format not seen yet has its position equal to the list's size, which is the place it
        // gets just below. With two formats stored, a third gets 166 + 2 = 168. The number is
        // taken before push_back(), which may invalidate the iterator.
        xf.numberFormat = quint16(kFirstUserFormat + (known - numberFormats_.begin()));
        if (known == numberFormats_.end())
            numberFormats_.push_back(style.numberFormat);
    }
    if (style.fill.isValid()) {
        // The alpha byte is dropped, so colours that differ in opacity alone share one palette
        // entry.
        const QRgb rgb = style.fill.rgb() & 0xFFFFFF;
        auto known = std::find(colours_.begin(), colours_.end(), rgb);
        if (known == colours_.end()) {
            if (colours_.size() >= size_t(kPaletteSize))
                throw SheetError(
                    QStringLiteral("Uma planilha deste formato comporta no máximo %1 cores.")
                        .arg(kPaletteSize));
            colours_.push_back(rgb);
            // push_back() may move the vector's storage, so the iterator is taken anew.
            known = colours_.end() - 1;
        }
        // Colours take palette entries from the end: the first gets 63, the second 62, the 56th 8.
        // The low default entries are thus kept longest, and globalFormats() mirrors the same
        // count.
        xf.fillColour = 63 - int(known - colours_.begin());
    }
    // Just one horizontal alignment is kept, centre before right before left; with none of these
    // flags it stays general, where the program aligns by the type of the value.
    if (style.alignment & Qt::AlignHCenter)
        xf.alignment = 2;
    else if (style.alignment & Qt::AlignRight)
        xf.alignment = 3;
    else if (style.alignment & Qt::AlignLeft)
        xf.alignment = 1;
    // Ids start at 1, as 0 means no style. Growing to the id leaves default entries for ids not
    // yet given.
    if (xfs_.size() < size_t(id))
        xfs_.resize(size_t(id));
    xfs_[size_t(id) - 1] = xf;
}

// Style 0 is the default cell XF; style 1 is XF 18, style 2 is 19 and so on.
quint16 XlsWriter::xfIndex(int style) const
{
    return style == 0 ? kXfGeneral : quint16(kFirstStyleXf + style - 1);
}

// Stores the text once in the string table and writes a cell that refers to it by index.
void XlsWriter::doWriteText(int row, int column, const QString& text, int style)
{
    // Cut before the lookup, so the table holds what the cell shows; two long texts that agree up
    // to the limit share one entry.
    const QString cell = text.left(kMaxCellText);
    auto it = stringIndex_.constFind(cell);
    quint32 index;
    if (it == stringIndex_.constEnd()) {
        index = quint32(strings_.size());
        stringIndex_.insert(cell, index);
        strings_.push_back(cell);
    } else {
        index = *it;
    }
    // Counts cells, not different texts: "A", "B", "A" make three uses and two strings, and the
    // table's header states both.
    ++stringUses_;
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kLabelSst);
    // Data length: row, column and XF of two bytes each and a four-byte string index. The record
    // is written straight into the sheet's cells, so the length must be kept in step with the
    // fields below.
    put16(out, 10);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, xfIndex(style));
    put32(out, index);
}

// Shared by plain numbers, large integers and dates; takes an XF index already resolved, not a
// style id.
void XlsWriter::number(int row, int column, quint16 xfIndex, double value)
{
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kNumber);
    // Six bytes for row, column and XF, eight for the double.
    put16(out, 14);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, xfIndex);
    putDouble(out, value);
}

void XlsWriter::doWriteNumber(int row, int column, double value, int style)
{
    number(row, column, xfIndex(style), value);
}

void XlsWriter::doWriteInteger(int row, int column, qint64 value, int style)
{
    // RK holds a 30-bit signed integer in four bytes; larger ones go as a double.
    if (value < -(qint64(1) << 29) || value >= (qint64(1) << 29)) {
        // A double holds whole numbers exactly up to 2^53; beyond that the nearest one it can hold
        // is stored.
        number(row, column, xfIndex(style), double(value));
        return;
    }
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kRk);
    put16(out, 10);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, xfIndex(style));
    // The low two bits are flags, and 0x2 says that the other 30 hold an integer. 5 becomes 20 | 2
    // = 22, and -1 becomes 0xFFFFFFFE; the shift is done unsigned so that negative values keep
    // their two's complement bits.
    put32(out, (quint32(qint32(value)) << 2) | 0x2);
}

void XlsWriter::doWriteSerial(int row, int column, double serial, bool withTime, int style)
{
    const quint16 plain = withTime ? kXfDateTime : kXfDate;
    // A cell has a single XF, so for a style without a number format the plain date XF stands in
    // for the style as a whole; otherwise the date would show as a bare number.
    number(row, column, styleOf(style).numberFormat.isEmpty() ? plain : xfIndex(style), serial);
}

// A cell that has a look but no value, such as the covered cells of a merged range.
void XlsWriter::doWriteBlank(int row, int column, int style)
{
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kBlank);
    put16(out, 6);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, xfIndex(style));
}

// The text goes into the first column and the others get blank cells in the same style, so the
// fill covers the whole range. The merge itself is only noted here and written by
// sheetLayoutAfter().
void XlsWriter::doMergeCells(int row, int firstColumn, int lastColumn, const QString& text,
                             int style)
{
    if (text.isEmpty())
        doWriteBlank(row, firstColumn, style);
    else
        doWriteText(row, firstColumn, text, style);
    for (int column = firstColumn + 1; column <= lastColumn; ++column)
        doWriteBlank(row, column, style);
    sheets_.back().merges.push_back({row, firstColumn, lastColumn});
}

// Kept in a map, so a later call for the same column replaces the width. Widths may be set after
// the rows, as they are written out when the stream is built.
void XlsWriter::doSetColumnWidth(int column, double characters)
{
    sheets_.back().widths[column] = characters;
}

void XlsWriter::doFreezeRows(int rows)
{
    sheets_.back().frozenRows = rows;
}

void XlsWriter::doSetLandscapeFitToWidth()
{
    sheets_.back().landscapeFitToWidth = true;
}

// The range takes in the caption row. A last row of 0 or more is what marks the sheet as filtered,
// both for filterNames() and for sheetLayoutBefore().
void XlsWriter::doSetAutoFilter(int headerRow, int firstColumn, int lastRow, int lastColumn)
{
    Sheet& sheet = sheets_.back();
    sheet.filterRow = headerRow;
    sheet.filterFirstColumn = firstColumn;
    sheet.filterLastRow = lastRow;
    sheet.filterLastColumn = lastColumn;
}

// Three kinds of records that lean on each other: the link to this workbook, a list with one
// reference per filtered sheet, and a name per filtered sheet that points into that list. Without
// filtered sheets none is written.
QByteArray XlsWriter::filterNames() const
{
    std::vector<size_t> filtered;
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].filterLastRow >= 0)
            filtered.push_back(i);
    QByteArray out;
    if (filtered.empty())
        return out;
    QByteArray d;
    put16(d, quint16(sheets_.size()));
    put16(d, 0x0401); // references within this workbook
    record(out, kSupBook, d);
    d.clear();
    put16(d, quint16(filtered.size()));
    for (size_t sheet : filtered) {
        put16(d, 0); // the SUPBOOK above
        put16(d, quint16(sheet));
        put16(d, quint16(sheet));
    }
    record(out, kExternSheet, d);
    for (size_t x = 0; x < filtered.size(); ++x) {
        const Sheet& sheet = sheets_[filtered[x]];
        d.clear();
        put16(d, 0x0021); // hidden, built-in
        put8(d, 0);
        put8(d, 1);   // the name is one built-in code
        // One byte of token, two of reference index and four times two of rows and columns: 1 + 2
        // + 8 = 11.
        put16(d, 11); // formula bytes
        put16(d, 0);
        // Counted from 1, while the reference list above counts sheets from 0.
        put16(d, quint16(filtered[x] + 1)); // local to its sheet
        put32(d, 0);
        put8(d, 0);
        put8(d, 0x0D); // _FilterDatabase
        put8(d, 0x3B); // ptgArea3d
        // The position in the reference list, not the sheet's number: if just the third sheet is
        // filtered, this is 0 and the reference there says 2.
        put16(d, quint16(x));
        put16(d, quint16(sheet.filterRow));
        put16(d, quint16(sheet.filterLastRow));
        put16(d, quint16(sheet.filterFirstColumn));
        put16(d, quint16(sheet.filterLastColumn));
        record(out, kName, d);
    }
    return out;
}

// Writes the texts in index order, then an index of their positions. streamOffset is where this
// block will begin in the workbook stream, so nothing may be inserted before it afterwards.
QByteArray XlsWriter::sharedStringTable(qsizetype streamOffset) const
{
    // Strings may run over into CONTINUE records; a continued string repeats its
    // one-byte encoding flag, and a string header is never split.
    QByteArray out;
    qsizetype recordStart = 0;
    // Opens a record with length 0; end() fills the length in once the data is known. The two must
    // be called in pairs.
    auto begin = [&](quint16 type) {
        recordStart = out.size();
        put16(out, type);
        put16(out, 0);
    };
    auto end = [&] {
        qToLittleEndian(quint16(out.size() - recordStart - 4), out.data() + recordStart + 2);
    };
    auto room = [&] { return kMaxRecordData - int(out.size() - recordStart - 4); };

    const quint32 unique = quint32(strings_.size());
    // One index entry per bucket of strings, and larger tables get larger buckets so that the
    // index stays short: 2000 strings give 2000 / 128 + 1 = 16 per bucket, hence 125 entries.
    const quint16 bucket = quint16(std::max<quint32>(8, unique / 128 + 1));
    QByteArray extSst;
    put16(extSst, bucket);

    begin(kSst);
    put32(out, stringUses_);
    put32(out, unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString& s = strings_[i];
        const bool wide = needsWideChars(s);
        const int charBytes = wide ? 2 : 1;
        // The three header bytes and at least one character must fit, else the string starts in a
        // new record. This also ensures that the loop below moves forward from its first pass.
        if (room() < 3 + charBytes) {
            end();
            begin(kContinue);
        }
        if (i % bucket == 0) {
            // The position in the whole stream and then within the current record, header
            // included: the first string lies 4 + 8 = 12 bytes into its record. It is taken after
            // a possible change of record, so it points at the string itself.
            put32(extSst, quint32(streamOffset + out.size()));
            put16(extSst, quint16(out.size() - recordStart));
            put16(extSst, 0);
        }
        put16(out, quint16(s.size()));
        put8(out, wide ? 1 : 0);
        qsizetype done = 0;
        for (;;) {
            // The division rounds down, so a two-byte character is not cut in half. 9000 one-byte
            // characters as the first string: 8224 - 8 - 3 = 8213 go here and 787 into the next
            // record.
            const qsizetype n = std::min<qsizetype>(room() / charBytes, s.size() - done);
            putChars(out, s, done, n, wide);
            done += n;
            if (done == s.size())
                break;
            end();
            begin(kContinue);
            put8(out, wide ? 1 : 0);
        }
    }
    end();
    record(out, kExtSst, extSst);
    return out;
}

// Puts the globals first and then one block per sheet, each from BOF to EOF. It changes no member,
// so it can be called before closing too.
QByteArray XlsWriter::workbookStream() const
{
    QByteArray globals;
    record(globals, kBof, bof(0x0005));
    QByteArray d;
    put16(d, 1200); // UTF-16
    record(globals, kCodepage, d);
    d.clear();
    for (quint16 v : {0, 0, 0x37E0, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        put16(d, v);
    record(globals, kWindow1, d);
    d.clear();
    put16(d, 0); // dates count from 1900
    record(globals, kDateMode, d);
    globals.append(globalFormats());
    d.clear();
    put16(d, 0x8000); // built-in style "Normal" on XF 0
    put8(d, 0);
    put8(d, 0xFF);
    record(globals, kStyle, d);

    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet& s : sheets_) {
        const bool wide = needsWideChars(s.name);
        // The sheet's offset is the first field after the four-byte record header. Its place is
        // remembered because the offset is unknown until the globals are complete.
        sheetOffsetAt.push_back(globals.size() + 4);
        d.clear();
        put32(d, 0); // patched below
        put8(d, 0);  // visible
        put8(d, 0);  // worksheet
        put8(d, quint8(s.name.size()));
        put8(d, wide ? 1 : 0);
        putChars(d, s.name, 0, s.name.size(), wide);
        record(globals, kBoundSheet, d);
    }
    globals.append(filterNames());
    // The size is read before the block is appended, so it is the table's own offset. The filter
    // names have to be in place by then, as they shift it.
    globals.append(sharedStringTable(globals.size()));
    record(globals, kEof, {});

    QByteArray stream = globals;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const Sheet& s = sheets_[i];
        // The stream begins with the globals unchanged, so the places noted there still hold. Its
        // size at this moment is where this sheet's BOF will begin.
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetOffsetAt[i]);
        record(stream, kBof, bof(0x0010));
        d.clear();
        const bool empty = s.firstRow < 0;
        put32(d, empty ? 0 : quint32(s.firstRow));
        // The ends are one past the last cell used: cells in rows 0 to 9 and columns 0 to 3 give
        // 0, 10, 0, 4. A sheet without cells gives zeros.
        put32(d, empty ? 0 : quint32(s.lastRow + 1));
        put16(d, empty ? 0 : quint16(s.firstColumn));
        put16(d, empty ? 0 : quint16(s.lastColumn + 1));
        put16(d, 0);
        stream.append(sheetLayoutBefore(s));
        record(stream, kDimensions, d);
        stream.append(s.cells);
        stream.append(sheetLayoutAfter(s, i == 0));
        record(stream, kEof, {});
    }
    return stream;
}

// Writes fonts, number formats, XFs and palette. Records carry no number for fonts and XFs; their
// order alone gives the indexes that the constants at the top state.
QByteArray XlsWriter::globalFormats() const
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        record(out, kFont, font());
    // The fifth font record, known as index 5 because 4 is skipped.
    record(out, kFont, font(true));
    record(out, kFormat, format(kFormatDate, QStringLiteral("dd/mm/yyyy")));
    record(out, kFormat, format(kFormatDateTime, QStringLiteral("dd/mm/yyyy hh:mm")));
    for (size_t i = 0; i < numberFormats_.size(); ++i)
        record(out, kFormat, format(quint16(kFirstUserFormat + i), numberFormats_[i]));
    for (int i = 0; i < 15; ++i)
        record(out, kXf, xf(true, 0));
    record(out, kXf, xf(false, 0));
    record(out, kXf, xf(false, kFormatDate));
    record(out, kXf, xf(false, kFormatDateTime));
    for (const Xf& x : xfs_)
        record(out, kXf,
               styledXf(x.bold ? kBoldFont : 0, x.numberFormat, x.alignment, x.fillColour));
    // Without own colours the record is left out and the default palette holds. When written it
    // must list all entries, so those not taken repeat the default.
    if (!colours_.empty()) {
        QByteArray d;
        put16(d, kPaletteSize);
        for (int i = 0; i < kPaletteSize; ++i) {
            // For the last entry, i = 55, this is 0, the first colour added, which doAddStyle()
            // numbered 63 = 8 + 55.
            const int taken = kPaletteSize - 1 - i; // entries are taken from the last one
            const QRgb rgb =
                size_t(taken) < colours_.size() ? colours_[size_t(taken)] : kDefaultPalette[i];
            put8(d, quint8(qRed(rgb)));
            put8(d, quint8(qGreen(rgb)));
            put8(d, quint8(qBlue(rgb)));
            put8(d, 0);
        }
        record(out, kPalette, d);
    }
    return out;
}

// The sheet's records that stand ahead of its dimensions and cells: page set-up, column widths and
// the number of filtered columns.
QByteArray XlsWriter::sheetLayoutBefore(const Sheet& sheet) const
{
    QByteArray out;
    if (sheet.landscapeFitToWidth) {
        // The sheet's options with "fit to pages" on, then the page set-up: A4 landscape,
        // one page wide, as many down as it takes.
        QByteArray options;
        put16(options, 0x05C1);
        record(out, kWsBool, options);
        QByteArray setup;
        put16(setup, 9); // A4
        put16(setup, 100);
        put16(setup, 1);
        put16(setup, 1);      // pages wide
        put16(setup, 0);      // pages tall: any
        put16(setup, 0x0000); // landscape; paper, scale and orientation given
        put16(setup, 600);
        put16(setup, 600);
        for (int margin = 0; margin < 2; ++margin) { // header and footer, half an inch
            const quint64 half = std::bit_cast<quint64>(0.5);
            char bytes[8];
            qToLittleEndian(half, bytes);
            setup.append(bytes, 8);
        }
        put16(setup, 1);
        record(out, kSetup, setup);
    }
    for (const auto& [column, characters] : sheet.widths) {
        QByteArray d;
        put16(d, quint16(column));
        put16(d, quint16(column));
        // Widths are in 1/256 of a character: 12.5 characters become 3200.
        put16(d, quint16(std::lround(characters * 256)));
        put16(d, kXfGeneral);
        put16(d, 0);
        put16(d, 0);
        record(out, kColInfo, d);
    }
    if (sheet.filterLastRow >= 0) {
        QByteArray d;
        // Both end columns count: columns 0 to 4 give 5 buttons.
        put16(d, quint16(sheet.filterLastColumn - sheet.filterFirstColumn + 1));
        record(out, kAutoFilterInfo, d);
    }
    return out;
}

// The records that follow the cells: window options, frozen rows and merged ranges.
QByteArray XlsWriter::sheetLayoutAfter(const Sheet& sheet, bool selected) const
{
    QByteArray out;
    QByteArray d;
    // Grid, headers, zeros, outline symbols; the first sheet selected; frozen panes.
    quint16 flags = selected ? 0x06B6 : 0x00B6;
    // The two bits say that the panes are frozen and were not split before. They go with the PANE
    // record below, which gives the place of the split.
    if (sheet.frozenRows > 0)
        flags |= 0x0008 | 0x0100;
    put16(d, flags);
    for (int k = 0; k < 8; ++k)
        put16(d, k == 2 ? 0x0040 : 0);
    record(out, kWindow2, d);
    if (sheet.frozenRows > 0) {
        d.clear();
        put16(d, 0);
        put16(d, quint16(sheet.frozenRows));
        put16(d, quint16(sheet.frozenRows)); // first row shown below the split
        put16(d, 0);
        put8(d, 2); // the lower pane is active
        put8(d, 0);
        record(out, kPane, d);
    }
    // At most 1026 ranges fit one record.
    for (size_t from = 0; from < sheet.merges.size(); from += 1026) {
        // 2500 ranges are written as records of 1026, 1026 and 448.
        const size_t count = std::min<size_t>(1026, sheet.merges.size() - from);
        d.clear();
        put16(d, quint16(count));
        for (size_t m = from; m < from + count; ++m) {
            put16(d, quint16(sheet.merges[m].row));
            put16(d, quint16(sheet.merges[m].row));
            put16(d, quint16(sheet.merges[m].firstColumn));
            put16(d, quint16(sheet.merges[m].lastColumn));
        }
        record(out, kMergedCells, d);
    }
    return out;
}

// The stream is built in full before the output is asked for, so an error while building it comes
// before anything is written.
void XlsWriter::doClose()
{
    if (sheets_.empty())
        throw SheetError(QStringLiteral("Uma planilha precisa de pelo menos uma aba."));
    const QByteArray stream = workbookStream();
    writeOutput([&](core::ReplacingFile& output) {
        CompoundFile::write(output, QStringLiteral("Workbook"), stream);
    });
}

} // namespace finctb::sheet
