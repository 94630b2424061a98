#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace finctb::db {

class Connection;

// Connections of our own beside one origin connection (the host's), for statements that run
// next to the origin's: opened when first asked for, to the same server and database as the
// same user, each with the after-connect step; kept open until the pool is resized, closed
// or destroyed.
class ConnectionPool
{
public:
    explicit ConnectionPool(QString name);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // How many connections the pool may hold (0: none); closes those beyond.
    void setSize(int size);
    int size() const { return size_; }

    // Up to size() open connections like `origin`, opened now where needed. One that cannot
    // be opened (or whose after-connect step fails) is left out, and tried again next time.
    std::vector<Connection*> connectionsLike(Connection& origin);

    // Those open now, for a setting that must follow the origin's (the company).
    std::vector<Connection*> openConnections() const;

    // Closes every connection; the next connectionsLike opens them like its origin again.
    void close();

    std::function<void(Connection&)> afterConnect;

private:
    QString name_;
    int size_ = 0;
    void* origin_ = nullptr; // the handle the connections were opened like
    std::vector<std::unique_ptr<Connection>> connections_;
};

// Those of `connections` (our own, opened like one origin) that are open and alive now, for
// work about to start on them: one the server ended while it sat idle is opened again, once;
// one that cannot be opened (or whose after-connect step fails) is left out.
std::vector<Connection*> liveConnections(const std::vector<Connection*>& connections);

} // namespace finctb::db
