// Prints how long localcloud takes to listen, to answer its first request and to stop on SIGTERM,
// against a bare server of the same HTTP library that answers the same request (bare_server.cpp).
// The two alternate for a number of pairs, which goes first alternating too; each pair's ratio is
// printed as min / median / max.
//
//   bench_localcloud_startup [pairs=10]

#include "bench/support/spread.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The spawned program gets this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Sample {
    double listening = 0;
    double firstAnswer = 0;
    double stopped = 0;
};

// Spawns the program with its standard output on a pipe and times three stretches: spawn to the
// first output line, spawn to the end of the health request, and SIGTERM to exit. Returns true
// only if the answer matched exactly and the program exited with status 0.
bool runOnce(std::vector<std::string> arguments, Sample& sample)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output goes to the pipe, standard error is discarded and the read end
    // is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copy of the write end lets read() see end of file if the child exits
    // without printing a line, instead of blocking.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string line;
    char c = 0;
    // Reads one byte at a time so nothing past the first line is consumed; the listening time is
    // taken when that line ends, or at end of file.
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    sample.listening = millis(Clock::now() - start);
    const auto colon = line.rfind(':');
    const int boundPort = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    bool answered = false;
    if (boundPort > 0) {
        httplib::Client client("127.0.0.1", boundPort);
        const auto answer = client.Get("/public/check_health.json");
        answered = answer && answer->status == 200 && answer->body == R"({"status":"ok"})";
    }
    // Counted from the spawn, so it includes the time to the listening line.
    sample.firstAnswer = millis(Clock::now() - start);
    const auto stopAt = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    sample.stopped = millis(Clock::now() - stopAt);
    close(pipeFds[0]);
    // A program ended by the signal itself is not WIFEXITED and fails the run.
    return answered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Series {
    std::vector<double> listening;
    std::vector<double> firstAnswer;
    std::vector<double> stopped;

    void add(const Sample& sample)
    {
        listening.push_back(sample.listening);
        firstAnswer.push_back(sample.firstAnswer);
        stopped.push_back(sample.stopped);
    }
};

void print(const char* what, const std::vector<double>& program, const std::vector<double>& bare)
{
    using vandrel::bench::spreadOf;
    const auto ratio = spreadOf(vandrel::bench::ratiosOf(program, bare));
    std::printf("%-28s %9.1f %9.1f   %5.2f / %5.2f / %5.2f\n", what, spreadOf(program).median, spreadOf(bare).median,
        ratio.min, ratio.median, ratio.max);
}

} // namespace

int main(int argc, char** argv)
{
    // A count of 0, a negative count or one that is not a number becomes one pair.
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // localcloud keeps its state in a data folder; each run gets a new empty one, as a test's does.
    const auto dataRoot = std::filesystem::temp_directory_path() / ("bench_localcloud_" + std::to_string(getpid()));
    Series program;
    Series bare;
    for (int pair = 0; pair < pairs; ++pair) {
        // Each pair's localcloud gets its own new subfolder; the bare server takes none.
        const std::string dataDir = (dataRoot / std::to_string(pair)).string();
        std::filesystem::create_directories(dataDir);
        // Port 0 lets the system choose; the chosen port is read back from the listening line.
        const std::vector<std::string> localcloud { LOCALCLOUD_PROGRAM, "--port", "0", "--data", dataDir };
        const std::vector<std::string> server { BARE_SERVER_PROGRAM };
        Sample ours;
        Sample theirs;
        // Alternate which goes first, so that neither always follows the other's exit.
        const bool ok = pair % 2 == 0 ? runOnce(localcloud, ours) && runOnce(server, theirs)
                                      : runOnce(server, theirs) && runOnce(localcloud, ours);
        if (!ok) {
            std::fprintf(stderr, "pair %d failed\n", pair + 1);
            std::filesystem::remove_all(dataRoot);
            return 1;
        }
        program.add(ours);
        bare.add(theirs);
    }
    std::filesystem::remove_all(dataRoot);
    std::printf("localcloud against a bare server of the same HTTP library, %d pairs\n", pairs);
    std::printf("%-28s %9s %9s   %s\n", "median ms", "localcloud", "bare", "ratio per pair min / median / max");
    print("start to listening line", program.listening, bare.listening);
    print("start to first answer", program.firstAnswer, bare.firstAnswer);
    print("SIGTERM to exit (status 0)", program.stopped, bare.stopped);
    return 0;
}
