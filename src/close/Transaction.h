#pragma once

namespace finctb::db {
class Connection;
}

namespace finctb::close {

// One transaction on a connection: begun when made, rolled back when it goes uncommitted
// (a refusal or a lost connection half-way leaves nothing). On a connection already inside
// a transaction (the host's own) it is a savepoint of it instead: committing it releases
// the savepoint and leaves the host's transaction to the host, and a refusal leaves that
// transaction usable.
class Transaction
{
public:
    explicit Transaction(db::Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // Rolls back now, so the connection can run statements again (to word a refusal).
    void rollback();

private:
    db::Connection& connection_;
    bool nested_ = false;
    bool open_ = true;
};

} // namespace finctb::close
