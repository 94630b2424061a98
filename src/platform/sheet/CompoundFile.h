#pragma once

#include <QByteArray>
#include <QString>

namespace finctb::core {
class ReplacingFile;
}

namespace finctb::sheet {

// Writes a compound file (the OLE2 container of legacy Office documents, version 3,
// 512-byte sectors) holding one stream at the root. Streams shorter than the 4096-byte
// mini-stream cutoff are padded to it, so the mini stream is never needed; files over
// about 7 MB get DIFAT sectors for their FAT.
class CompoundFile
{
public:
    // Writes the file's bytes into output (the caller commits it); throws SheetError for a
    // stream too large, core::FileError when the file cannot be written.
    static void write(core::ReplacingFile& output, const QString& streamName, QByteArray stream);
};

} // namespace finctb::sheet
