// localcloud: answers, on one loopback port, for every cloud service the application talks to.

#include "local_cloud.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// LOCALCLOUD_DEFAULT_SEED must expand to a string literal, because it is joined to the
// neighbouring literals at compile time.
void usage(std::ostream& out)
{
    out << "usage: localcloud [--port N] [--data DIR] [--seed FILE] [--accounts]\n"
           "  --port N     loopback port to listen on; 0 picks a free one (default 47800)\n"
           "  --data DIR   folder for uploaded objects and created records (default: a new temporary folder)\n"
           "  --seed FILE  seed data (default: " LOCALCLOUD_DEFAULT_SEED ")\n"
           "  --accounts   list the seeded sign-in accounts and exit\n";
}

// The seeded accounts are test accounts of this local peer; listing them is what they are for.
void listAccounts(const localcloud::Json& seed)
{
    // A seed without a users array prints nothing. A user prints one line for each password kind
    // held as a string, so it may print two lines or none.
    for (const auto& user : seed.value("users", localcloud::Json::array())) {
        const std::string email = user.value("email", std::string());
        const std::string role = user.value("role", std::string());
        if (user.contains("password") && user["password"].is_string()) {
            std::cout << "  " << role << ": " << email << "  password: " << user["password"].get<std::string>() << "\n";
        }
        if (user.contains("idpPassword") && user["idpPassword"].is_string()) {
            std::cout << "  " << role << " (single sign-on; company domain \"sso\"): " << email
                      << "  identity-provider password: " << user["idpPassword"].get<std::string>() << "\n";
        }
    }
}

// Accepts only a whole decimal number from 0 to 65535. "80x" fails because used stops short of the
// size, "70000" fails the range check, and text that is not a number, or that overflows, throws
// and returns false. On failure port keeps its earlier value.
bool parsePort(const std::string& text, int& port)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size() || value < 0 || value > 65535) {
            return false;
        }
        port = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int port = 47800;
    std::filesystem::path dataDir;
    std::filesystem::path seedFile = LOCALCLOUD_DEFAULT_SEED;
    bool accountsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last on the command line falls through to the
        // usage error below, because hasValue is false.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        if (arg == "--accounts") {
            accountsOnly = true;
        } else if (arg == "--port" && hasValue) {
            if (!parsePort(argv[++i], port)) {
                std::cerr << "localcloud: --port needs a number from 0 to 65535\n";
                return 2;
            }
        } else if (arg == "--data" && hasValue) {
            dataDir = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            seedFile = argv[++i];
        } else {
            usage(std::cerr);
            return 2;
        }
    }
    std::ifstream seedStream(seedFile);
    // With exceptions turned off, bad JSON gives a discarded value instead of a throw, and the
    // check below turns that into exit code 1.
    const localcloud::Json seed = localcloud::Json::parse(seedStream, nullptr, false);
    if (!seedStream || seed.is_discarded() || !seed.is_object()) {
        std::cerr << "localcloud: cannot read the seed file " << seedFile << "\n";
        return 1;
    }
    if (accountsOnly) {
        listAccounts(seed);
        return 0;
    }
    if (dataDir.empty()) {
        // mkdtemp creates the folder and overwrites the trailing XXXXXX in the buffer itself, so
        // pattern holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "localcloud-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::cerr << "localcloud: cannot create a temporary data folder\n";
            return 1;
        }
        dataDir = pattern;
    }

    // Signals are taken by one thread with sigwait, so the server threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // The mask must be set before any thread starts, because new threads inherit it. The
    // LocalCloud server is therefore constructed only after this point. With SIGPIPE ignored, a
    // write to a closed client socket returns an error instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        localcloud::LocalCloud cloud(dataDir, seed);
        const int bound = cloud.bind(port);
        if (bound < 0) {
            std::cerr << "localcloud: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        std::atomic<bool> signalled { false };
        std::atomic<bool> finished { false };
        // The signal set is captured by value, so the thread has its own copy.
        std::thread signalWaiter([&cloud, &signalled, &finished, signals] {
            int received = 0;
            sigwait(&signals, &received);
            signalled = true;
            // A signal can come before the server loop has started, when a stop would be lost:
            // repeat it until serving has ended.
            while (!finished) {
                cloud.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::cout << "localcloud listening on http://127.0.0.1:" << bound << std::endl;
        std::cerr << "localcloud: data folder " << dataDir.string() << std::endl;
        const bool served = cloud.serve();
        finished = true;
        // serve() also ends when the server fails; wake the signal thread so it can be joined.
        if (!signalled) {
            // The signal thread still blocks in sigwait. SIGTERM is blocked in that thread, so it
            // stays pending and sigwait returns. The thread then finds finished already set and
            // skips the stop loop. Without this, join would wait for ever.
            pthread_kill(signalWaiter.native_handle(), SIGTERM);
        }
        signalWaiter.join();
        return served ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "localcloud: " << error.what() << "\n";
        return 1;
    }
}
