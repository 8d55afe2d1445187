// A scriptable child for process tests. Arguments are commands, run in order:
//   out TEXT      write TEXT to standard output (no line end added)
//   err TEXT      write TEXT to error output
//   sleep MS      sleep MS milliseconds
//   exit CODE     end with CODE
//   signal N      end by signal N
//   args          print every following argument as one line of hex bytes, then end with 0
//   fds           print the open descriptor numbers, one line, blank separated
//   nice          print the process's nice value
// With no command it ends with 0 at once.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

static void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

static void writeText(int fd, const std::string &text)
{
    writeAll(fd, text.data(), text.size());
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (command == "out") {
            writeAll(1, value, strlen(value));
            ++i;
        } else if (command == "err") {
            writeAll(2, value, strlen(value));
            ++i;
        } else if (command == "sleep") {
            usleep(useconds_t(atoi(value)) * 1000);
            ++i;
        } else if (command == "exit") {
            return atoi(value);
        } else if (command == "signal") {
            signal(atoi(value), SIG_DFL);
            raise(atoi(value));
            ++i;
        } else if (command == "args") {
            static const char digits[] = "0123456789abcdef";
            std::string text = std::to_string(argc - i - 1) + "\n";
            for (int k = i + 1; k < argc; ++k) {
                for (const unsigned char *p = reinterpret_cast<const unsigned char *>(argv[k]); *p; ++p) {
                    text += digits[*p >> 4];
                    text += digits[*p & 15];
                }
                text += "\n";
            }
            writeText(1, text);
            return 0;
        } else if (command == "fds") {
            DIR *dir = opendir("/proc/self/fd");
            std::string text;
            if (dir) {
                const int own = dirfd(dir);
                while (dirent *entry = readdir(dir)) {
                    if (entry->d_name[0] == '.' || atoi(entry->d_name) == own)
                        continue;
                    text += std::string(entry->d_name) + " ";
                }
                closedir(dir);
            }
            writeText(1, text + "\n");
        } else if (command == "nice") {
            errno = 0;
            writeText(1, std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n");
        } else {
            writeText(2, "child_probe: unknown command " + command + "\n");
            return 99;
        }
    }
    return 0;
}
