/*
 * Runs HTTP transfers on one worker thread and hands the results back on the main thread. The main
 * thread copies a request into a Job and queues it under the mutex; run takes jobs one by one,
 * performs them with libcurl and posts each to the task queue, where deliver builds the response
 * and calls back. A Link shared with the posted tasks tells them whether their client still wants
 * the result, and carries the abort flag into a running transfer. Shutdown stops and joins the
 * worker before it cuts that Link, and a later send starts a new worker.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <atomic>

#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "engine/platform/TaskQueue.h"

namespace tw {
namespace {

// A response larger than this is cut off and reported; nothing the game asks for
// comes close.
constexpr size_t kMaxBody = size_t(32) << 20;

// What the libcurl callbacks below collect for one transfer; each receives it as its user pointer.
struct Transfer {
    std::vector<char> body;
    std::vector<std::string> headers;
    bool tooLarge = false;
    // Points into the worker's Link, which run keeps alive for as long as it loops.
    const std::atomic<bool>* abort = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A body of exactly 33554432 bytes still passes. Returning fewer bytes than were offered makes
    // libcurl fail the transfer, and the flag lets run report the real cause.
    if (t->body.size() + n > kMaxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

// libcurl passes one line per call, the status line included. The blank line that ends the headers
// is empty once stripped and is not stored.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) t->headers.push_back(std::move(line));
    return n;
}

// A non-zero result makes libcurl abort. The join in shutdown therefore waits until libcurl next
// calls this.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->abort->load() ? 1 : 0;
}

// Rounds to the nearest millisecond: 0.0015 gives 2. Zero and negative times give 0, which libcurl
// takes as no limit for the whole transfer and as its built-in default for connecting.
long millis(double seconds) { return seconds <= 0 ? 0 : static_cast<long>(seconds * 1000 + 0.5); }

}  // namespace

const char* HttpRequest::methodName(Method m) {
    switch (m) {
        case Method::Get: return "GET";
        case Method::Post: return "POST";
        case Method::Put: return "PUT";
        case Method::Delete: return "DELETE";
    }
    return "GET";
}

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    r->autorelease();
    return r;
}

// When both a target with a selector and a function are set, deliver calls only the target.
void HttpRequest::setResponseCallback(Ref* target, HttpResponseSelector selector) {
    target_ = RefPtr<Ref>::retain(target);
    selector_ = selector;
}

void HttpRequest::setResponseCallback(std::function<void(HttpClient*, HttpResponse*)> callback) {
    callback_ = std::move(callback);
}

// One Link serves one worker's lifetime: shutdown replaces it, so late tasks of a stopped worker
// cannot reach the client through the new one. The abort flag is atomic because the worker reads
// it without the mutex.
struct HttpClient::Link {
    HttpClient* client;  // null once the client is gone; main thread only
    std::atomic<bool> abort{false};
};

// Everything the worker reads is a plain copy made on the main thread; the request
// itself is only carried along (moved, never retained or released) off the main thread.
struct HttpClient::Job {
    RefPtr<HttpRequest> request;
    HttpRequest::Method method;
    std::string url, body;
    std::vector<std::string> headers;
    long connectMs = 0, totalMs = 0;

    // From here on the worker fills in the fields, and deliver reads them after the job has been
    // posted.
    long status = 0;
    bool transferred = false;
    std::string error;
    Transfer transfer;
};

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    // Not thread-safe by libcurl's rules, so done here, on the main thread, before any
    // worker exists. Repeated calls are counted by libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    link_ = std::make_shared<Link>();
    link_->client = this;
}

HttpClient::~HttpClient() {
    shutdown();
    // shutdown has just installed a fresh Link pointing at this client, so it is cleared once
    // more.
    link_->client = nullptr;
    curl_global_cleanup();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto job = std::make_unique<Job>();
    job->request = RefPtr<HttpRequest>::retain(request);
    job->method = request->method();
    job->url = request->url();
    job->body = request->body();
    job->headers = request->headers();
    job->connectMs = millis(connectTimeout_);
    job->totalMs = millis(timeout_);
    EventLog::instance().record("http", {{"method", std::string(HttpRequest::methodName(job->method))},
                                         {"url", job->url}});
    ++inFlight_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The worker starts with the first request, or with the first after a shutdown, which
        // leaves stopping_ true. It needs this mutex before it can look at the queue, so it cannot
        // miss the job pushed below.
        if (!worker_.joinable()) {
            stopping_ = false;
            link_->abort = false;
            worker_ = std::thread([this] { run(); });
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HttpClient::shutdown() {
    // The queued jobs are moved out under the lock but destroyed after it is released, so
    // destructors run by letting go of requests do not execute with the mutex held.
    std::deque<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        link_->abort = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    // Joined without the mutex, which the worker needs to see stopping_. The job it was working on
    // is still posted, so the Link is cut only after this.
    if (worker_.joinable()) worker_.join();
    dropped.clear();  // releases requests here, on the main thread
    // Tasks already posted find the link cut and drop their responses.
    auto old = link_;
    old->client = nullptr;
    link_ = std::make_shared<Link>();
    link_->client = this;
    inFlight_ = 0;
}

void HttpClient::run() {
    CURL* curl = curl_easy_init();
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        link = link_;
    }
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued work.
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        char errbuf[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (auto& h : job->headers) headers = curl_slist_append(headers, h.c_str());
        job->transfer.abort = &link->abort;
        if (curl) {
            // Clears the options of the previous job, such as a custom PUT verb, but keeps open
            // connections for reuse.
            curl_easy_reset(curl);
            curl_easy_setopt(curl, CURLOPT_URL, job->url.c_str());
            // Keeps libcurl from using signals for timeouts, which is unsafe with several threads.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            // Loopback never goes through a proxy, whatever the environment says.
            curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job->connectMs);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job->totalMs);
            curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job->transfer);
            curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
            curl_easy_setopt(curl, CURLOPT_HEADERDATA, &job->transfer);
            // Without this libcurl never calls onProgress, and a running transfer could not be
            // aborted.
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job->transfer);
            if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            switch (job->method) {
                case HttpRequest::Method::Get: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
                case HttpRequest::Method::Post:
                case HttpRequest::Method::Put:
                    // The post fields below make this a POST; the custom request changes only the
                    // verb that is sent.
                    if (job->method == HttpRequest::Method::Put) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
                    // The explicit size lets the body contain zero bytes. libcurl does not copy
                    // the data, so job->body must stay unchanged until the transfer ends.
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job->body.size()));
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job->body.data());
                    break;
                case HttpRequest::Method::Delete: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
            }
            CURLcode rc = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job->status);
            // Kept apart from the status because either can fail alone: a 404 is a completed
            // transfer, while an oversized body may come with status 200.
            job->transferred = rc == CURLE_OK;
            // Tested first, since libcurl itself would report only a generic write error.
            if (job->transfer.tooLarge)
                job->error = "the response is larger than " + std::to_string(kMaxBody) + " bytes";
            else if (rc != CURLE_OK)
                job->error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
            else if (job->status != 200)
                job->error = "HTTP status " + std::to_string(job->status);
        } else {
            job->error = "the HTTP library could not start a transfer";
        }
        curl_slist_free_all(headers);
        // The task is the job's only owner from here on, so the request is released on
        // the main thread whether the task runs or is cleared away.
        std::shared_ptr<Job> shared(std::move(job));
        // The shared pointer makes the lambda copyable, which a unique_ptr capture would not
        // allow.
        TaskQueue::instance().post([link, shared = std::move(shared)]() mutable {
            if (link->client) link->client->deliver(*shared);
        });
    }
    if (curl) curl_easy_cleanup(curl);
}

// The request is already off the in-flight count when its callback runs, so a callback that reads
// inFlight does not see itself.
void HttpClient::deliver(Job& job) {
    if (inFlight_ > 0) --inFlight_;
    HttpRequest* request = job.request.get();
    auto response = RefPtr<HttpResponse>::adopt(new HttpResponse(request));
    response->status_ = job.status;
    response->succeeded_ = job.transferred && job.status == 200;
    response->error_ = std::move(job.error);
    response->body_ = std::move(job.transfer.body);
    response->headers_ = std::move(job.transfer.headers);
    EventLog::instance().record("http", {{"url", job.url},
                                         {"status", static_cast<int64_t>(job.status)},
                                         {"ok", response->succeeded_}});
    Ref* target = request->target_.get();
    const HttpResponseSelector selector = request->selector_;
    if (target && selector)
        (target->*selector)(this, response.get());
    else if (request->callback_)
        request->callback_(this, response.get());
    // The callback has run: the request lets go of its target now, even if someone
    // keeps the request.
    request->target_.reset();
    request->callback_ = nullptr;
}

}  // namespace tw
