// Messages written to stderr while curses owns the terminal would garble
// it: they go to a pipe, show in the status line and are replayed at the end.
#pragma once
#include <optional>
#include <string>

namespace emu::tui {

class StderrCapture {
  public:
    void start();
    // The last complete line that arrived since the previous poll, if any.
    std::optional<std::string> poll();
    // Gives stderr back and writes everything that arrived to it.
    void stop();

  private:
    int read_ = -1, saved_ = -1;
    std::string partial_;  // an unfinished line
    std::string replay_;
};

}  // namespace emu::tui
