/*
 * Turns stopping signals and the passing of time into exceptions or return values at points where
 * the run can unwind. The constructor blocks the signals and opens a descriptor for them, which
 * the waits poll beside the sockets or outputs they wait for. The first signal read stays in
 * signal_, so later checkpoints and waits still see it.
 */
#include "RunControl.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace finctb::tools {

namespace {

using Clock = std::chrono::steady_clock;

// How long a cancelled statement may take to end before the run stops waiting for it.
constexpr std::chrono::seconds kCancelGrace{5};

sigset_t stoppingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// A deadline already past gives 0, which makes poll return at once, and -1 makes it wait without
// limit. The cap of 86,400,000 ms keeps the cast to int from overflowing.
int pollMilliseconds(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

// Asks the server to cancel what the connection runs. PQcancel waits for the server to take
// the request, which a stopped server never does, so it runs on a thread of its own that the
// run does not wait for.
void sendCancel(PGconn* connection)
{
    PGcancel* cancel = PQgetCancel(connection);
    if (!cancel)
        return;
    // The thread owns cancel and frees it; it never touches the connection, which may be closed
    // meanwhile.
    std::thread([cancel] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }).detach();
}

} // namespace

RunControl::RunControl()
{
    const sigset_t set = stoppingSignals();
    // Unblocked, these signals would take their default action and end the process instead of
    // waiting to be read.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    descriptor_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

RunControl::~RunControl()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void RunControl::readSignals()
{
    signalfd_siginfo info;
    // The descriptor does not block, so the loop ends once nothing is pending. The first signal
    // wins: SIGTERM followed by SIGINT leaves 15.
    while (descriptor_ >= 0 && ::read(descriptor_, &info, sizeof info) == sizeof info)
        if (signal_ == 0)
            signal_ = int(info.ssi_signo);
}

int RunControl::signal()
{
    readSignals();
    return signal_;
}

void RunControl::checkpoint()
{
    if (signal() != 0)
        throw Interrupted{signal_};
}

void RunControl::awaitAnyReply(const std::vector<PGconn*>& connections)
{
    Clock::time_point deadline =
        silenceLimit_.count() > 0 ? Clock::now() + silenceLimit_ : Clock::time_point::max();
    // cancelSent_ outlives the call: a later wait sends no second request, yet its deadline is
    // still cut to the grace period.
    const auto cancelAll = [&] {
        if (!cancelSent_)
            for (PGconn* connection : connections)
                sendCancel(connection);
        cancelSent_ = true;
        deadline = Clock::now() + kCancelGrace;
    };
    if (signal() != 0)
        cancelAll();
    std::vector<pollfd> watched;
    for (;;) {
        watched.clear();
        for (PGconn* connection : connections)
            watched.push_back({PQsocket(connection), POLLIN, 0});
        // The signal entry goes last, so that watched[i] keeps matching connections[i] below.
        const bool watchSignals = signal_ == 0 && descriptor_ >= 0;
        if (watchSignals)
            watched.push_back({descriptor_, POLLIN, 0});
        const int ready =
            ::poll(watched.data(), nfds_t(watched.size()), pollMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return; // libpq finds out what is wrong with the socket
        if (ready == 0) {
            if (signal_ != 0)
                throw Interrupted{signal_};
            throw Stalled{
                int(std::chrono::duration_cast<std::chrono::seconds>(silenceLimit_).count())};
        }
        if (watchSignals && (watched.back().revents & POLLIN)) {
            readSignals();
            if (signal_ != 0)
                cancelAll();
            // A socket that became readable too is not lost: the next poll reports it at once.
            continue;
        }
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (watched[i].revents != 0)
                return;
    }
}

bool RunControl::awaitSocket(int socket, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd watched[2] = {{socket, events, 0}, {descriptor_, POLLIN, 0}};
        const int ready = ::poll(watched, descriptor_ >= 0 ? 2 : 1, pollMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return false;
        if (ready > 0 && descriptor_ >= 0 && (watched[1].revents & POLLIN))
            checkpoint();
        // A failed poll also counts as ready, leaving the caller's next step on the socket to meet
        // the error.
        return true;
    }
}

bool RunControl::awaitOutput(int descriptor, Clock::time_point deadline)
{
    checkpoint();
    if (Clock::now() >= deadline)
        return false;
    // With no descriptor and 30 ms left, this waits 30 ms, not 100.
    const Clock::time_point until =
        descriptor < 0 ? std::min(deadline, Clock::now() + std::chrono::milliseconds(100))
                       : deadline;
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {descriptor, POLLOUT, 0}};
    int ready;
    do
        ready = ::poll(watched, descriptor < 0 ? 1 : 2, pollMilliseconds(until));
    while (ready < 0 && errno == EINTR);
    // A signal that arrived during the wait takes precedence over a timeout or a ready output.
    checkpoint();
    if (descriptor < 0)
        return Clock::now() < deadline;
    return ready != 0; // writable, or an error the next write reports
}

} // namespace finctb::tools
