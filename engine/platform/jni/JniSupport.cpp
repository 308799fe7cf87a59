#include "engine/platform/jni/JniSupport.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/base/EventLog.h"
#include "engine/base/Log.h"

namespace tw {
namespace {

// mutex guards the other fields. Loader and classes are global references because local ones are
// valid only in the thread that made them; a method id is no reference and needs no release.
struct JniState {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    jobject loader = nullptr;       // global reference
    jmethodID loadClass = nullptr;  // ClassLoader.loadClass(String)
    std::map<std::string, jclass> classes;  // global references
    bool reportedNoVm = false;
    Jni::JavaStandIn standIn;
};

JniState& state() {
    static JniState s;
    return s;
}

// Detaches, at thread exit, a thread that was attached here.
struct Attachment {
    // Set by env() only when it attached the thread itself. A thread that Java started keeps null
    // here and must not be detached.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

// Returns whether an exception was pending. Most JNI functions may not be called while one is, so
// it has to go before the next step.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// FindClass takes java/lang/String, but ClassLoader.loadClass takes java.lang.String.
std::string dotted(std::string path) {
    std::replace(path.begin(), path.end(), '/', '.');
    return path;
}

// Returns the loader of cls as a global reference that the caller owns, or null if a step fails or
// the class reports no loader. loadClass may be set even then, so the result is what to test.
jobject takeLoader(JNIEnv* env, jclass cls, jmethodID& loadClass) {
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jobject global = nullptr;
    if (classClass && loaderClass) {
        jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        jobject loader = getLoader ? env->CallObjectMethod(cls, getLoader) : nullptr;
        if (clearException(env)) loader = nullptr;
        if (loader && loadClass) global = env->NewGlobalRef(loader);
        if (loader) env->DeleteLocalRef(loader);
    }
    clearException(env);
    // Released by hand: on an attached native thread, no return to Java would free local
    // references.
    if (classClass) env->DeleteLocalRef(classClass);
    if (loaderClass) env->DeleteLocalRef(loaderClass);
    return global;
}

void recordCall(const std::string& method, bool found) {
    EventLog::instance().record("host", {{"call", method}, {"found", found}});
}

}  // namespace

void Jni::setJavaStandIn(JavaStandIn standIn) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.standIn = std::move(standIn);
}

// Stores the VM, then tries to remember the calling thread's context class loader for findClass.
// If the loader cannot be had, the VM stays set all the same.
void Jni::setJavaVM(JavaVM* vm) {
    auto& s = state();
    JNIEnv* env = nullptr;
    {
        // This lock ends with the block: Java code run by the JNI calls below could come back into
        // Jni and wait for a mutex that is not recursive.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.vm && s.vm != vm) {
            // Another VM's references mean nothing to the new one.
            s.classes.clear();
            s.loader = nullptr;
        }
        s.vm = vm;
        s.reportedNoVm = false;
        if (!vm) {
            s.classes.clear();
            s.loader = nullptr;
            return;
        }
    }
    // The loading thread is a Java thread: its context class loader sees the app's classes.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return;
    jclass threadClass = env->FindClass("java/lang/Thread");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    if (threadClass && loaderClass) {
        jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        jmethodID getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        jobject thread = current ? env->CallStaticObjectMethod(threadClass, current) : nullptr;
        if (clearException(env)) thread = nullptr;
        jobject local = thread && getLoader ? env->CallObjectMethod(thread, getLoader) : nullptr;
        if (clearException(env)) local = nullptr;
        // findClass needs the loader later and from other threads, where a local reference would
        // not be valid.
        if (local && loadClass) loader = env->NewGlobalRef(local);
        if (local) env->DeleteLocalRef(local);
        if (thread) env->DeleteLocalRef(thread);
    }
    clearException(env);
    if (threadClass) env->DeleteLocalRef(threadClass);
    if (loaderClass) env->DeleteLocalRef(loaderClass);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (loader) {
        s.loader = loader;
        s.loadClass = loadClass;
    }
}

JavaVM* Jni::javaVM() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.vm;
}

// A thread the VM does not know gives JNI_EDETACHED and is attached once; its later calls take the
// JNI_OK path. The result belongs to the calling thread and must not be handed to another. Null
// means no VM or a failed attach.
JNIEnv* Jni::env() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
            // A thread must detach before it ends; setting vm makes the destructor of t_attachment
            // do so.
            t_attachment.vm = vm;
            return env;
        }
        logError("JNI: this thread cannot be attached to the Java VM");
        return nullptr;
    }
    logError("JNI: the Java VM does not offer JNI 1.6 (%d)", static_cast<int>(rc));
    return nullptr;
}

void Jni::setClassLoaderFrom(JNIEnv* env, jclass anyClass) {
    if (!env || !anyClass) return;
    jmethodID loadClass = nullptr;
    jobject loader = takeLoader(env, anyClass, loadClass);
    // With no loader to be had, the remembered one stays in use.
    if (!loader) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loader = loader;
    s.loadClass = loadClass;
}

// Tries the cache, then FindClass, then the remembered loader. The global reference returned
// belongs to the cache, so callers must not delete it. Failures are not cached: a missing class is
// searched for again at each call.
jclass Jni::findClass(const std::string& classPath) {
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.classes.find(classPath);
        if (it != s.classes.end()) return it->second;
    }
    JNIEnv* e = env();
    if (!e) return nullptr;
    jclass local = e->FindClass(classPath.c_str());
    if (!local) {
        clearException(e);
        jobject loader;
        jmethodID loadClass;
        {
            // Copied out so that the lock is not held while loadClass runs Java code.
            std::lock_guard<std::mutex> lock(s.mutex);
            loader = s.loader;
            loadClass = s.loadClass;
        }
        // Threads the VM did not start see only the system classes; the remembered
        // loader sees the app's.
        if (loader && loadClass) {
            jstring name = e->NewStringUTF(dotted(classPath).c_str());
            if (name) {
                local = static_cast<jclass>(e->CallObjectMethod(loader, loadClass, name));
                if (clearException(e)) local = nullptr;
                e->DeleteLocalRef(name);
            }
        }
    }
    if (!local) {
        logError("JNI: class %s not found", classPath.c_str());
        return nullptr;
    }
    auto global = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    if (!global) return nullptr;
    std::lock_guard<std::mutex> lock(s.mutex);
    auto [it, added] = s.classes.emplace(classPath, global);
    if (!added) e->DeleteGlobalRef(global);  // another thread was quicker
    return it->second;
}

// Fills info and returns true, or leaves it empty and returns false; either way a "host" event is
// recorded. On success info.classId is a new local reference that the caller must delete.
bool Jni::getStaticMethodInfo(JniMethodInfo& info, const std::string& classPath, const std::string& method,
                              const std::string& signature) {
    info = {};
    JNIEnv* e = env();
    if (!e) {
        auto& s = state();
        bool first;
        {
            // Test and set happen under one lock, so only one of several threads logs the message.
            std::lock_guard<std::mutex> lock(s.mutex);
            first = !s.reportedNoVm;
            s.reportedNoVm = true;
        }
        if (first) logInfo("JNI: no Java VM in this host; calls into Java are skipped (\"%s\" was the first)",
                           method.c_str());
        recordCall(method, false);
        Jni::JavaStandIn standIn;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            standIn = s.standIn;
        }
        if (standIn) standIn(classPath, method);
        return false;
    }
    jclass cls = findClass(classPath);
    if (!cls) {
        logError("JNI: static method %s.%s%s not found (no class); call skipped", classPath.c_str(), method.c_str(),
                 signature.c_str());
        recordCall(method, false);
        return false;
    }
    jmethodID id = e->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (clearException(e)) id = nullptr;  // NoSuchMethodError must not stay pending
    if (!id) {
        logError("JNI: static method %s.%s%s not found; call skipped", classPath.c_str(), method.c_str(),
                 signature.c_str());
        recordCall(method, false);
        return false;
    }
    info.env = e;
    info.classId = static_cast<jclass>(e->NewLocalRef(cls));
    info.methodId = id;
    recordCall(method, true);
    return true;
}

// Copies the text before giving the buffer back. A null string or a failed read gives empty text,
// so the two look alike to the caller; s itself is not released.
std::string Jni::toString(JNIEnv* env, jstring s) {
    if (!env || !s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        clearException(env);
        return {};
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// A failed string still pushes a null value, which keeps later arguments in position, and ok =
// false makes call skip the method. locals keeps the reference for call to delete.
void Jni::push(Args& a, const std::string& v) {
    jstring s = a.env ? a.env->NewStringUTF(v.c_str()) : nullptr;
    if (a.env && !s) {
        clearException(a.env);
        a.ok = false;
    }
    if (s) a.locals.push_back(s);
    a.values.push_back(jvalue{.l = s});
}

Jni::Result Jni::call(Returns kind, const std::string& cls, const std::string& m, const std::string& sig,
                      Args& args) {
    Result r;
    JniMethodInfo info;
    if (getStaticMethodInfo(info, cls, m, sig)) {
        JNIEnv* e = info.env;
        const jvalue* v = args.values.empty() ? nullptr : args.values.data();
        if (!args.ok) {
            logError("JNI: an argument of %s.%s could not be made; call skipped", cls.c_str(), m.c_str());
        } else {
            // made tells that the method was invoked, not that it succeeded: after an exception it
            // stays true with a zeroed value.
            r.made = true;
            jobject o = nullptr;
            switch (kind) {
                case Returns::Void: e->CallStaticVoidMethodA(info.classId, info.methodId, v); break;
                case Returns::Object:
                case Returns::String: o = e->CallStaticObjectMethodA(info.classId, info.methodId, v); break;
                case Returns::Bool: r.value.z = e->CallStaticBooleanMethodA(info.classId, info.methodId, v); break;
                case Returns::Int: r.value.i = e->CallStaticIntMethodA(info.classId, info.methodId, v); break;
                case Returns::Long: r.value.j = e->CallStaticLongMethodA(info.classId, info.methodId, v); break;
                case Returns::Float: r.value.f = e->CallStaticFloatMethodA(info.classId, info.methodId, v); break;
                case Returns::Double: r.value.d = e->CallStaticDoubleMethodA(info.classId, info.methodId, v); break;
            }
            // Has to come before toString, because GetStringUTFChars may not be called with an
            // exception pending.
            if (clearException(e)) {
                logError("JNI: %s.%s threw an exception; cleared", cls.c_str(), m.c_str());
                r.value = jvalue{};
            } else if (kind == Returns::String && o) {
                r.text = toString(e, static_cast<jstring>(o));
            }
            if (o) e->DeleteLocalRef(o);
        }
        e->DeleteLocalRef(info.classId);
    }
    // Runs on the skipped paths too, so the strings made by push are freed even if no call took
    // place.
    for (jobject o : args.locals) args.env->DeleteLocalRef(o);
    return r;
}

}  // namespace tw
