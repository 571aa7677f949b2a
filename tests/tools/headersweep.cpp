// Sets each of the first 128 bytes of a sample image (every byte of a shorter
// one) to each of the 256 values in turn, and loads every result as a texture
// under the sample's own name, as the game would.
//
// headersweep SAMPLE... sweeps the samples in parallel, each in a process of its
// own (headersweep --one SAMPLE). It fails where one of them crashes, is stopped
// by a sanitizer or goes silent for a minute, or where one input takes more than
// a second of CPU or raises the peak memory more than 256 MiB. Each process names
// an input before it loads it; the end of a failed one's output is printed,
// which names the input it failed on.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cachescope.h"
#include "glex.h"
#include "workdir.h"

namespace {

constexpr size_t HEADER = 128;
constexpr long PEAKKIB = 256 * 1024;
constexpr double CPUSECONDS = 1.0;
constexpr int SILENTSECONDS = 60;
// A worker's output is kept to its last bytes, enough for a sanitizer's report.
constexpr size_t TAIL = 65536;

// CPU seconds and the peak memory in KiB, so far.
std::pair<double, long> used() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds(use.ru_utime) + seconds(use.ru_stime), use.ru_maxrss};
}

int sweep(const std::string& sample) {
    std::ifstream in(sample, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (original.empty()) {
        std::printf("%s: no such sample\n", sample.c_str());
        return 1;
    }
    const std::string name = std::filesystem::path(sample).filename().string();
    openglwindow(64, 64);
    workdir dir;
    dir.write(name, original);
    const auto load = [&] {
        cachescope scope;
        LoadGLTexture(name.c_str());
    };
    // The libraries' first allocations are not the inputs'.
    load();
    // The loader's own lines, one pair an input, would only slow the sweep.
    std::cout.rdbuf(nullptr);
    // Each input differs from the sample in one byte, written in place.
    const int fd = open(name.c_str(), O_WRONLY);
    const auto put = [&](size_t at, char value) {
        if (pwrite(fd, &value, 1, static_cast<off_t>(at)) != 1) {
            std::perror("pwrite");
            std::exit(2);
        }
    };
    const long base = used().second;
    long inputs = 0;
    const auto began = std::chrono::steady_clock::now();
    for (size_t at = 0; at < std::min(original.size(), HEADER); ++at) {
        for (int value = 0; value < 256; ++value) {
            if (static_cast<unsigned char>(original[at]) == value) continue;
            put(at, static_cast<char>(value));
            char input[512];
            std::snprintf(input, sizeof input, "%s: byte %zu = 0x%02x", name.c_str(), at, value);
            std::printf("%s\n", input);
            std::fflush(stdout);
            const auto before = used();
            load();
            const auto after = used();
            ++inputs;
            const double took = after.first - before.first;
            if (took > CPUSECONDS) {
                std::printf("FAILED: %s took %.2f s of CPU\n", input, took);
                return 1;
            }
            if (after.second - base > PEAKKIB) {
                std::printf("FAILED: %s raised the peak memory by %ld KiB\n", input, after.second - base);
                return 1;
            }
        }
        put(at, original[at]);
    }
    close(fd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%s: %ld inputs in %.1f s\n", name.c_str(), inputs, seconds);
    return 0;
}

struct worker {
    pid_t pid;
    int out;
    std::string sample;
    std::string tail;
    std::chrono::steady_clock::time_point heard;
    bool hung;
};

worker start(const std::string& sample) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        const char* args[] = {"headersweep", "--one", sample.c_str(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(127);
    }
    close(fds[1]);
    return worker{pid, fds[0], sample, "", std::chrono::steady_clock::now(), false};
}

// The inputs a worker's last line counts, or -1.
long counted(const std::string& tail) {
    if (tail.size() < 2) return -1;
    const size_t line = tail.find_last_of('\n', tail.size() - 2);
    long inputs = -1;
    std::sscanf(tail.c_str() + (line == std::string::npos ? 0 : line + 1), "%*[^:]: %ld inputs", &inputs);
    return inputs;
}

// The input a worker last named, from its output.
std::string lastinput(const worker& w) {
    const std::string mark = std::filesystem::path(w.sample).filename().string() + ": byte ";
    const size_t at = w.tail.rfind(mark);
    if (at == std::string::npos) return w.sample + " before its first input";
    return w.tail.substr(at, w.tail.find('\n', at) - at);
}

// Counts a passed worker's inputs; a failed one's output is printed, then the
// input it failed on, which goes to failures too.
void finish(worker& w, long& inputs, std::vector<std::string>& failures) {
    int status = 0;
    waitpid(w.pid, &status, 0);
    close(w.out);
    const long n = counted(w.tail);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && n >= 0) {
        inputs += n;
        std::printf("%s", w.tail.c_str() + w.tail.rfind('\n', w.tail.size() - 2) + 1);
        return;
    }
    std::fprintf(stderr, "%s\n", w.tail.c_str());
    const std::string input = lastinput(w);
    failures.push_back(input);
    if (w.hung)
        std::fprintf(stderr, "headersweep: FAILED on %s: silent for %d s\n", input.c_str(), SILENTSECONDS);
    else if (WIFSIGNALED(status))
        std::fprintf(stderr, "headersweep: FAILED on %s: ended by signal %d\n", input.c_str(), WTERMSIG(status));
    else
        std::fprintf(stderr, "headersweep: FAILED on %s: exit status %d\n", input.c_str(), WEXITSTATUS(status));
}

int sweepall(const std::vector<std::string>& samples) {
    // A refused huge allocation is the null the game gets there; past the RSS
    // limit, the sanitizer ends a runaway worker before the machine runs short.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") +
                                ":allocator_may_return_null=1:hard_rss_limit_mb=4096:quarantine_size_mb=16";
    setenv("ASAN_OPTIONS", options.c_str(), 1);

    const size_t most = std::max(1u, std::thread::hardware_concurrency());
    std::vector<worker> running;
    size_t next = 0;
    long inputs = 0;
    std::vector<std::string> failures;
    const auto began = std::chrono::steady_clock::now();
    while (next < samples.size() || !running.empty()) {
        while (next < samples.size() && running.size() < most) running.push_back(start(samples[next++]));
        std::vector<pollfd> fds;
        for (const worker& w : running) fds.push_back(pollfd{w.out, POLLIN, 0});
        poll(fds.data(), fds.size(), 1000);
        const auto now = std::chrono::steady_clock::now();
        for (size_t k = running.size(); k-- > 0;) {
            worker& w = running[k];
            bool ended = false;
            if (fds[k].revents) {
                char buf[TAIL];
                const ssize_t n = read(w.out, buf, sizeof buf);
                if (n > 0) {
                    w.tail.append(buf, static_cast<size_t>(n));
                    if (w.tail.size() > TAIL) w.tail.erase(0, w.tail.size() - TAIL);
                    w.heard = now;
                } else {
                    ended = true;
                }
            } else if (now - w.heard > std::chrono::seconds(SILENTSECONDS)) {
                // SDL takes SIGTERM for a quit event that a blocked decoder never reaches.
                kill(w.pid, SIGKILL);
                w.hung = true;
                ended = true;
            }
            if (ended) {
                finish(w, inputs, failures);
                running.erase(running.begin() + static_cast<long>(k));
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::string verdict = failures.empty() ? "all passed" : "FAILED on";
    for (const std::string& input : failures) verdict += (&input == &failures[0] ? " " : "; ") + input;
    std::printf("headersweep: %ld inputs of %zu samples in %.0f s, %s\n", inputs, samples.size(), seconds,
                verdict.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--one") return sweep(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: headersweep SAMPLE...\n");
        return 2;
    }
    return sweepall(std::vector<std::string>(argv + 1, argv + argc));
}
