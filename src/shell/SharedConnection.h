#pragma once

#include <vector>

namespace finctb::db {
class Connection;
}

// The plug-in's shared connection, which the windows hand to every routine and search they
// run: the engine (dbutil, balance, the command-line tool) never reaches it on its own.
namespace finctb::shell {

// The data module's connection Data_Base; throws when the library holds none.
db::Connection& Data_Base();
// The data module's own connections beside Data_Base() for the comparison's parts, opened
// when first needed; empty when none could be (the comparison then runs on Data_Base()).
std::vector<db::Connection*> PartConnections();

} // namespace finctb::shell
