#include "shell/demoClass.h"

#include "engine/base/Log.h"
#include "engine/platform/jni/JniSupport.h"

namespace {

// The game's activity methods all share one signature and an object result nobody uses.
void callGameActivity(const char* method) {
    tw::Jni::callStaticObject(kGameActivityClass, method, kGameActivitySignature);
}

}  // namespace

void demoClass::getInstance() {
    tw::logInfo("Open Web View......");
    callGameActivity("getInstance");
    tw::logInfo("Back Key Click");
}

void demoClass::ZorPromotion_ShowMoreButton() { callGameActivity("showMore"); }

void demoClass::ZorPromotion_HideMoreButton() { callGameActivity("hideMore"); }

void demoClass::ZorPromotion_ShowHomeScreenPopup(bool show) {
    callGameActivity(show ? "mainScreenTrue" : "mainScreenFalse");
}

// The JNI support releases the class reference it handed out once the call is made.
void demoClass::ShowFullScreenAd() { tw::Jni::callStaticVoid(kEngineActivityClass, "showInterstitialAd", "()V"); }
