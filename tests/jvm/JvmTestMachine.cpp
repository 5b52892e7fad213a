/*
 * Starts the Java machine that the tests share, and collects what it prints. The options carry a
 * callback that appends each line to a list, and MachineMessages hands out a copy of that list.
 * Both hold the same mutex, since lines may arrive from other threads. CountReferences has the
 * tool interface walk the heap from its roots and adds up the two JNI kinds in a References passed
 * along as user data.
 */
#include "JvmTestMachine.h"

#include <gtest/gtest.h>
#include <jvmti.h>

#include <mutex>
#include <stdexcept>

namespace jvm_test {

namespace {
std::mutex g_messagesMutex;
std::vector<std::string> g_messages;

jint JNICALL CountRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                       jlong, jlong*, jlong*, jint, void* user) {
    auto* counts = static_cast<References*>(user);
    if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++counts->globals;
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL) ++counts->locals;
    return 0;  // the roots alone: nothing they point to is visited
}
}  // namespace

platform::JavaVirtualMachine::Options TestMachineOptions() {
    platform::JavaVirtualMachine::Options o;
    o.classPath = {SKYPAW_PLUGINS_JAR, SKYPAW_PROBE_JAR};
    o.vmOptions = {"-Xcheck:jni"};
    o.messages = [](const std::string& line) {
        std::lock_guard<std::mutex> hold(g_messagesMutex);
        g_messages.push_back(line);
    };
    return o;
}

platform::JavaVirtualMachine& TestMachine() {
    std::string error;
    auto* machine = platform::JavaVirtualMachine::Start(TestMachineOptions(), error);
    if (!machine) throw std::runtime_error("no virtual machine: " + error);
    return *machine;
}

std::vector<std::string> MachineMessages() {
    std::lock_guard<std::mutex> hold(g_messagesMutex);
    return g_messages;
}

References CountReferences() {
    jvmtiEnv* ti = nullptr;
    if (TestMachine().vm()->GetEnv(reinterpret_cast<void**>(&ti), JVMTI_VERSION_1_2) != JNI_OK)
        throw std::runtime_error("no tool interface");
    jvmtiCapabilities caps{};
    // FollowReferences needs this capability, although nothing is tagged here.
    caps.can_tag_objects = 1;
    if (ti->AddCapabilities(&caps) != JVMTI_ERROR_NONE)
        throw std::runtime_error("the tool interface cannot follow references");
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = &CountRoot;
    References counts;
    if (ti->FollowReferences(0, nullptr, nullptr, &callbacks, &counts) != JVMTI_ERROR_NONE)
        throw std::runtime_error("the tool interface did not follow references");
    // The environment was created by GetEnv for this count alone; kept, it would pile up with each
    // call.
    ti->DisposeEnvironment();
    return counts;
}

}  // namespace jvm_test
