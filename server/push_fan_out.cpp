/*
 * Carries wake-ups between processes over two PostgreSQL connections: one belongs to the listening
 * thread, the other is used by Announce under a mutex. They are separate because the first spends
 * its time blocked in a wait. Start connects both, subscribes and only then starts the thread;
 * Stop signals an eventfd that interrupts both of the thread's waits, joins it and closes
 * everything.
 */
#include "server/push_fan_out.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "server/postgres_connection.h"

namespace server {
namespace {

constexpr const char* kListen = "LISTEN quillora_push";
// Must name the same channel as kListen, or announcements reach no listener.
constexpr const char* kNotify = "SELECT pg_notify('quillora_push', '')";
constexpr int kReconnectMillis = 500;

}  // namespace

PushFanOut::PushFanOut(std::string databaseUrl, const Logger& logger, std::function<void()> arrived)
    : _databaseUrl(std::move(databaseUrl)), _logger(logger), _arrived(std::move(arrived)) {}

PushFanOut::~PushFanOut() {
    Stop();
}

bool PushFanOut::Start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    _listening = PostgresConnection::Connect(_databaseUrl, error);
    _announcing = _listening ? PostgresConnection::Connect(_databaseUrl, error) : nullptr;
    if (!_announcing) return false;
    if (!Subscribe(*_listening)) {
        *error = "cannot listen for push messages";
        return false;
    }
    _stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_stopEvent < 0) {
        *error = "cannot make the push listener's stop event";
        return false;
    }
    _listener = std::thread([this] { Listen(); });
    return true;
}

void PushFanOut::Announce() {
    std::lock_guard lock(_announcingMutex);
    if (!_announcing) return;
    auto sent = _announcing->Execute(kNotify);
    // One retry, and only when the connection itself was lost; other errors would just repeat.
    if (!sent.Ok() && _announcing->Broken() && _announcing->Reconnect()) {
        sent = _announcing->Execute(kNotify);
    }
    if (!sent.Ok()) {
        _logger.Warning("A push message could not be announced to the other processes: " +
                        sent.Error());
    }
}

void PushFanOut::Stop() {
    if (_listener.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(_stopEvent, &one, sizeof one);
        // The thread uses the event and the listening connection until it returns, so both are
        // released only after the join.
        _listener.join();
    }
    if (_stopEvent >= 0) ::close(_stopEvent);
    _stopEvent = -1;
    _listening.reset();
    std::lock_guard lock(_announcingMutex);
    _announcing.reset();
}

bool PushFanOut::Subscribe(PostgresConnection& connection) {
    return connection.Execute(kListen).Ok();
}

bool PushFanOut::Pause(int millis) {
    pollfd stop{_stopEvent, POLLIN, 0};
    // Zero from poll means the time ran out with no stop signal. The event is not read here, so it
    // stays readable for later waits.
    return ::poll(&stop, 1, millis) == 0;
}

void PushFanOut::Listen() {
    for (;;) {
        auto notified = _listening->AwaitNotifications(_stopEvent);
        if (notified == NotificationWait::Interrupted) return;
        if (notified == NotificationWait::Notified) {
            _arrived();
            continue;
        }
        _logger.Warning("The push listener lost its database connection; reconnecting");
        // LISTEN belongs to a database session, so a new connection has to subscribe again before
        // it counts as restored.
        while (!(_listening->Reconnect() && Subscribe(*_listening))) {
            if (!Pause(kReconnectMillis)) return;
        }
        _logger.Info("The push listener is connected again");
        _arrived();
    }
}

}  // namespace server
