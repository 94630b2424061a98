/*
 * Keeps a set of owned connections opened like one origin handle and lends out raw pointers to
 * those that answer. connectionsLike() compares the origin's handle with the remembered one,
 * discards the set when they differ, fills it up to size_, and lets liveConnections() filter the
 * result. A lent pointer dies with its connection, so it must not be kept across setSize(),
 * close(), a call with another origin or the pool's destruction.
 */
#include "platform/db/ConnectionPool.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <libpq-fe.h>

namespace finctb::db {

ConnectionPool::ConnectionPool(QString name) : name_(std::move(name))
{
}

ConnectionPool::~ConnectionPool() = default;

void ConnectionPool::setSize(int size)
{
    size_ = std::max(0, size);
    if (int(connections_.size()) > size_)
        connections_.resize(std::size_t(size_));
}

std::vector<Connection*> ConnectionPool::connectionsLike(Connection& origin)
{
    PGconn* handle = origin.handle();
    if (handle != origin_) {
        // Another origin (the host synchronised a new handle): start over like it.
        connections_.clear();
        origin_ = handle;
    }
    // Only the missing places are filled: with size_ 3 and one connection held, two are added,
    // their names ending in 2 and 3. With size_ 0 nothing is opened and the result is empty.
    while (int(connections_.size()) < size_) {
        auto connection = std::make_unique<Connection>(
            QStringLiteral("%1 %2").arg(name_).arg(connections_.size() + 1));
        connection->connectLike(handle);
        connection->afterConnect = afterConnect;
        connections_.push_back(std::move(connection));
    }
    std::vector<Connection*> pooled;
    for (const auto& connection : connections_)
        pooled.push_back(connection.get());
    return liveConnections(pooled);
}

std::vector<Connection*> ConnectionPool::openConnections() const
{
    std::vector<Connection*> open;
    for (const auto& connection : connections_)
        if (connection->isOpen())
            open.push_back(connection.get());
    return open;
}

std::vector<Connection*> liveConnections(const std::vector<Connection*>& connections)
{
    std::vector<Connection*> live;
    for (Connection* connection : connections) {
        try {
            connection->closeIfEnded();
            connection->handle();
            live.push_back(connection);
        } catch (const Error&) {
            // Left out this time: the work runs on the others, or on the origin alone.
        }
    }
    return live;
}

void ConnectionPool::close()
{
    connections_.clear();
    origin_ = nullptr;
}

} // namespace finctb::db
