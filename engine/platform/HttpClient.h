#pragma once
// The asynchronous HTTP client: requests go to one worker thread and are sent one at a
// time in the order given; each response is handed back through the main-thread task
// queue, so callbacks run during a frame, in order, on the main thread.
//
// A request (and the callback target it keeps) is released on the main thread only,
// after its callback has run, or when the client shuts down or the task queue is
// cleared first.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/platform/HttpRequest.h"

namespace tw {

class HttpClient {
public:
    // The process-wide client (lives until exit).
    static HttpClient& instance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Retains the request; returns at once. Main thread.
    void send(HttpRequest* request);

    // Seconds; they apply to requests sent afterwards.
    void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    double connectTimeout() const { return connectTimeout_; }
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }

    // Requests sent whose callbacks have not run yet.
    size_t inFlight() const { return inFlight_; }

    // Aborts the transfer under way, drops the queue and stops the worker; the callbacks
    // of dropped requests never run. `send` afterwards starts a new worker.
    void shutdown();

private:
    struct Job;
    struct Link;  // what posted tasks share with the client, which may be gone by then
    void run();
    void deliver(Job& job);

    double connectTimeout_ = 30;
    double timeout_ = 60;
    size_t inFlight_ = 0;
    std::shared_ptr<Link> link_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Job>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace tw
