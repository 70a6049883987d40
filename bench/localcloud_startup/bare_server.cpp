// The yardstick for localcloud's start-up: the same HTTP library serving the one answer the
// benchmark asks for, on a loopback port of the system's choosing, stopping on SIGTERM. It prints
// the line localcloud prints once it listens, and nothing else.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    server.Get("/public/check_health.json", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"status":"ok"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) {
        return 1;
    }
    std::atomic<bool> finished { false };
    std::thread signalWaiter([&server, &finished, signals] {
        int received = 0;
        sigwait(&signals, &received);
        // A stop before the loop has started would be lost: repeat it until serving has ended.
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::printf("bare server listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    const bool served = server.listen_after_bind();
    finished = true;
    // Serving also ends when the server fails; wake the signal thread so it can be joined.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return served ? 0 : 1;
}
