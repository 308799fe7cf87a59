/*
 * Runs a loopback server on one background thread that takes connections one at a time. The
 * constructor binds, listens and opens a wake pipe before it starts the thread, so the port and
 * URLs are usable as soon as the object exists. The thread polls the listening socket and the pipe
 * together, reads each request up to its blank line, records it under the mutex, then answers and
 * closes the connection or keeps it open. Destruction wakes the thread through the pipe and joins
 * it before closing the descriptors it was using.
 */
#pragma once
// A small HTTP server on 127.0.0.1 (a port the system picks) for the HTTP client's
// tests. Paths: "/missing..." answers 404, "/hang..." accepts and never answers, any
// other path answers 200 with the body "hello <path>". Nothing leaves the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        // The kernel's choice of port is known only to the socket, so it is read back into addr,
        // in network byte order.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listen_, 16);
        if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        // One byte makes wake_[0] readable, which ends the endless poll in serve() so that the
        // join can return.
        if (write(wake_[1], "x", 1) != 1) {}
        thread_.join();
        // The server thread fills held_ without the mutex, so it is touched here only after the
        // join.
        for (int fd : held_) close(fd);
        close(listen_);
        close(wake_[0]);
        close(wake_[1]);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // "GET /path" of every request read so far, in arrival order.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // A loopback port with nothing listening on it.
    static int closedPort() {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        // The socket was bound but never put into the listening state.
        close(fd);
        return ntohs(addr.sin_port);
    }

private:
    void serve() {
        for (;;) {
            pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            // The pipe is tested first, so shutdown wins over a connection waiting at the same
            // moment.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) answer(fd);
        }
    }
    void answer(int fd) {
        std::string in;
        char buf[2048];
        // The blank line may arrive split over several reads, so the whole buffer is searched each
        // time. Five seconds of silence, a closed peer or an error ends the loop, and what did
        // arrive is still recorded.
        while (in.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
        }
        std::string line = in.substr(0, in.find("\r\n"));
        std::string method = line.substr(0, line.find(' '));
        std::string path = line.size() > method.size() ? line.substr(method.size() + 1) : "";
        // "GET /a HTTP/1.1" gives method "GET", then "/a HTTP/1.1", cut here to "/a".
        path = path.substr(0, path.find(' '));
        {
            // Recorded before the reply is sent, so a client that has its answer will find its
            // request in requests().
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(method + " " + path);
        }
        if (path.rfind("/hang", 0) == 0) {
            held_.push_back(fd);
            return;
        }
        bool missing = path.rfind("/missing", 0) == 0;
        std::string body = missing ? "no such page" : "hello " + path;
        std::string out = std::string(missing ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                          "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
        if (write(fd, out.data(), out.size()) < 0) {}
        close(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::vector<int> held_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace tw::test
