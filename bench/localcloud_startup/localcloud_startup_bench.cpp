// Prints how long localcloud takes to listen, to answer its first request, and to stop on SIGTERM.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

bool runOnce(Sample& sample)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = LOCALCLOUD_PROGRAM;
    std::string portFlag = "--port";
    std::string port = "0";
    char* argv[] = { program.data(), portFlag.data(), port.data(), nullptr };
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    sample.listening = millis(Clock::now() - start);
    const int boundPort = std::stoi(line.substr(line.rfind(':') + 1));
    httplib::Client client("127.0.0.1", boundPort);
    const auto answer = client.Get("/public/check_health.json");
    sample.firstAnswer = millis(Clock::now() - start);
    const auto stopAt = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    sample.stopped = millis(Clock::now() - stopAt);
    close(pipeFds[0]);
    return answer && answer->status == 200 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void print(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-34s median %7.1f ms   max %7.1f ms\n", what, values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> listening, firstAnswer, stopped;
    for (int i = 0; i < runs; ++i) {
        Sample sample;
        if (!runOnce(sample)) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        listening.push_back(sample.listening);
        firstAnswer.push_back(sample.firstAnswer);
        stopped.push_back(sample.stopped);
    }
    std::printf("localcloud, %d runs\n", runs);
    print("start to listening line", listening);
    print("start to first answer", firstAnswer);
    print("SIGTERM to exit (status 0)", stopped);
    return 0;
}
