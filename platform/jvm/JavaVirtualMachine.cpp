/*
 * Creates the process's Java virtual machine, keeps it as shared state and lends out its JNI
 * environment. Start opens libjvm, finds its creation function, sets up the message sink, creates
 * the machine and has Load fill the table of classes and method ids; the object becomes visible
 * through Running after all of that has worked. One mutex covers starting and the running pointer,
 * another covers the sink and its half-finished line. Once started, a thread reaches Java through
 * Env, which attaches it when needed, and a thread-local object undoes that attachment when the
 * thread ends.
 */
#include "platform/jvm/JavaVirtualMachine.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/jvm/Jni.h"

namespace platform {

namespace {

// Held through the whole of Start, so two threads calling it together cannot both create a
// machine: the second waits and then finds the first one's result.
std::mutex g_startMutex;
// Guarded by g_startMutex and set as the last step of Start, so a non-null value means a machine
// whose core table is complete.
JavaVirtualMachine* g_running = nullptr;

// The machine's own output comes in pieces through this hook; whole lines go to the sink.
std::mutex g_messagesMutex;
// Guarded by g_messagesMutex, as the machine may print from several threads at once.
std::function<void(const std::string&)> g_messages;
std::string g_partialLine;

// Called by the machine in place of vfprintf, and like it returns the length of the formatted text
// or a negative number. The sink runs with g_messagesMutex held, so it must not make the machine
// print on the same thread.
extern "C" jint JNICALL PrintHook(FILE* stream, const char* format, va_list args) {
    char buffer[2048];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return n;
    std::lock_guard<std::mutex> hold(g_messagesMutex);
    // Without a sink the text goes straight to the stream the machine named, in the pieces it came
    // in.
    if (!g_messages) return std::fputs(buffer, stream) < 0 ? -1 : n;
    g_partialLine += buffer;
    // Each finished line goes out without its newline and the rest waits for the next call. The
    // pieces "warn" and "ing\nnext" deliver "warning" and leave "next" in g_partialLine.
    for (std::size_t end; (end = g_partialLine.find('\n')) != std::string::npos;) {
        g_messages(g_partialLine.substr(0, end));
        g_partialLine.erase(0, end + 1);
    }
    return n;
}

// Detaches at the thread's end a thread this process attached; the thread that created the
// machine stays attached for the process's life.
struct Attachment {
    // Stays null on a thread that Env did not attach, and the destructor then does nothing.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

// FindClass gives a local reference, good on this thread and for a limited time. The table in Core
// is read from other threads and for the life of the process, so it needs global ones. Null means
// the class was not found.
jclass GlobalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// The class object of a primitive type, from its wrapper's TYPE field.
jclass PrimitiveClass(JNIEnv* env, const char* wrapper) {
    // FindClass takes names of classes and arrays and cannot name int or void, so the way to their
    // class objects leads through Integer.TYPE, Void.TYPE and their like.
    jclass w = env->FindClass(wrapper);
    if (!w) return nullptr;
    jfieldID f = env->GetStaticFieldID(w, "TYPE", "Ljava/lang/Class;");
    jclass result = nullptr;
    if (f) {
        jobject local = env->GetStaticObjectField(w, f);
        result = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    env->DeleteLocalRef(w);
    return result;
}

}  // namespace

std::string JavaVirtualMachine::BuiltLibrary() {
#ifdef SKYPAW_LIBJVM
    return SKYPAW_LIBJVM;
#else
    return {};
#endif
}

JavaVirtualMachine* JavaVirtualMachine::Running() {
    std::lock_guard<std::mutex> hold(g_startMutex);
    return g_running;
}

JavaVirtualMachine* JavaVirtualMachine::Start(const Options& options, std::string& error) {
    std::lock_guard<std::mutex> hold(g_startMutex);
    // Once a machine runs, the class path is the one option compared; a later caller's library,
    // vmOptions and messages have no effect. With a.jar and b.jar running, asking for b.jar
    // returns the machine, while asking for c.jar returns null and names c.jar in the error.
    if (g_running) {
        for (const auto& entry : options.classPath)
            if (std::find(g_running->classPath_.begin(), g_running->classPath_.end(), entry) ==
                g_running->classPath_.end()) {
                error = "the Java virtual machine is already running without " + entry +
                        " on its class path";
                return nullptr;
            }
        return g_running;
    }
    // Measured from here to the end of Load, so startSeconds covers opening the library, creating
    // the machine and the lookups.
    const auto started = std::chrono::steady_clock::now();
    const std::string library = options.library.empty() ? BuiltLibrary() : options.library;
    if (library.empty()) {
        error = "this build found no Java virtual machine";
        return nullptr;
    }
    // Opened for good: the machine's threads run its code until the process ends.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = "cannot open " + library + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);
    // libjvm is not linked in, so its entry point has to be found by name at run time.
    auto create = reinterpret_cast<CreateFn>(::dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) {
        error = library + " has no JNI_CreateJavaVM";
        return nullptr;
    }
    {
        // Set before the machine is created, since it can already print warnings while it starts.
        std::lock_guard<std::mutex> m(g_messagesMutex);
        g_messages = options.messages;
    }
    // The entries a.jar and classes become "-Djava.class.path=a.jar:classes"; no colon stands
    // before the first.
    std::string classPath = "-Djava.class.path=";
    for (std::size_t i = 0; i < options.classPath.size(); ++i)
        classPath += (i ? ":" : "") + options.classPath[i];
    // -Xrs: the game's own handlers keep SIGINT, SIGTERM and SIGHUP (a quit that saves), and the
    // machine takes no SIGQUIT. The rest keeps a machine that runs a few small classes small.
    std::vector<std::string> texts{classPath,
                                   "-Xrs",
                                   "-XX:+UseSerialGC",
                                   "-Xms4m",
                                   "-Xmx32m",
                                   "-XX:TieredStopAtLevel=1",
                                   "-XX:ReservedCodeCacheSize=16m",
                                   "-XX:MaxMetaspaceSize=64m",
                                   "-XX:-UsePerfData"};
    // The caller's options come after the defaults, and the machine takes the last value of a
    // repeated one: -Xmx64m here overrides the -Xmx32m above.
    texts.insert(texts.end(), options.vmOptions.begin(), options.vmOptions.end());
    std::vector<JavaVMOption> vmOptions;
    // Each JavaVMOption points into a string of texts without copying it, so texts must not grow,
    // shrink or go away between here and the call of create.
    for (auto& t : texts) vmOptions.push_back({t.data(), nullptr});
    // "vfprintf" is an option name reserved by JNI: the function travels in the second member, not
    // in the text.
    vmOptions.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&PrintHook)});
    JavaVMInitArgs args{};
    // Nothing past JNI 1.6 is used, the version a phone's virtual machine offers.
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the machine does not know makes the start fail with an error instead of being
    // dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint status = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) {
        error = "the Java virtual machine did not start (JNI error " + std::to_string(status) + ")";
        return nullptr;
    }
    auto* machine = new JavaVirtualMachine();
    machine->vm_ = vm;
    machine->classPath_ = options.classPath;
    if (!machine->Load(env, error)) {
        // The machine cannot be taken down and started again in this process; it stays, unused.
        delete machine;
        return nullptr;
    }
    machine->startSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Reached only after Load succeeded; on the failing paths above g_running stays null.
    g_running = machine;
    return machine;
}

// Runs once, on the thread that created the machine, before other threads can see the object. That
// is why core_ and version_ can be read later without a lock.
bool JavaVirtualMachine::Load(JNIEnv* env, std::string& error) {
    Core& c = core_;
    c.object = GlobalClass(env, "java/lang/Object");
    c.string = GlobalClass(env, "java/lang/String");
    c.klass = GlobalClass(env, "java/lang/Class");
    c.method = GlobalClass(env, "java/lang/reflect/Method");
    c.field = GlobalClass(env, "java/lang/reflect/Field");
    c.throwable = GlobalClass(env, "java/lang/Throwable");
    c.voidType = PrimitiveClass(env, "java/lang/Void");
    c.booleanType = PrimitiveClass(env, "java/lang/Boolean");
    c.byteType = PrimitiveClass(env, "java/lang/Byte");
    c.charType = PrimitiveClass(env, "java/lang/Character");
    c.shortType = PrimitiveClass(env, "java/lang/Short");
    c.intType = PrimitiveClass(env, "java/lang/Integer");
    c.longType = PrimitiveClass(env, "java/lang/Long");
    if (env->ExceptionCheck() || !c.object || !c.string || !c.klass || !c.method || !c.field ||
        !c.throwable || !c.voidType || !c.intType || !c.longType) {
        env->ExceptionClear();
        error = "the Java virtual machine lacks a class of java.lang";
        return false;
    }
    // A method id holds as long as its class stays loaded, which the global references taken above
    // ensure.
    c.toString = env->GetMethodID(c.object, "toString", "()Ljava/lang/String;");
    c.getName = env->GetMethodID(c.klass, "getName", "()Ljava/lang/String;");
    c.getMethods = env->GetMethodID(c.klass, "getMethods", "()[Ljava/lang/reflect/Method;");
    c.getField =
        env->GetMethodID(c.klass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    c.isPrimitive = env->GetMethodID(c.klass, "isPrimitive", "()Z");
    c.methodName = env->GetMethodID(c.method, "getName", "()Ljava/lang/String;");
    c.methodModifiers = env->GetMethodID(c.method, "getModifiers", "()I");
    c.parameterTypes = env->GetMethodID(c.method, "getParameterTypes", "()[Ljava/lang/Class;");
    c.returnType = env->GetMethodID(c.method, "getReturnType", "()Ljava/lang/Class;");
    c.fieldModifiers = env->GetMethodID(c.field, "getModifiers", "()I");
    c.fieldType = env->GetMethodID(c.field, "getType", "()Ljava/lang/Class;");
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        error = "the Java virtual machine lacks a method of java.lang";
        return false;
    }
    // The machine's name and version, for the line that says which bridge runs.
    jclass system = env->FindClass("java/lang/System");
    jmethodID property = system ? env->GetStaticMethodID(system, "getProperty",
                                                         "(Ljava/lang/String;)Ljava/lang/String;")
                                : nullptr;
    // The version text is optional: a property that cannot be read is left out and Load still
    // succeeds. The values found are joined by one space.
    if (property) {
        for (const char* key : {"java.vm.name", "java.runtime.version"}) {
            jstring k = env->NewStringUTF(key);
            auto v = static_cast<jstring>(env->CallStaticObjectMethod(system, property, k));
            if (!env->ExceptionCheck() && v)
                version_ += (version_.empty() ? "" : " ") + jni::Text(env, v);
            // Cleared in every round, because JNI calls such as NewStringUTF must not be made with
            // an exception pending.
            env->ExceptionClear();
            env->DeleteLocalRef(k);
            if (v) env->DeleteLocalRef(v);
        }
    }
    env->ExceptionClear();
    if (system) env->DeleteLocalRef(system);
    return true;
}

// A thread already attached gets its environment from GetEnv at once. A detached one is attached
// first, and null comes back if that fails or GetEnv reports another error. The result belongs to
// the calling thread and must not be handed to another.
JNIEnv* JavaVirtualMachine::Env() {
    JNIEnv* env = nullptr;
    const jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED ||
        vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return nullptr;
    // Noted only on the path that attached the thread here, so one attached by other means is not
    // detached by t_attachment.
    t_attachment.vm = vm_;
    return env;
}

}  // namespace platform
