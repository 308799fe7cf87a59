#pragma once
// A screen-view hit: a reporting screen adds one of these as its child and calls
// call_google_analytics with its screen name. The hit is one GET through the engine's
// asynchronous HTTP client; the response is only logged. No queue, no retry.
//
// The endpoint and property id are build settings that the hosts' --analytics and
// --property-id override. With no endpoint the URL is built and logged, never sent.
#include <string>

#include "engine/scene/Layer.h"

namespace tw {
class HttpClient;
class HttpResponse;
}

class GoogleAnalytics : public tw::Layer {
public:
    // Autoreleased; null only when the layer cannot be initialised.
    static GoogleAnalytics* create();

    void call_google_analytics(const char* screenName);
    // The request's callback; a null response is ignored.
    void onHttpRequestCompleted(tw::HttpClient* client, tw::HttpResponse* response);

    // The hit's URL for `screenName` with the given endpoint and property id.
    static std::string hitUrl(const std::string& endpoint, const std::string& propertyId,
                              const char* screenName);
    // The endpoint and property id in force: the host's options, else the build's.
    static std::string endpoint();
    static std::string propertyId();

protected:
    GoogleAnalytics();
    bool init();
    void createActor() {}
};
