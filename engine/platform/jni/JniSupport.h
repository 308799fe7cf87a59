#pragma once
// Calls from native code into the Java host: the Java VM kept from JNI_OnLoad, the
// environment of the calling thread (attached on first use, detached when the thread
// ends), and static-method lookup by class path, method name and signature.
//
// Classes are resolved through global references and through the class loader taken on
// a Java thread, so a lookup works from any thread, not only from threads the VM
// started. Every lookup records a "host" event {call, found}; a failed one is logged and
// the call skipped. Without a VM (desktop, headless) every call is skipped, and that is
// logged once.
#include <jni.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tw {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    // A local reference: the caller deletes it after the call (the helpers below do).
    jclass classId = nullptr;
    jmethodID methodId = nullptr;
};

class Jni {
public:
    // From JNI_OnLoad, on the Java thread loading the library: keeps the VM and that
    // thread's context class loader. Null forgets both (tests).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // A host without a Java VM (the desktop window) may play the Java side of some calls:
    // it hears every static call made while no VM is set, after the call is recorded as
    // skipped. Empty hears nothing. Set and called on the main thread.
    using JavaStandIn = std::function<void(const std::string& classPath, const std::string& method)>;
    static void setJavaStandIn(JavaStandIn standIn);
    // The calling thread's environment, attaching the thread when needed; null without
    // a VM or when attaching fails (logged).
    static JNIEnv* env();
    // On a Java thread: use the loader of `anyClass` for classes the default lookup
    // cannot see.
    static void setClassLoaderFrom(JNIEnv* env, jclass anyClass);

    // A global reference owned by the cache (never delete it); null when not found
    // (logged, pending exception cleared).
    static jclass findClass(const std::string& classPath);
    static bool getStaticMethodInfo(JniMethodInfo& info, const std::string& classPath, const std::string& method,
                                    const std::string& signature);

    // The call variants, by return type. Arguments: bool, int, int64_t, float, double,
    // std::string / const char* (passed as java.lang.String, released after the call)
    // or jobject. Each returns whether the call was made; a Java exception counts as
    // made, is logged and cleared.
    template <class... A>
    static bool callStaticVoid(const std::string& cls, const std::string& m, const std::string& sig, A&&... args);
    // The result's local reference is released: for calls whose object result is unused.
    template <class... A>
    static bool callStaticObject(const std::string& cls, const std::string& m, const std::string& sig, A&&... args);
    template <class... A>
    static std::optional<bool> callStaticBool(const std::string& cls, const std::string& m, const std::string& sig,
                                              A&&... args);
    template <class... A>
    static std::optional<int> callStaticInt(const std::string& cls, const std::string& m, const std::string& sig,
                                            A&&... args);
    template <class... A>
    static std::optional<int64_t> callStaticLong(const std::string& cls, const std::string& m, const std::string& sig,
                                                 A&&... args);
    template <class... A>
    static std::optional<float> callStaticFloat(const std::string& cls, const std::string& m, const std::string& sig,
                                                A&&... args);
    template <class... A>
    static std::optional<double> callStaticDouble(const std::string& cls, const std::string& m,
                                                  const std::string& sig, A&&... args);
    // A java.lang.String result as UTF-8 (null gives an empty string).
    template <class... A>
    static std::optional<std::string> callStaticString(const std::string& cls, const std::string& m,
                                                       const std::string& sig, A&&... args);

    static std::string toString(JNIEnv* env, jstring s);

private:
    enum class Returns { Void, Object, Bool, Int, Long, Float, Double, String };
    struct Result {
        bool made = false;
        jvalue value{};
        std::string text;
    };
    // Local references made for arguments, deleted after the call.
    struct Args {
        std::vector<jvalue> values;
        std::vector<jobject> locals;
        JNIEnv* env = nullptr;
        bool ok = true;
    };
    static Result call(Returns kind, const std::string& cls, const std::string& m, const std::string& sig, Args& args);
    static void push(Args& a, bool v) { a.values.push_back(jvalue{.z = static_cast<jboolean>(v)}); }
    static void push(Args& a, int v) { a.values.push_back(jvalue{.i = v}); }
    static void push(Args& a, int64_t v) { a.values.push_back(jvalue{.j = v}); }
    static void push(Args& a, float v) { a.values.push_back(jvalue{.f = v}); }
    static void push(Args& a, double v) { a.values.push_back(jvalue{.d = v}); }
    static void push(Args& a, jobject v) { a.values.push_back(jvalue{.l = v}); }
    static void push(Args& a, const std::string& v);
    static void push(Args& a, const char* v) { push(a, std::string(v ? v : "")); }
    template <class... A>
    static Result invoke(Returns kind, const std::string& cls, const std::string& m, const std::string& sig,
                         A&&... args) {
        Args a;
        a.env = env();
        (push(a, std::forward<A>(args)), ...);
        return call(kind, cls, m, sig, a);
    }
};

template <class... A>
bool Jni::callStaticVoid(const std::string& cls, const std::string& m, const std::string& sig, A&&... args) {
    return invoke(Returns::Void, cls, m, sig, std::forward<A>(args)...).made;
}
template <class... A>
bool Jni::callStaticObject(const std::string& cls, const std::string& m, const std::string& sig, A&&... args) {
    return invoke(Returns::Object, cls, m, sig, std::forward<A>(args)...).made;
}
template <class... A>
std::optional<bool> Jni::callStaticBool(const std::string& cls, const std::string& m, const std::string& sig,
                                        A&&... args) {
    auto r = invoke(Returns::Bool, cls, m, sig, std::forward<A>(args)...);
    return r.made ? std::optional<bool>(r.value.z != JNI_FALSE) : std::nullopt;
}
template <class... A>
std::optional<int> Jni::callStaticInt(const std::string& cls, const std::string& m, const std::string& sig,
                                      A&&... args) {
    auto r = invoke(Returns::Int, cls, m, sig, std::forward<A>(args)...);
    return r.made ? std::optional<int>(r.value.i) : std::nullopt;
}
template <class... A>
std::optional<int64_t> Jni::callStaticLong(const std::string& cls, const std::string& m, const std::string& sig,
                                           A&&... args) {
    auto r = invoke(Returns::Long, cls, m, sig, std::forward<A>(args)...);
    return r.made ? std::optional<int64_t>(r.value.j) : std::nullopt;
}
template <class... A>
std::optional<float> Jni::callStaticFloat(const std::string& cls, const std::string& m, const std::string& sig,
                                          A&&... args) {
    auto r = invoke(Returns::Float, cls, m, sig, std::forward<A>(args)...);
    return r.made ? std::optional<float>(r.value.f) : std::nullopt;
}
template <class... A>
std::optional<double> Jni::callStaticDouble(const std::string& cls, const std::string& m, const std::string& sig,
                                            A&&... args) {
    auto r = invoke(Returns::Double, cls, m, sig, std::forward<A>(args)...);
    return r.made ? std::optional<double>(r.value.d) : std::nullopt;
}
template <class... A>
std::optional<std::string> Jni::callStaticString(const std::string& cls, const std::string& m,
                                                 const std::string& sig, A&&... args) {
    auto r = invoke(Returns::String, cls, m, sig, std::forward<A>(args)...);
    return r.made ? std::optional<std::string>(std::move(r.text)) : std::nullopt;
}

}  // namespace tw
