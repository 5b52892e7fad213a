#pragma once
#include <string>
#include <vector>

#include "platform/jvm/JavaVirtualMachine.h"

namespace jvm_test {

// The one virtual machine of the test program, started by the first test that needs it with the
// plug-ins' jar and the probe classes on its class path and JNI's own checks on (-Xcheck:jni).
platform::JavaVirtualMachine& TestMachine();
platform::JavaVirtualMachine::Options TestMachineOptions();
// What the machine printed itself since it started (-Xcheck:jni's warnings among it).
std::vector<std::string> MachineMessages();

// The JNI references alive now, counted by the machine's tool interface from its roots: global
// references (of every thread) and the local references of every thread.
struct References {
    long globals = 0;
    long locals = 0;
};
References CountReferences();

}  // namespace jvm_test
