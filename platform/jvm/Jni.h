#pragma once
#include <jni.h>

#include <string>

#include "platform/jvm/JavaVirtualMachine.h"

namespace platform::jni {

// A frame for local references: every local made while it stands is released when it ends,
// however it ends, so neither a failed call nor an early return leaves one behind.
class LocalFrame {
  public:
    LocalFrame(JNIEnv* env, jint capacity);
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

  private:
    JNIEnv* env_;
};

// A Java text as the game's UTF-8; a null reference is an empty text.
std::string Text(JNIEnv* env, jstring s);
// A new local Java text from UTF-8.
jstring NewText(JNIEnv* env, const std::string& utf8);

// The pending Java exception, if any, taken off and raised as engine::JavaException whose text
// is the throwable's own ("java.lang.IllegalStateException: why").
void RaisePending(JNIEnv* env, const JavaVirtualMachine::Core& core);
// The text of a throwable, as its toString gives it.
std::string Describe(JNIEnv* env, const JavaVirtualMachine::Core& core, jthrowable t);

// A class's name as Java writes it (com.example.Outer$Inner), or the JNI form of one
// (com/example/Outer$Inner).
std::string ClassName(JNIEnv* env, const JavaVirtualMachine::Core& core, jclass c);
std::string JniClassName(const std::string& javaName);

}  // namespace platform::jni
