// SPDX-License-Identifier: MIT
// Quitting on signals; see QuitSignals.h.
#include "window/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

int g_signalWriteEnd = -1;

void OnQuitSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full socket already holds a byte that will quit: nothing is lost.
    [[maybe_unused]] const ssize_t n = write(g_signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool QuitOnSignals(std::function<void()> quit)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    g_signalWriteEnd = ends[0];
    const int readEnd = ends[1];
    // Lives as long as the program: the notifier belongs to the application.
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readEnd, quit = std::move(quit)] {
        char bytes[16];
        while (read(readEnd, bytes, sizeof bytes) > 0) {
        }
        quit();
    });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the program was started ignoring stays ignored: that is
        // how nohup keeps it running after its terminal closes, and how a
        // shell keeps Ctrl+C away from a job it runs in the background.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
    return true;
}
