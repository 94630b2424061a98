#include "platform/sheet/XlsWriter.h"

#include "platform/core/ReplacingFile.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetError.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace finctb::sheet {

namespace {

constexpr int kMaxRecordData = 8224;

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
};

// Cell formats: 15 style XFs, then the default cell XF and our date and date-time ones.
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfDate = 16;
constexpr quint16 kXfDateTime = 17;
constexpr quint16 kFormatDate = 164; // first index of user-defined number formats
constexpr quint16 kFormatDateTime = 165;

void put8(QByteArray& out, quint8 v)
{
    out.append(char(v));
}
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
void putDouble(QByteArray& out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
}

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

void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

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

QByteArray font()
{
    QByteArray d;
    put16(d, 200); // 10 pt in twips
    put16(d, 0);
    put16(d, 0x7FFF); // automatic colour
    put16(d, 400);    // normal weight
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

QByteArray format(quint16 index, const QString& text)
{
    QByteArray d;
    put16(d, index);
    put16(d, quint16(text.size()));
    put8(d, 0);
    putChars(d, text, 0, text.size(), false);
    return d;
}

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

XlsWriter::XlsWriter(const QString& path) : SheetWriter(path, nullptr)
{
}

XlsWriter::XlsWriter(core::ReplacingFile& output) : SheetWriter(output.targetPath(), &output)
{
}

XlsWriter::~XlsWriter() = default;

void XlsWriter::doAddSheet(const QString& name)
{
    sheets_.push_back(Sheet{name, {}, -1, -1, -1, -1});
}

void XlsWriter::touch(int row, int column)
{
    Sheet& s = sheets_.back();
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

void XlsWriter::doWriteText(int row, int column, const QString& text)
{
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
    ++stringUses_;
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kLabelSst);
    put16(out, 10);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, kXfGeneral);
    put32(out, index);
}

void XlsWriter::number(int row, int column, quint16 xfIndex, double value)
{
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kNumber);
    put16(out, 14);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, xfIndex);
    putDouble(out, value);
}

void XlsWriter::doWriteNumber(int row, int column, double value)
{
    number(row, column, kXfGeneral, value);
}

void XlsWriter::doWriteInteger(int row, int column, qint64 value)
{
    // RK holds a 30-bit signed integer in four bytes; larger ones go as a double.
    if (value < -(qint64(1) << 29) || value >= (qint64(1) << 29)) {
        number(row, column, kXfGeneral, double(value));
        return;
    }
    touch(row, column);
    QByteArray& out = sheets_.back().cells;
    put16(out, kRk);
    put16(out, 10);
    put16(out, quint16(row));
    put16(out, quint16(column));
    put16(out, kXfGeneral);
    put32(out, (quint32(qint32(value)) << 2) | 0x2);
}

void XlsWriter::doWriteSerial(int row, int column, double serial, bool withTime)
{
    number(row, column, withTime ? kXfDateTime : kXfDate, serial);
}

QByteArray XlsWriter::sharedStringTable(qsizetype streamOffset) const
{
    // Strings may run over into CONTINUE records; a continued string repeats its
    // one-byte encoding flag, and a string header is never split.
    QByteArray out;
    qsizetype recordStart = 0;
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
        if (room() < 3 + charBytes) {
            end();
            begin(kContinue);
        }
        if (i % bucket == 0) {
            put32(extSst, quint32(streamOffset + out.size()));
            put16(extSst, quint16(out.size() - recordStart));
            put16(extSst, 0);
        }
        put16(out, quint16(s.size()));
        put8(out, wide ? 1 : 0);
        qsizetype done = 0;
        for (;;) {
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
    for (int i = 0; i < 4; ++i)
        record(globals, kFont, font());
    record(globals, kFormat, format(kFormatDate, QStringLiteral("dd/mm/yyyy")));
    record(globals, kFormat, format(kFormatDateTime, QStringLiteral("dd/mm/yyyy hh:mm")));
    for (int i = 0; i < 15; ++i)
        record(globals, kXf, xf(true, 0));
    record(globals, kXf, xf(false, 0));
    record(globals, kXf, xf(false, kFormatDate));
    record(globals, kXf, xf(false, kFormatDateTime));
    d.clear();
    put16(d, 0x8000); // built-in style "Normal" on XF 0
    put8(d, 0);
    put8(d, 0xFF);
    record(globals, kStyle, d);

    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet& s : sheets_) {
        const bool wide = needsWideChars(s.name);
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
    globals.append(sharedStringTable(globals.size()));
    record(globals, kEof, {});

    QByteArray stream = globals;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const Sheet& s = sheets_[i];
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetOffsetAt[i]);
        record(stream, kBof, bof(0x0010));
        d.clear();
        const bool empty = s.firstRow < 0;
        put32(d, empty ? 0 : quint32(s.firstRow));
        put32(d, empty ? 0 : quint32(s.lastRow + 1));
        put16(d, empty ? 0 : quint16(s.firstColumn));
        put16(d, empty ? 0 : quint16(s.lastColumn + 1));
        put16(d, 0);
        record(stream, kDimensions, d);
        stream.append(s.cells);
        d.clear();
        put16(d, i == 0 ? 0x06B6 : 0x00B6); // grid, headers, zeros; the first selected
        for (int k = 0; k < 8; ++k)
            put16(d, k == 2 ? 0x0040 : 0);
        record(stream, kWindow2, d);
        record(stream, kEof, {});
    }
    return stream;
}

void XlsWriter::doClose()
{
    if (sheets_.empty())
        throw SheetError(QStringLiteral("A workbook needs at least one sheet."));
    const QByteArray stream = workbookStream();
    writeOutput([&](core::ReplacingFile& output) {
        CompoundFile::write(output, QStringLiteral("Workbook"), stream);
    });
}

} // namespace finctb::sheet
