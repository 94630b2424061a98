#pragma once

#include <functional>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace finctb::db {

// The one way a statement waits for its reply: given the connections whose reply is not all
// there, it returns once one of them can be read (its socket is readable; the caller then
// calls PQconsumeInput), or throws to give the statements up. The windows wait in an event
// loop (waitInEventLoop), so they keep painting; the command-line tool waits in poll() beside
// its signals and its time limit.
using ReplyWaiter = std::function<void(const std::vector<PGconn*>& busy)>;

// Runs a local event loop until one of the connections' sockets is readable.
void waitInEventLoop(const std::vector<PGconn*>& busy);

} // namespace finctb::db
