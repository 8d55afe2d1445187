// A stand-in for the MP3 encoder in batch tests. Called like the encoder: options first, then the
// input path and the output path. It prints the encoder's banner and frame status lines on its
// error output, writes an output file and ends with a chosen code.
//
// Behaviour comes from key=value settings, read in this order (later wins):
//   1. environment variables FAKE_ENCODER_<KEY> (key in upper case);
//   2. a control file: $FAKE_ENCODER_CONTROL, else the program's own path + ".control";
//      lines "key=value"; a line "[text]" starts a section that applies only to inputs whose
//      file name contains text; "#" starts a comment line.
// Keys:
//   frames=N     total frame count shown (default 100); 0 prints the count-less line only
//   lines=N      number of status lines after the first (default 10)
//   delay_ms=N   pause before each status line (default 0)
//   tail_ms=N    pause after the last line, before ending (default 0)
//   size=N       bytes written to the output, spread over the status lines (default 300000);
//                -1 writes no output file at all
//   copy=1       copy the input to the output instead (size is then ignored)
//   garbage=1    write filler bytes that are no MPEG audio instead of the frame chain
//   crash=1      die by SIGABRT halfway through the status lines, the output half written
//   id3v2=N      begin the output with an ID3v2 tag of N bytes in all (N >= 10)
//   id3v1=1      end the output with a 128-byte ID3v1 tag
//   exit=N       exit code (default 0)
//   log=PATH     append "start<TAB>pid<TAB>nice<TAB>arg..." and "end<TAB>pid<TAB>code" lines
//   hold=PATH    after the first status line, before the output is opened, wait until a file
//                exists at PATH (the test's signal to go on)
//   hold_line=N  with hold: wait after the status line with frame count N*frames/lines instead
//                (the output is open then)
// An input that cannot be opened makes it fail with code 1, as the encoder does.
// An input or output given as "/dev/fd/N" (a descriptor handed over) is known by the name that
// descriptor leads to: sections match it and the start line logs it, and then a line
// "handed<TAB>pid<TAB>input<TAB>output" logs the two as given.
#include "fakeaudio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using Settings = std::map<std::string, std::string>;

static void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= size_t(n);
    }
}

static void say(const std::string &text)
{
    writeAll(2, text.data(), text.size());
}

static std::string baseName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static void readEnvironment(Settings &settings)
{
    static const char *keys[] = {"frames", "lines", "delay_ms", "tail_ms", "size", "copy",
                                 "id3v2",  "id3v1", "exit",     "log",  "garbage", "crash", "hold", "hold_line"};
    for (const char *key : keys) {
        std::string name = "FAKE_ENCODER_";
        for (const char *p = key; *p; ++p)
            name += char(toupper(*p));
        if (const char *value = getenv(name.c_str()))
            settings[key] = value;
    }
}

static void readControlFile(const std::string &path, const std::string &inputName, Settings &settings)
{
    std::ifstream file(path);
    std::string line;
    bool applies = true;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[' && line.back() == ']') {
            applies = inputName.find(line.substr(1, line.size() - 2)) != std::string::npos;
            continue;
        }
        const size_t eq = line.find('=');
        if (applies && eq != std::string::npos)
            settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

// The name the descriptor behind "/dev/fd/N" leads to; any other path as it is.
static std::string resolved(const std::string &path)
{
    if (path.rfind("/dev/fd/", 0) != 0)
        return path;
    char target[4096];
    const std::string link = "/proc/self/fd/" + path.substr(8);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : path;
}

static long long number(const Settings &settings, const std::string &key, long long fallback)
{
    auto it = settings.find(key);
    return it == settings.end() || it->second.empty() ? fallback : atoll(it->second.c_str());
}

static void logLine(const Settings &settings, const std::string &text)
{
    auto it = settings.find("log");
    if (it == settings.end() || it->second.empty())
        return;
    const int fd = open(it->second.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string line = text + "\n";
    writeAll(fd, line.data(), line.size());
    close(fd);
}

static std::string statusLine(long long current, long long total)
{
    char head[64];
    const int percent = total > 0 ? int(current * 100 / total) : 0;
    snprintf(head, sizeof head, "%6lld/%-6lld", current, total);
    char tail[32];
    snprintf(tail, sizeof tail, percent < 100 ? " (%2d%%)|" : "(%3d%%)|", percent);
    return std::string(head) + tail + "    0:00/    0:00|    0:00/    0:00|   25.000x|    0:00 ";
}

static std::string tagBlock(long long total)
{
    // "ID3", version 3.0, no flags, syncsafe size of what follows the header, zero padding.
    const long long body = total - 10;
    std::string tag = "ID3";
    tag += char(3);
    tag += char(0);
    tag += char(0);
    tag += char((body >> 21) & 0x7F);
    tag += char((body >> 14) & 0x7F);
    tag += char((body >> 7) & 0x7F);
    tag += char(body & 0x7F);
    tag.append(size_t(body), '\0');
    return tag;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        say("fake_encoder: input and output paths expected\n");
        return 1;
    }
    const std::string input = argv[argc - 2];
    const std::string output = argv[argc - 1];

    Settings settings;
    readEnvironment(settings);
    const char *control = getenv("FAKE_ENCODER_CONTROL");
    readControlFile(control ? control : std::string(argv[0]) + ".control", baseName(resolved(input)), settings);

    std::string start = "start\t" + std::to_string(getpid()) + "\t" + std::to_string(getpriority(PRIO_PROCESS, 0));
    for (int i = 1; i < argc; ++i)
        start += std::string("\t") + (i >= argc - 2 ? resolved(argv[i]) : std::string(argv[i]));
    logLine(settings, start);
    if (resolved(input) != input || resolved(output) != output)
        logLine(settings, "handed\t" + std::to_string(getpid()) + "\t" + input + "\t" + output);

    const long long frames = number(settings, "frames", 100);
    const long long lines = std::max(1LL, number(settings, "lines", 10));
    const long long delayMs = number(settings, "delay_ms", 0);
    const long long tailMs = number(settings, "tail_ms", 0);
    const long long size = number(settings, "size", 300000);
    const bool copy = number(settings, "copy", 0) != 0;
    const long long id3v2 = number(settings, "id3v2", 0);
    const bool id3v1 = number(settings, "id3v1", 0) != 0;
    const int exitCode = int(number(settings, "exit", 0));
    const bool garbage = number(settings, "garbage", 0) != 0;
    const bool crash = number(settings, "crash", 0) != 0;

    say("LAME 3.100 64bits (http://lame.sf.net)\n");
    std::string data;
    {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            say("Could not find \"" + input + "\".\n");
            logLine(settings, "end\t" + std::to_string(getpid()) + "\t1");
            return 1;
        }
        if (copy) {
            std::ostringstream all;
            all << in.rdbuf();
            data = all.str();
        }
    }
    if (!copy && size > 0)
        data = garbage ? std::string(size_t(size), '\x55') : FakeEncoderAudio(size_t(size));
    if (id3v2 >= 10)
        data = tagBlock(id3v2) + data;
    if (id3v1)
        data += "TAG" + std::string(125, ' ');

    say("Encoding " + input + " to " + output + "\n");
    say("Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (11x) 128 kbps qval=3\n");
    say("\r    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \n");
    say("     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :  \r");

    const auto hold = settings.find("hold");
    const auto holdLine = settings.find("hold_line");
    const long long holdAt = holdLine != settings.end() ? std::atoll(holdLine->second.c_str()) : -1;
    const auto waitForHold = [&] {
        if (hold != settings.end() && !hold->second.empty()) {
            while (access(hold->second.c_str(), F_OK) != 0)
                usleep(10000);
        }
    };
    if (holdAt < 0)
        waitForHold();

    int fd = -1;
    if (copy || size >= 0) {
        fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            say("Could not create \"" + output + "\".\n");
            logLine(settings, "end\t" + std::to_string(getpid()) + "\t1");
            return 1;
        }
    }
    size_t written = 0;
    for (long long k = 0; frames > 0 && k <= lines; ++k) {
        if (delayMs > 0)
            usleep(useconds_t(delayMs * 1000));
        say(statusLine(frames * k / lines, frames) + (k == lines ? "\n" : "\r"));
        if (k == holdAt)
            waitForHold();
        if (fd >= 0) {
            const size_t goal = size_t((long double)data.size() * (k + 1) / (lines + 1));
            writeAll(fd, data.data() + written, goal - written);
            written = goal;
        }
        if (crash && k == lines / 2) {
            std::signal(SIGABRT, SIG_DFL);
            std::raise(SIGABRT);
        }
    }
    if (fd >= 0) {
        writeAll(fd, data.data() + written, data.size() - written);
        close(fd);
    }
    if (tailMs > 0)
        usleep(useconds_t(tailMs * 1000));
    logLine(settings, "end\t" + std::to_string(getpid()) + "\t" + std::to_string(exitCode));
    return exitCode;
}
