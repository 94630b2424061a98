/*
 * Builds a minimal OLE2 container in memory and writes it in one pass: header, stream, directory,
 * FAT, then DIFAT. The size of each part is settled first, because the sector numbers stored in
 * the header, the directory and the FAT follow from those sizes. The tables are then filled in
 * zeroed buffers and written in the order those numbers assume. Sector 0 is the one right after
 * the header.
 */
#include "platform/sheet/CompoundFile.h"

#include "platform/core/ReplacingFile.h"
#include "platform/sheet/SheetError.h"

#include <QtEndian>
#include <vector>

namespace finctb::sheet {

namespace {

constexpr int kSectorSize = 512;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kFatEntriesPerSector = kSectorSize / 4;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDifatEntriesPerSector = kFatEntriesPerSector - 1; // last one chains
// The same value as kNoStream: this one marks unused FAT and DIFAT slots, the other a directory
// link that leads nowhere.
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

int sectorsFor(qint64 bytes)
{
    return int((bytes + kSectorSize - 1) / kSectorSize);
}

// Zero-filled block whose fields are written in little-endian order whatever the host. Fields left
// untouched stay zero, which the tables below rely on; offsets must lie within the size given
// here.
class Buffer
{
public:
    explicit Buffer(qsizetype size) : data_(size, '\0') {}
    void u8(qsizetype at, quint8 v) { data_[at] = char(v); }
    void u16(qsizetype at, quint16 v) { qToLittleEndian(v, data_.data() + at); }
    void u32(qsizetype at, quint32 v) { qToLittleEndian(v, data_.data() + at); }
    QByteArray& bytes() { return data_; }

private:
    QByteArray data_;
};

// One 128-byte directory entry.
void writeEntry(Buffer& dir, int index, const QString& name, quint8 type, quint32 child,
                quint32 startSector, quint32 size)
{
    const qsizetype at = qsizetype(index) * 128;
    // The name field is 64 bytes: 31 UTF-16 units and a terminator, which the zeroed buffer
    // supplies. "Root Entry" has 10 units and records 22 bytes.
    const int chars = int(qMin<qsizetype>(name.size(), 31));
    for (int i = 0; i < chars; ++i)
        dir.u16(at + 2 * i, name.at(i).unicode());
    dir.u16(at + 64, quint16((chars + 1) * 2)); // length in bytes with the terminator
    dir.u8(at + 66, type);
    dir.u8(at + 67, 1); // black: a one-node tree is trivially balanced
    dir.u32(at + 68, kNoStream);
    dir.u32(at + 72, kNoStream);
    dir.u32(at + 76, child);
    dir.u32(at + 116, startSector);
    dir.u32(at + 120, size);
}

} // namespace

void CompoundFile::write(core::ReplacingFile& output, const QString& streamName, QByteArray stream)
{
    // The padding counts as content: a 100-byte stream is recorded with a size of 4096.
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    if (stream.size() > 0x7FFFFFFF - 8 * kSectorSize)
        throw SheetError(QStringLiteral("A planilha é grande demais para o formato .xls."));

    // Sector layout: stream, directory, FAT, DIFAT. The FAT must also describe itself and
    // the DIFAT, so its size is found by iterating to a fixed point.
    const int streamSectors = sectorsFor(stream.size());
    const int dirSectors = 1;
    int fatSectors = 0;
    int difatSectors = 0;
    // For 4096 bytes, 8 stream sectors and 1 directory sector ask for 1 FAT sector; the second
    // pass, with 10 in total, still asks for 1 and stops. Adding sectors never lowers the need, so
    // the loop settles.
    for (;;) {
        const int total = streamSectors + dirSectors + fatSectors + difatSectors;
        const int needFat = (total + kFatEntriesPerSector - 1) / kFatEntriesPerSector;
        const int needDifat = needFat > kHeaderDifatEntries
                                  ? (needFat - kHeaderDifatEntries + kDifatEntriesPerSector - 1) /
                                        kDifatEntriesPerSector
                                  : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = quint32(streamSectors);
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);

    std::vector<quint32> fat(size_t(fatSectors) * kFatEntriesPerSector, kFreeSector);
    for (int i = 0; i < streamSectors; ++i)
        fat[i] = (i + 1 < streamSectors) ? quint32(i + 1) : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifatSector;

    Buffer header(kSectorSize);
    static const quint8 signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        header.u8(i, signature[i]);
    header.u16(24, 0x003E); // minor version
    header.u16(26, 0x0003); // major version 3
    header.u16(28, 0xFFFE); // little-endian
    header.u16(30, 9);      // 512-byte sectors
    header.u16(32, 6);      // 64-byte mini sectors
    header.u32(44, quint32(fatSectors));
    header.u32(48, dirStart);
    header.u32(56, kMiniStreamCutoff);
    header.u32(60, kEndOfChain); // no mini FAT
    header.u32(64, 0);
    header.u32(68, difatSectors ? difatStart : kEndOfChain);
    header.u32(72, quint32(difatSectors));
    // Sector numbers of the first 109 FAT sectors; any further ones go to the DIFAT sectors.
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        header.u32(76 + 4 * i, i < fatSectors ? fatStart + quint32(i) : kFreeSector);

    Buffer dir(kSectorSize);
    // With no mini stream the root owns no sectors. Its child is entry 1, the stream, which starts
    // at sector 0.
    writeEntry(dir, 0, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    writeEntry(dir, 1, streamName, 2, kNoStream, 0, quint32(stream.size()));
    // A link of zero would point to entry 0, so the links of unused entries must be set
    // explicitly.
    for (int i = 2; i < kSectorSize / 128; ++i) {
        for (int link = 68; link <= 76; link += 4)
            dir.u32(qsizetype(i) * 128 + link, kNoStream);
    }

    Buffer fatBytes(qsizetype(fat.size()) * 4);
    for (size_t i = 0; i < fat.size(); ++i)
        fatBytes.u32(qsizetype(i) * 4, fat[i]);

    Buffer difat(qsizetype(difatSectors) * kSectorSize);
    for (int s = 0; s < difatSectors; ++s) {
        const qsizetype at = qsizetype(s) * kSectorSize;
        for (int e = 0; e < kDifatEntriesPerSector; ++e) {
            // DIFAT sector 0 begins with FAT sector 109, DIFAT sector 1 with FAT sector 236.
            const int fatIndex = kHeaderDifatEntries + s * kDifatEntriesPerSector + e;
            difat.u32(at + 4 * e,
                      fatIndex < fatSectors ? fatStart + quint32(fatIndex) : kFreeSector);
        }
        difat.u32(at + kSectorSize - 4,
                  s + 1 < difatSectors ? difatStart + quint32(s + 1) : kEndOfChain);
    }

    // Fills the last sector so that the directory starts on a sector boundary: 5000 bytes become
    // 5120. The directory entry must have taken the size before this.
    stream.append(QByteArray(qsizetype(streamSectors) * kSectorSize - stream.size(), '\0'));
    output.write(header.bytes());
    output.write(stream);
    output.write(dir.bytes());
    output.write(fatBytes.bytes());
    output.write(difat.bytes());
}

} // namespace finctb::sheet
