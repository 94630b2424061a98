#pragma once

#include <chrono>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace finctb::tools {

// A stopping signal ended the run; 128 + signal is the exit status. Not an Error, so that
// nothing on the way reports it as a failure of its own.
struct Interrupted
{
    int signal;
};

// The server stayed silent past the time limit: the run is given up.
struct Stalled
{
    int seconds;
};

// What may stop a run of the tool: SIGINT, SIGTERM and SIGHUP, and a server that stops
// answering. The signals are blocked in every thread (so it must exist before any thread is
// started) and read from a descriptor, so the run notices them where it can stop cleanly:
// while it waits for the server, and at the checkpoints of its writing.
class RunControl
{
public:
    RunControl();
    ~RunControl();
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // The time each wait for the server may take before the run is given up; 0: no limit.
    void setSilenceLimit(std::chrono::milliseconds limit) { silenceLimit_ = limit; }

    // The stopping signal received so far, 0 when none.
    int signal();
    // Throws Interrupted when a stopping signal came.
    void checkpoint();

    // The tool's db::ReplyWaiter: returns once any of the connections' sockets is readable.
    // A signal sends the server a cancel request for every running statement, and the wait
    // goes on a short while for them to end; a server silent past the limit throws Stalled,
    // and one that does not end a cancelled statement throws Interrupted.
    void awaitAnyReply(const std::vector<PGconn*>& connections);
    // Waits until socket is ready for events (a connection being made), at most until
    // deadline; false when the deadline passed. Throws Interrupted on a signal.
    bool awaitSocket(int socket, short events, std::chrono::steady_clock::time_point deadline);
    // Waits for an output written straight into (core::ReplacingFile::Waiter): with -1, a
    // named pipe that nobody reads yet, a tenth of a second before the next try; else until
    // the descriptor takes bytes again. False once deadline has passed; throws Interrupted on
    // a signal, so that a pipe never holds a run up beyond the stopping signals.
    bool awaitOutput(int descriptor, std::chrono::steady_clock::time_point deadline);

private:
    void readSignals();
    int descriptor_ = -1;
    int signal_ = 0;
    bool cancelSent_ = false;
    std::chrono::milliseconds silenceLimit_{0};
};

} // namespace finctb::tools
