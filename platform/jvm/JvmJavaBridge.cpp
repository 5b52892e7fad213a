/*
 * Connects the game to an embedded Java virtual machine in both directions. Calls from the game go
 * through JvmCalls, and a Java object handed back is wrapped in a JvmObject that shares ownership
 * of it. Calls from Java arrive at the native functions listed in kNatives, each carrying a host
 * number that HostOf turns into a JvmHost, while Native turns C++ exceptions into Java ones.
 * Create must put the host in the table and register the natives before it constructs the Java
 * activity, and the destructor takes the host out before it touches Java.
 */
#include "platform/jvm/JvmJavaBridge.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/javabridge/AnalyticsManagerPlugin.h"
#include "platform/javabridge/ReminderDelivery.h"
#include "platform/jvm/Jni.h"
#include "platform/jvm/JvmCalls.h"
#include "platform/jvm/ModifiedUtf8.h"

namespace platform {

using engine::EngineLog;
using engine::JavaException;
using engine::JavaValue;

// Takes over both global references: the destructor deletes them, so the caller must not. Sharing
// calls keeps the JNI layer alive for an object that outlasts its bridge.
JvmObject::JvmObject(std::shared_ptr<JvmCalls> calls, jobject global, jclass globalClass,
                     std::string className)
    : calls_(std::move(calls)),
      ref_(global),
      class_(globalClass),
      className_(std::move(className)) {}

JvmObject::~JvmObject() {
    // A thread that never called Java attaches here to let go of the references.
    if (JNIEnv* env = calls_->EnvOrNull()) {
        env->DeleteGlobalRef(ref_);
        env->DeleteGlobalRef(class_);
    }
}

// Passes the class reference held since construction along with the object, so both stay valid on
// whichever thread makes the call.
JavaValue JvmObject::Call(const std::string& method, const std::vector<JavaValue>& args) {
    return calls_->CallOn(ref_, class_, className_, method, args);
}

// What the running activity's native methods reach: the data folder's files through the
// engine's file-system port (so a link planted in the folder is refused, as for every file of
// the game), the link opener, the clock and the log. Reached by a number, not a pointer, so a
// call that comes after the bridge has gone finds nothing instead of freed memory.
struct JvmHost {
    DeviceBridgeOptions device;
    // Guards locks and nextLock, since Java may call in from several threads at once.
    std::mutex locksMutex;
    std::map<jlong, std::unique_ptr<engine::FileSystem::Lock>> locks;
    // Starts at 1 because TryLock returns 0 for a lock held elsewhere.
    jlong nextLock = 1;
};

namespace {

// Guards g_hosts and g_nextHost. Numbers count up and are not handed out again, so a late call
// with an ended bridge's number cannot reach a newer bridge's host.
std::mutex g_hostsMutex;
std::map<jlong, std::shared_ptr<JvmHost>> g_hosts;
jlong g_nextHost = 1;

// Returns a shared pointer, not a reference: a native call already under way keeps its host alive
// even if the bridge is destroyed meanwhile. The mutex is held just for the look-up, not for the
// file work that follows.
std::shared_ptr<JvmHost> HostOf(jlong id) {
    std::lock_guard<std::mutex> hold(g_hostsMutex);
    auto it = g_hosts.find(id);
    if (it == g_hosts.end()) throw std::logic_error("the game this activity belonged to has ended");
    return it->second;
}

// A failure in the native side reaches Java as the exception its caller expects.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the body of a native method and stops standard exceptions here, because a C++ exception
// must not unwind into the virtual machine's frames. IoError is also a std::exception, so its
// handler has to come before the general one; otherwise Java would get IllegalStateException where
// it expects IOException.
template <typename Fn>
auto Native(JNIEnv* env, Fn&& fn) -> decltype(fn()) {
    const char* type = "java/lang/IllegalStateException";
    std::string message;
    try {
        return fn();
    } catch (const IoError& e) {
        type = "java/io/IOException";
        message = e.what();
    } catch (const JavaException& e) {
        // Already Java's: a pending exception from a JNI call made here.
        message = e.what();
    } catch (const std::exception& e) {
        message = e.what();
    }
    // A Java exception already pending is left as it is, since FindClass and ThrowNew must not be
    // called while one is. If FindClass itself fails, the error it raised is what Java sees.
    if (!env->ExceptionCheck()) {
        jclass c = env->FindClass(type);
        if (c) env->ThrowNew(c, ToModifiedUtf8(message).c_str());
    }
    // The zero value of the return type: null, 0, false or nothing. Java ignores it, because the
    // pending exception is thrown as soon as the native method returns.
    return decltype(fn())();
}

// Refuses a null Java string before it is read. The exception passes through Native, so Java gets
// IllegalStateException with a message such as "no file name".
std::string Arg(JNIEnv* env, jstring s, const char* what) {
    if (!s) throw std::invalid_argument(std::string("no ") + what);
    return jni::Text(env, s);
}

// A file of the data folder by its bare name: the plug-ins name their own files, never a path.
std::string PathOf(const JvmHost& host, const std::string& name) {
    // Keeps the result directly inside the data folder: "stats.txt" becomes dataDir +
    // "/stats.txt", while "../x" and "a/b" throw for their slash. A zero byte is refused because C
    // file functions end a path there, so "a\0b" would open "a".
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        throw std::invalid_argument("not a file name of the data folder: " + name);
    return host.device.dataDir + "/" + name;
}

// Whether the folder lists the name: reading a missing file is not an error, but a name that is
// something else than a file is, and Read says so.
bool Listed(const JvmHost& host, const std::string& name) {
    std::string error;
    const auto entries = host.device.files->List(host.device.dataDir, error);
    if (!entries) throw IoError(error);
    for (const auto& e : *entries)
        if (e.name == name) return true;
    return false;
}

// Java can tell three outcomes apart: null when the folder does not list the name, IOException
// when listing or reading fails, and otherwise the text.
jstring JNICALL ReadFile(JNIEnv* env, jclass, jlong id, jstring jname, jint maxBytes) {
    return Native(env, [&]() -> jstring {
        auto host = HostOf(id);
        const std::string name = Arg(env, jname, "file name");
        const std::string path = PathOf(*host, name);
        if (!Listed(*host, name)) return nullptr;
        std::string error;
        // A negative limit becomes 0 before the cast; cast directly, -1 would turn into the
        // largest std::size_t and lift the limit.
        const auto bytes =
            host->device.files->Read(path, static_cast<std::size_t>(std::max(0, maxBytes)), error);
        if (!bytes) throw IoError(error);
        return jni::NewText(env, std::string(bytes->begin(), bytes->end()));
    });
}

void JNICALL WriteFile(JNIEnv* env, jclass, jlong id, jstring jname, jstring jtext) {
    Native(env, [&] {
        auto host = HostOf(id);
        const std::string path = PathOf(*host, Arg(env, jname, "file name"));
        const std::string text = Arg(env, jtext, "text");
        std::string error;
        if (!host->device.files->WriteAtomically(path, text.data(), text.size(), error))
            throw IoError(error);
    });
}

// Both the file and the name it rotates to go through PathOf, so neither can leave the data
// folder. A negative rotateBytes counts as 0, as it would otherwise become a huge unsigned size.
void JNICALL AppendLine(JNIEnv* env, jclass, jlong id, jstring jname, jstring jtext,
                        jstring jrotated, jlong rotateBytes) {
    Native(env, [&] {
        auto host = HostOf(id);
        const std::string path = PathOf(*host, Arg(env, jname, "file name"));
        const std::string rotated = PathOf(*host, Arg(env, jrotated, "file name"));
        std::string error;
        if (!AnalyticsManagerPlugin::AppendRotating(
                *host->device.files, path, rotated,
                static_cast<std::uintmax_t>(std::max<jlong>(0, rotateBytes)),
                Arg(env, jtext, "text"), error))
            throw IoError(error);
    });
}

// Returns a positive handle for Unlock, or 0 when the lock is held elsewhere. A real failure also
// yields 0, but with an IOException pending.
jlong JNICALL TryLock(JNIEnv* env, jclass, jlong id, jstring jname) {
    return Native(env, [&]() -> jlong {
        auto host = HostOf(id);
        const std::string path = PathOf(*host, Arg(env, jname, "file name"));
        std::unique_ptr<engine::FileSystem::Lock> lock;
        std::string error;
        switch (host->device.files->TakeLock(path, lock, error)) {
            case engine::FileSystem::LockResult::Taken:
                break;
            case engine::FileSystem::LockResult::HeldElsewhere:
                return 0;
            case engine::FileSystem::LockResult::Failed:
                throw IoError(error);
        }
        // The mutex is taken after TakeLock has returned, so slow file work does not hold up other
        // threads. The map then owns the lock until Unlock erases it or the host itself is
        // destroyed.
        std::lock_guard<std::mutex> hold(host->locksMutex);
        const jlong handle = host->nextLock++;
        host->locks.emplace(handle, std::move(lock));
        return handle;
    });
}

void JNICALL Unlock(JNIEnv* env, jclass, jlong id, jlong handle) {
    Native(env, [&] {
        auto host = HostOf(id);
        std::lock_guard<std::mutex> hold(host->locksMutex);
        // Erasing destroys the Lock object. An unknown handle, such as 0 or one already released,
        // matches no entry and changes nothing.
        host->locks.erase(handle);
    });
}

jboolean JNICALL OpenLink(JNIEnv* env, jclass, jlong id, jstring jlink) {
    return Native(env, [&]() -> jboolean {
        auto host = HostOf(id);
        const std::string link = Arg(env, jlink, "link");
        // An unset openLink callback gives false, the same answer as a callback that could not
        // open the link.
        return host->device.openLink && host->device.openLink(link) ? JNI_TRUE : JNI_FALSE;
    });
}

jstring JNICALL WallTime(JNIEnv* env, jclass, jlong id) {
    return Native(env, [&]() -> jstring {
        auto host = HostOf(id);
        return jni::NewText(env, host->device.wallTime ? host->device.wallTime() : "");
    });
}

void JNICALL Log(JNIEnv* env, jclass, jlong id, jint level, jstring jline) {
    Native(env, [&] {
        // The host is not used; the call is there for its exception, so an activity whose bridge
        // is gone cannot write to the log.
        HostOf(id);
        const std::string line = Arg(env, jline, "line");
        // Levels above 2 count as errors, and 0 or below as plain lines.
        if (level >= 2)
            EngineLog::LogError(line);
        else if (level == 1)
            EngineLog::LogWarning(line);
        else
            EngineLog::Log(line);
    });
}

// Names and signatures must match the native declarations of the Java class exactly, or
// RegisterNatives fails and Create with it. The leading J in each is the host number:
// "(JLjava/lang/String;)J" takes a long and a String and returns a long. The C++ parameter lists
// must agree too, since the cast to void* hides any mismatch from the compiler.
const JNINativeMethod kNatives[] = {
    {const_cast<char*>("readFile0"), const_cast<char*>("(JLjava/lang/String;I)Ljava/lang/String;"),
     reinterpret_cast<void*>(&ReadFile)},
    {const_cast<char*>("writeFile0"), const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(&WriteFile)},
    {const_cast<char*>("appendLine0"),
     const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V"),
     reinterpret_cast<void*>(&AppendLine)},
    {const_cast<char*>("tryLock0"), const_cast<char*>("(JLjava/lang/String;)J"),
     reinterpret_cast<void*>(&TryLock)},
    {const_cast<char*>("unlock0"), const_cast<char*>("(JJ)V"), reinterpret_cast<void*>(&Unlock)},
    {const_cast<char*>("openLink0"), const_cast<char*>("(JLjava/lang/String;)Z"),
     reinterpret_cast<void*>(&OpenLink)},
    {const_cast<char*>("wallTime0"), const_cast<char*>("(J)Ljava/lang/String;"),
     reinterpret_cast<void*>(&WallTime)},
    {const_cast<char*>("log0"), const_cast<char*>("(JILjava/lang/String;)V"),
     reinterpret_cast<void*>(&Log)},
};

}  // namespace

std::unique_ptr<JvmJavaBridge> JvmJavaBridge::Create(Options options, std::string& error) {
    // Checked first because the schedule below dereferences files.
    if (!options.device.files) {
        error = "the device bridge needs the data folder's files";
        return nullptr;
    }
    // The machine's handler of fatal signals writes its report into the data folder, not into
    // whatever folder the game was started from.
    options.vm.vmOptions.insert(options.vm.vmOptions.begin(),
                                "-XX:ErrorFile=" + options.device.dataDir + "/jvm-error-%p.log");
    JavaVirtualMachine* machine = JavaVirtualMachine::Start(options.vm, error);
    if (!machine) return nullptr;
    std::unique_ptr<JvmJavaBridge> bridge(new JvmJavaBridge());
    bridge->machine_ = machine;
    bridge->calls_ = std::make_shared<JvmCalls>(*machine);
    bridge->host_ = std::make_shared<JvmHost>();
    // The host and the schedule read options.device, so both are set up before options is moved
    // into the bridge.
    bridge->host_->device = options.device;
    bridge->schedule_ =
        std::make_unique<ReminderSchedule>(*options.device.files, options.device.dataDir);
    bridge->options_ = std::move(options);
    jlong id = 0;
    {
        // The number must be in the table before the activity exists: its constructor receives it,
        // and a native call made from there already has to find the host.
        std::lock_guard<std::mutex> hold(g_hostsMutex);
        id = g_nextHost++;
        g_hosts.emplace(id, bridge->host_);
    }
    try {
        JNIEnv* env = bridge->calls_->Env();
        const auto& core = machine->core();
        jni::LocalFrame frame(env, 16);
        jclass activity = bridge->calls_->FindClass(env, kActivityClass);
        // Done ahead of NewObject, so the natives are bound by the time the constructor runs.
        env->RegisterNatives(activity, kNatives, sizeof kNatives / sizeof kNatives[0]);
        // Checked after each step that can fail, because most JNI functions must not be called
        // with an exception pending. A raised one ends in the handler below.
        jni::RaisePending(env, core);
        jmethodID make =
            env->GetMethodID(activity, "<init>", "(JLjava/lang/String;Ljava/lang/String;)V");
        jni::RaisePending(env, core);
        const auto& device = bridge->options_.device;
        jobject made = env->NewObject(activity, make, id, jni::NewText(env, device.packageId),
                                      jni::NewText(env, device.storeSite));
        jni::RaisePending(env, core);
        // A local reference is valid just on this thread and for a limited time; the destructor
        // needs one that lasts.
        bridge->activity_ = env->NewGlobalRef(made);
        jclass player = bridge->calls_->FindClass(env, kPlayerClass);
        jfieldID current =
            env->GetStaticFieldID(player, kCurrentActivity, "Lcom/skypaw/engine/GameActivity;");
        jni::RaisePending(env, core);
        env->SetStaticObjectField(player, current, made);
    } catch (const std::exception& e) {
        error = std::string("the device bridge's Java classes did not load: ") + e.what();
        return nullptr;  // the destructor lets go of what was made
    }
    return bridge;
}

// Also runs for a bridge that Create gave up on, so each part has to cope with activity_ never
// having been set.
JvmJavaBridge::~JvmJavaBridge() {
    {
        // The entry is found by its host, as the bridge does not keep the number. The lock ends
        // before the JNI calls below, because HostOf takes the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(g_hostsMutex);
        for (auto it = g_hosts.begin(); it != g_hosts.end(); ++it)
            if (it->second == host_) {
                g_hosts.erase(it);
                break;
            }
    }
    if (!activity_ || !calls_) return;
    JNIEnv* env = calls_->EnvOrNull();
    if (!env) return;
    // The running activity is this bridge's until another bridge set its own.
    jclass player = env->FindClass(jni::JniClassName(kPlayerClass).c_str());
    if (player) {
        jfieldID current =
            env->GetStaticFieldID(player, kCurrentActivity, "Lcom/skypaw/engine/GameActivity;");
        if (current) {
            jobject now = env->GetStaticObjectField(player, current);
            // Two references to one object may have different handle values, so == would not do.
            // If a second bridge has set its own activity since, the field is left alone.
            if (env->IsSameObject(now, activity_))
                env->SetStaticObjectField(player, current, nullptr);
            if (now) env->DeleteLocalRef(now);
        }
        env->DeleteLocalRef(player);
    }
    // A failed class or field look-up leaves an exception pending, which would otherwise surface
    // in this thread's next JNI work.
    env->ExceptionClear();
    env->DeleteGlobalRef(activity_);
}

JavaValue JvmJavaBridge::CallStatic(const std::string& javaClass, const std::string& method,
                                    const std::vector<JavaValue>& args) {
    return calls_->CallStatic(javaClass, method, args);
}

JavaValue JvmJavaBridge::GetStatic(const std::string& javaClass, const std::string& field) {
    return calls_->GetStatic(javaClass, field);
}

void JvmJavaBridge::Pump() {
    auto& e = engine::Engine::Get();
    // The small tolerance lets a frame count whose time falls short of the mark by rounding alone.
    // The next check is set from the current time, not the missed mark: checked at 5.25, it is
    // next due at 6.25, and a long pause brings one check, not a burst.
    if (e.time() + 1e-9 < nextDueCheck_) return;
    nextDueCheck_ = e.time() + kDueCheckSeconds;
    const auto& device = options_.device;
    if (!device.localNow) return;
    // The Java plug-in writes the file; it is read again at each check.
    std::string problem;
    auto read = schedule_->Read(problem);
    // If the file cannot be read, known_ keeps its last list and nothing is delivered until a
    // later check succeeds.
    if (!read) return;
    known_ = std::move(*read);
    DeliverDueReminders(*schedule_, known_, device.localNow(), device.notify);
}

// For the summary a failure is not worth stopping for: it is logged and counted as 0, so 0 can
// mean either no lines or no answer.
long JvmJavaBridge::AnalyticsLines() {
    try {
        auto manager = engine::JavaResult<std::shared_ptr<engine::JavaObject>>(
            CallStatic(AnalyticsManagerPlugin::kClass, "instance", {}), "instance");
        if (!manager) return 0;
        return engine::JavaResult<int>(manager->Call("linesWritten", {}), "linesWritten");
    } catch (const std::exception& e) {
        EngineLog::LogWarning(std::string("JvmJavaBridge: no analytics count: ") + e.what());
        return 0;
    }
}

// Reads the file afresh instead of using known_, which may be up to a check old. An unreadable
// file counts as 0.
long JvmJavaBridge::ScheduledReminders() const {
    std::string problem;
    const auto read = schedule_->Read(problem);
    return read ? static_cast<long>(read->size()) : 0;
}

}  // namespace platform
