#pragma once

#include <functional>

namespace finctb::db {
class Query;
}

namespace finctb::balance {

// How a step of a search opens its statements: at once, or through the session's job, which
// the user may stop (db::StatementJob::open).
using OpenQuery = std::function<void(db::Query& query)>;

// Opens the query and waits for it.
void openNow(db::Query& query);

} // namespace finctb::balance
