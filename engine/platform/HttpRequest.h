#pragma once
// One HTTP request and its response, as the asynchronous client carries them.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace tw {

class HttpClient;
class HttpResponse;

using HttpResponseSelector = void (Ref::*)(HttpClient*, HttpResponse*);
template <class T>
HttpResponseSelector httpResponseSelector(void (T::*m)(HttpClient*, HttpResponse*)) {
    return static_cast<HttpResponseSelector>(m);
}

class HttpRequest : public Ref {
public:
    enum class Method { Get, Post, Put, Delete };

    // Autoreleased. (`new HttpRequest` gives one the caller owns and releases.)
    static HttpRequest* create();
    HttpRequest() = default;

    // Fixed once the request is handed to the client.
    void setMethod(Method m) { method_ = m; }
    Method method() const { return method_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }
    void setBody(std::string body) { body_ = std::move(body); }
    const std::string& body() const { return body_; }
    // Whole lines, "Name: value".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& headers() const { return headers_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& tag() const { return tag_; }

    // The target is retained until its callback has run (or the request is dropped).
    void setResponseCallback(Ref* target, HttpResponseSelector selector);
    // For callers without a Ref target.
    void setResponseCallback(std::function<void(HttpClient*, HttpResponse*)> callback);
    Ref* target() const { return target_.get(); }

    static const char* methodName(Method m);

private:
    friend class HttpClient;
    Method method_ = Method::Get;
    std::string url_;
    std::string body_;
    std::vector<std::string> headers_;
    std::string tag_;
    RefPtr<Ref> target_;
    HttpResponseSelector selector_ = nullptr;
    std::function<void(HttpClient*, HttpResponse*)> callback_;
};

class HttpResponse : public Ref {
public:
    // The response keeps its request (and so the request's target) alive.
    explicit HttpResponse(HttpRequest* request) : request_(RefPtr<HttpRequest>::retain(request)) {}

    HttpRequest* request() const { return request_.get(); }
    const std::string& tag() const { return request_->tag(); }
    // 0 when no HTTP answer came back (refused, timed out, bad URL...).
    long statusCode() const { return status_; }
    // The transfer worked and the server answered 200.
    bool succeeded() const { return succeeded_; }
    // Why it did not succeed: the transfer's error, or the status line's meaning.
    const std::string& errorBuffer() const { return error_; }
    const std::vector<char>& responseData() const { return body_; }
    std::string responseText() const { return std::string(body_.begin(), body_.end()); }
    const std::vector<std::string>& responseHeaders() const { return headers_; }

private:
    friend class HttpClient;
    RefPtr<HttpRequest> request_;
    long status_ = 0;
    bool succeeded_ = false;
    std::string error_;
    std::vector<char> body_;
    std::vector<std::string> headers_;
};

}  // namespace tw
