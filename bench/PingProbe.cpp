// The window's thread seen from outside its process: an X client that sends the window
// _NET_WM_PING, as a window manager does to find a hung application, and times each answer. The
// answer comes only once the window's thread has handled everything before it (painting
// included), so the longest wait is the longest the window did not answer the user.
//
//   bench_PingProbe WINDOW_ID
//
// Pings one at a time, 1 ms after each answer. Prints "ready" once it watches; each line read
// from its input ends a stretch and is answered with "probe_longest_ms=… probe_pings=…" for the
// stretch, a ping still unanswered counted for as long as it has waited. Ends at the end of its
// input. Needs a display (Xvfb), not the offscreen platform.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

class Probe {
public:
    Probe(xcb_connection_t* connection, xcb_window_t window)
        : connection_(connection), window_(window),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          protocols_(atom(connection, "WM_PROTOCOLS")), ping_(atom(connection, "_NET_WM_PING")) {
        // The application answers on the root window, to whoever listens for its structure (Qt)
        // or its children's (other toolkits).
        const std::uint32_t mask =
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    }

    // Until the input ends.
    void run() {
        std::string line;
        send();
        for (;;) {
            pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                             {STDIN_FILENO, POLLIN, 0}};
            const int timeout = answered_ ? 1 : 50;
            if (poll(fds, 2, timeout) < 0) {
                return;
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char buffer[256];
                const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (read <= 0) {
                    return;
                }
                for (ssize_t i = 0; i < read; ++i) {
                    if (buffer[i] == '\n') {
                        report();
                    }
                }
            }
            receive();
            if (xcb_connection_has_error(connection_)) {
                std::fprintf(stderr, "the display went away\n");
                return;
            }
            if (answered_ && millisecondsSince(answeredAt_) >= 1) {
                send();
            }
        }
    }

private:
    void send() {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window_;
        event.type = protocols_;
        event.data.data32[0] = ping_;
        event.data.data32[1] = ++sequence_; // the timestamp field tells the answers apart
        event.data.data32[2] = window_;
        xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        sentAt_ = Clock::now();
        answered_ = false;
    }

    void receive() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == protocols_ && message->data.data32[0] == ping_ &&
                    message->data.data32[1] == sequence_ && !answered_) {
                    longest_ = std::max(longest_, waited());
                    ++pings_;
                    answered_ = true;
                    answeredAt_ = Clock::now();
                }
            }
            std::free(event);
        }
    }

    void report() {
        const double waiting = answered_ ? 0 : waited();
        std::printf("probe_longest_ms=%.1f probe_pings=%ld\n", std::max(longest_, waiting), pings_);
        std::fflush(stdout);
        longest_ = 0;
        pings_ = 0;
        stretchStart_ = Clock::now();
    }

    // By the ping in flight, within the stretch.
    double waited() const { return millisecondsSince(std::max(sentAt_, stretchStart_)); }

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_window_t root_;
    xcb_atom_t protocols_;
    xcb_atom_t ping_;
    std::uint32_t sequence_ = 0;
    bool answered_ = true;
    Clock::time_point sentAt_;
    Clock::time_point answeredAt_;
    Clock::time_point stretchStart_;
    double longest_ = 0;
    long pings_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Probe probe(connection, xcb_window_t(std::strtoul(argv[1], nullptr, 0)));
    std::printf("ready\n");
    std::fflush(stdout);
    probe.run();
    xcb_disconnect(connection);
    return 0;
}
