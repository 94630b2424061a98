#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace finctb::db {

// Text to and from the server in the connection's client encoding. An adopted connection
// keeps whatever encoding its owner chose; statements, parameters, results and messages
// are converted here instead of changing the owner's setting.
class ClientEncoding
{
public:
    // encoding: libpq's encoding id (PQclientEncoding).
    explicit ClientEncoding(int encoding);
    // Neither copied nor moved: the converters must stay where they were built.
    ClientEncoding(const ClientEncoding&) = delete;
    ClientEncoding& operator=(const ClientEncoding&) = delete;

    int id() const { return id_; }
    // Throws DbError when a character has no form in the client encoding.
    QByteArray encode(const QString& text) const;
    QString decode(const char* bytes) const;

private:
    int id_;
    QString name_; // the server's name of the encoding
    bool utf8_ = false;
    mutable QStringEncoder encoder_;
    mutable QStringDecoder decoder_;
};

} // namespace finctb::db
