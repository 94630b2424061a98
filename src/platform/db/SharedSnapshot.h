#pragma once

#include <vector>

namespace finctb::db {

class Connection;

// One view of the data on several connections, for as long as the object lives: each
// connection opens a read-only REPEATABLE READ transaction, the first exports its snapshot
// and the others import it, so every statement on any of them sees exactly the same rows.
// Ends the transactions when it goes; a connection that cannot end its transaction (broken,
// or still busy with a statement given up) is closed, so none is left inside one.
class SharedSnapshot
{
public:
    // Throws DbError when a transaction cannot be opened or the snapshot shared; those opened
    // so far are ended.
    explicit SharedSnapshot(std::vector<Connection*> connections);
    ~SharedSnapshot();
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

private:
    void end();
    std::vector<Connection*> connections_;
};

} // namespace finctb::db
