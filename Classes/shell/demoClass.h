#pragma once
// The game's calls into the Java host: each looks up a static Java method by class path,
// name and signature and calls it, ignoring any result. A missing class or method is
// logged by the JNI support and the call is skipped. Main thread only.

// The game's own activity class, and the engine activity class the host extends.
constexpr const char* kGameActivityClass = "com/brimtaro/Tumblewick/Tumblewick";
constexpr const char* kEngineActivityClass = "org/twengine/lib/TwActivity";
// The signature every call on the game's activity class uses.
constexpr const char* kGameActivitySignature = "()Lcom/brimtaro/Tumblewick/Tumblewick;";

class demoClass {
public:
    // The back key on the first two screens; the host decides what happens.
    static void getInstance();
    static void ZorPromotion_ShowMoreButton();
    static void ZorPromotion_HideMoreButton();
    // "mainScreenTrue" when show is true, "mainScreenFalse" otherwise.
    static void ZorPromotion_ShowHomeScreenPopup(bool show);
    static void ShowFullScreenAd();
};
