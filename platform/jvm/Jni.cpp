/*
 * Converts texts and class names between Java and C++ and turns failures inside Java into
 * engine::JavaException. RaisePending takes the pending exception off, has Describe word it, with
 * ClassName as the fallback, and throws the result. The JNI failures handled here are cleared
 * before anything is thrown, so the thread can go on making JNI calls.
 */
#include "platform/jvm/Jni.h"

#include "engine/ports/JavaBridge.h"
#include "platform/jvm/ModifiedUtf8.h"

namespace platform::jni {

// When the push fails the constructor throws, so the destructor does not run and no frame is
// popped that was never pushed.
LocalFrame::LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    if (env->PushLocalFrame(capacity) != 0) {
        env->ExceptionClear();
        throw engine::JavaException("java.lang.OutOfMemoryError: no room for local references");
    }
}

std::string Text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        env->ExceptionClear();
        throw engine::JavaException("java.lang.OutOfMemoryError: cannot read a text");
    }
    const jsize bytes = env->GetStringUTFLength(s);
    // JNI hands out modified UTF-8, which writes a character beyond U+FFFF as two three-byte
    // halves, six bytes where UTF-8 has four.
    std::string text = FromModifiedUtf8(std::string_view(chars, static_cast<std::size_t>(bytes)));
    env->ReleaseStringUTFChars(s, chars);
    return text;
}

jstring NewText(JNIEnv* env, const std::string& utf8) {
    // Modified UTF-8 writes U+0000 as two non-zero bytes, so c_str() does not end the text early
    // there.
    jstring s = env->NewStringUTF(ToModifiedUtf8(utf8).c_str());
    if (!s) {
        env->ExceptionClear();
        throw engine::JavaException("java.lang.OutOfMemoryError: cannot make a text");
    }
    return s;
}

std::string Describe(JNIEnv* env, const JavaVirtualMachine::Core& core, jthrowable t) {
    // toString gives "class: message", or the class alone; a throwable whose toString throws in
    // turn is named by its class.
    auto text = static_cast<jstring>(env->CallObjectMethod(t, core.toString));
    if (!env->ExceptionCheck() && text) {
        std::string described = Text(env, text);
        env->DeleteLocalRef(text);
        return described;
    }
    env->ExceptionClear();
    jclass c = env->GetObjectClass(t);
    std::string name = ClassName(env, core, c);
    env->DeleteLocalRef(c);
    return name.empty() ? "java.lang.Throwable" : name;
}

void RaisePending(JNIEnv* env, const JavaVirtualMachine::Core& core) {
    if (!env->ExceptionCheck()) return;
    jthrowable t = env->ExceptionOccurred();
    // Cleared before Describe, which calls toString: Java methods must not be called while an
    // exception is pending.
    env->ExceptionClear();
    std::string text = Describe(env, core, t);
    env->DeleteLocalRef(t);
    throw engine::JavaException(text);
}

std::string ClassName(JNIEnv* env, const JavaVirtualMachine::Core& core, jclass c) {
    auto name = static_cast<jstring>(env->CallObjectMethod(c, core.getName));
    if (env->ExceptionCheck() || !name) {
        // A failed getName gives an empty name and leaves nothing pending; Describe then falls
        // back to a fixed one.
        env->ExceptionClear();
        return {};
    }
    std::string text = Text(env, name);
    env->DeleteLocalRef(name);
    return text;
}

std::string JniClassName(const std::string& javaName) {
    std::string name = javaName;
    for (char& ch : name)
        if (ch == '.') ch = '/';
    return name;
}

}  // namespace platform::jni
