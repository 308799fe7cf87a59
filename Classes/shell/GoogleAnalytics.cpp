/*
 * Builds the URL of a screen-view hit and sends it as an HTTP GET. call_google_analytics resolves
 * the endpoint and property id, passes them to hitUrl, and hands the request to the shared HTTP
 * client. The answer comes back later in onHttpRequestCompleted, which writes it to the log and to
 * a standard stream and changes no game state.
 */
#include "shell/GoogleAnalytics.h"

#include <cstdio>
#include <string>

#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"

// Supplied with the build (see the CMake cache); empty unless set there.
#include "shell/AnalyticsDefaults.h"

namespace {
constexpr const char* kAppName = "Tumblewick";
constexpr const char* kAppId = "com.brimtaro.Tumblewick";
constexpr const char* kAppVersion = "2.1";
constexpr const char* kTag = "POST test1";
}  // namespace

GoogleAnalytics::GoogleAnalytics() {
    setTouchEnabled(true);
    createActor();
}

bool GoogleAnalytics::init() { return true; }

GoogleAnalytics* GoogleAnalytics::create() {
    auto* layer = new GoogleAnalytics();
    // A failed init deletes the layer directly, which is possible because autorelease has not been
    // called on it yet.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string GoogleAnalytics::endpoint() {
    const std::string& host = tw::hostOptions().analyticsUrl;
    return host.empty() ? std::string(TW_ANALYTICS_ENDPOINT) : host;
}

std::string GoogleAnalytics::propertyId() {
    const std::string& host = tw::hostOptions().propertyId;
    return host.empty() ? std::string(TW_ANALYTICS_PROPERTY_ID) : host;
}

std::string GoogleAnalytics::hitUrl(const std::string& endpoint, const std::string& propertyId,
                                    const char* screenName) {
    tw::Size win = tw::Director::instance().winSize();
    std::string url = endpoint;
    url += "/collect?v=1&ul=en-us&t=appview&sr=";
    // The casts drop any fraction, so a 320 x 480 window gives sr=320x480.
    url += std::to_string(static_cast<int>(win.width)) + "x" + std::to_string(static_cast<int>(win.height));
    url += "&an=";
    url += kAppName;
    url += "&a=448166238&tid=";
    url += propertyId;
    url += "&aid=";
    url += kAppId;
    url += "&cid=";
    // The cid value is the app name joined to the property id, so it is the same on each run with
    // that property id.
    url += kAppName + propertyId;
    url += "&_u=.sB&av=";
    url += kAppVersion;
    url += "&_v=ma1b3&cd=";
    // A null name leaves cd empty. The text is appended without URL escaping, so callers have to
    // pass a name that is already valid in a query string.
    url += screenName ? screenName : "";
    url += "&qt=2500&z=185";
    return url;
}

void GoogleAnalytics::call_google_analytics(const char* screenName) {
    const std::string where = endpoint();
    const std::string url = hitUrl(where, propertyId(), screenName);
    if (where.empty()) {
        // No run sends anything anywhere unless it was told where to.
        tw::logInfo("GoogleAnalytics: no collection endpoint set; hit not sent: %s", url.c_str());
        return;
    }
    tw::HttpRequest* request = new tw::HttpRequest();
    request->setMethod(tw::HttpRequest::Method::Get);
    request->setUrl(url);
    request->setTag(kTag);
    request->setResponseCallback(this, tw::httpResponseSelector(&GoogleAnalytics::onHttpRequestCompleted));
    tw::HttpClient::instance().send(request);
    request->release();
}

void GoogleAnalytics::onHttpRequestCompleted(tw::HttpClient*, tw::HttpResponse* response) {
    if (!response) return;
    const std::string& tag = response->tag();
    if (!tag.empty()) tw::logInfo("%s completed", tag.c_str());

    const int code = static_cast<int>(response->statusCode());
    char status[64];
    // snprintf cuts the text at 63 characters plus the terminator, so a long tag cannot overrun
    // the buffer.
    std::snprintf(status, sizeof status, "HTTP Status Code: %d, tag = %s", code, tag.c_str());
    tw::logInfo("response code: %d", code);
    tw::logInfo("response code: %s", status);
    if (code == 200) tw::logInfo("Success. Thank You");

    // The code is logged above this check so that failed requests show it as well.
    if (!response->succeeded()) {
        tw::logInfo("response failed");
        tw::logInfo("error buffer: %s", response->errorBuffer().c_str());
        return;
    }
    // Headless, standard output carries the driver's dumps: the body goes to the error
    // stream there so that it cannot break them.
    std::FILE* out = tw::hostOptions().headless ? stderr : stdout;
    const std::vector<char>& body = response->responseData();
    std::fputs("Http Test, dump data: ", out);
    // The body has no terminating null to rely on, so it is written by length.
    if (!body.empty()) std::fwrite(body.data(), 1, body.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}
