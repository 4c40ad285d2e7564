#include "cli/ServeCommand.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "online/CertificateService.h"
#include "online/FolderAccess.h"
#include "online/ServicePolicy.h"

namespace {

// How often the service looks for callbacks that decisions made elsewhere left to it.
constexpr std::chrono::seconds CallbackLookInterval(3);

// The log: one line per event, stamped in UTC, whole lines from every thread.
class ServiceLog {
public:
    explicit ServiceLog(std::ostream& out) : m_out(out) {}
    void operator()(const std::string& line)
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_out << stamp << ' ' << line << std::endl;
    }

private:
    std::ostream& m_out;
    std::mutex m_mutex;
};

} // namespace

int RunServe(const ServeOptions& options, std::ostream& errors)
{
    std::string host;
    int port = 0;
    if (!SplitListen(options.listen, host, port)) {
        errors << "--listen: \"" << options.listen << "\" is not HOST:PORT\n";
        return 2;
    }
    // The signals that end the service reach only the thread that waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServiceLog log(errors);
    const auto write = [&log](const std::string& line) { log(line); };
    try {
        // The settings name their files relative to the folder, as the command line reads them
        // in its working directory: the service works in the folder, once its own files are read.
        FolderAccess folder(".", options.lockWaitSeconds);
        CertificateService service(folder, ServicePolicy::Load(options.policy), write);
        service.CallBackWith(options.tls);
        TlsService listener(options.tls, service, write);
        if (chdir(options.folder.c_str()) != 0) {
            errors << "The service cannot start: the folder " << options.folder << " cannot be entered.\n";
            return 1;
        }
        const int bound = listener.Bind(host, port);
        log("listening on https://" + host + ":" + std::to_string(bound) + " for the folder " + options.folder);
        // Set once Serve has returned: the threads beside it end on it.
        std::mutex endGuard;
        std::condition_variable endSignal;
        bool ended = false;
        const auto hasEnded = [&] {
            const std::lock_guard<std::mutex> lock(endGuard);
            return ended;
        };
        // The callbacks that failed before are made again once the service listens; then,
        // every few seconds, those that decisions made elsewhere left to the service.
        std::thread callbacks([&] {
            service.DeliverCallbacks(CertificateService::Due::Every);
            std::unique_lock<std::mutex> lock(endGuard);
            while (!endSignal.wait_for(lock, CallbackLookInterval, [&] { return ended; })) {
                lock.unlock();
                service.DeliverCallbacks(CertificateService::Due::Untried);
                lock.lock();
            }
        });
        std::thread stopper([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            // A signal that comes before the listener accepts stops it as soon as it does.
            while (!listener.Running() && !hasEnded())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            listener.Stop();
        });
        const bool served = listener.Serve();
        {
            const std::lock_guard<std::mutex> lock(endGuard);
            ended = true;
        }
        endSignal.notify_all();
        // A listener that failed by itself still ends its waiting thread.
        if (!served)
            kill(getpid(), SIGTERM);
        stopper.join();
        callbacks.join();
        log(served ? "stopped" : "the listener failed");
        return served ? 0 : 1;
    } catch (const std::exception& failure) {
        errors << "The service cannot start: " << failure.what() << '\n';
        return 1;
    }
}
