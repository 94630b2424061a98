#pragma once

namespace finctb::db {
class Connection;
}

namespace finctb::close {

// One transaction on a connection: begun when made, rolled back when it goes uncommitted
// (a refusal or a lost connection half-way leaves nothing).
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
    bool open_ = true;
};

} // namespace finctb::close
