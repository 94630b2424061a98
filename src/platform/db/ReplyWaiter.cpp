/*
 * Turns the readability of several libpq sockets into the end of one nested event loop; the
 * notifiers live only for the call, and the loop's exit does not tell which connection woke it.
 */
#include "platform/db/ReplyWaiter.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <libpq-fe.h>
#include <memory>

namespace finctb::db {

void waitInEventLoop(const std::vector<PGconn*>& busy)
{
    QEventLoop loop;
    std::vector<std::unique_ptr<QSocketNotifier>> readable;
    readable.reserve(busy.size());
    for (PGconn* conn : busy) {
        readable.push_back(
            std::make_unique<QSocketNotifier>(PQsocket(conn), QSocketNotifier::Read));
        QObject::connect(readable.back().get(), &QSocketNotifier::activated, &loop,
                         &QEventLoop::quit);
    }
    loop.exec();
}

} // namespace finctb::db
