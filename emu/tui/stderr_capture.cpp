/*
 * Swaps stderr for a pipe between start() and stop(). poll() drains it without waiting and keeps
 * each finished line for the replay; a negative read_ means no capture is on, and poll() and
 * stop() then do nothing.
 */
#include "stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace emu::tui {

void StderrCapture::start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    saved_ = dup(STDERR_FILENO);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);  // a flood is dropped, never blocks the run
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    read_ = fds[0];
}

std::optional<std::string> StderrCapture::poll() {
    if (read_ < 0) return std::nullopt;
    char buf[512];
    for (ssize_t n; (n = read(read_, buf, sizeof buf)) > 0;) partial_.append(buf, static_cast<size_t>(n));
    std::optional<std::string> last;
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos; partial_.erase(0, nl + 1)) {
        last = partial_.substr(0, nl);
        replay_ += *last + "\n";
    }
    return last;
}

void StderrCapture::stop() {
    if (read_ < 0) return;
    // Flushed and drained before stderr is switched back, or the last messages would miss the
    // replay.
    std::fflush(stderr);
    poll();
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(read_);
    read_ = -1;
    std::fputs((replay_ + partial_).c_str(), stderr);
}

}  // namespace emu::tui
