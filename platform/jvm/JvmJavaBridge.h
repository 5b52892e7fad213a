#pragma once
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"
#include "platform/javabridge/DeviceBridgeOptions.h"
#include "platform/javabridge/ReminderSchedule.h"
#include "platform/jvm/JavaVirtualMachine.h"

namespace platform {

class JvmCalls;
struct JvmHost;

// An object on the Java side, held by a global reference for as long as this lives.
class JvmObject : public engine::JavaObject {
  public:
    JvmObject(std::shared_ptr<JvmCalls> calls, jobject global, jclass globalClass,
              std::string className);
    ~JvmObject() override;
    JvmObject(const JvmObject&) = delete;
    JvmObject& operator=(const JvmObject&) = delete;

    std::string ClassName() const override { return className_; }
    engine::JavaValue Call(const std::string& method,
                           const std::vector<engine::JavaValue>& args) override;
    jobject ref() const { return ref_; }

  private:
    std::shared_ptr<JvmCalls> calls_;
    jobject ref_;
    jclass class_;
    std::string className_;
};

// The device bridge over JNI: classes are found by name on the virtual machine's class path,
// methods by name and the argument list (as Java would choose among overloads, an int also
// fitting a long parameter and an object any parameter of a type it is), and a Java exception
// reaches the caller as engine::JavaException carrying the throwable's class and message.
// Each call releases every local reference it made, also when it fails; a thread that is not
// attached to the machine is attached. The plug-ins' classes (platform/jvm/java) reach the game
// through the running activity, com.skypaw.engine.GameActivity, whose native methods this
// registers.
class JvmJavaBridge : public engine::JavaBridge {
  public:
    struct Options {
        DeviceBridgeOptions device;
        JavaVirtualMachine::Options vm;
    };
    static constexpr const char* kActivityClass = "com.skypaw.engine.GameActivity";
    static constexpr double kDueCheckSeconds = 1.0;

    // Starts the virtual machine (once per process) and sets the running activity; null, with
    // the reason, when either fails.
    static std::unique_ptr<JvmJavaBridge> Create(Options options, std::string& error);
    ~JvmJavaBridge() override;

    engine::JavaValue CallStatic(const std::string& javaClass, const std::string& method,
                                 const std::vector<engine::JavaValue>& args) override;
    engine::JavaValue GetStatic(const std::string& javaClass, const std::string& field) override;
    // Shows the reminders of the schedule file that have fallen due, about once a second of
    // game time, as the C++ plug-ins' bridge does.
    void Pump() override;

    JavaVirtualMachine& machine() const { return *machine_; }
    // The analytics lines the Java analytics manager has written, and the reminders now in the
    // schedule file; for the run's summary.
    long AnalyticsLines();
    long ScheduledReminders() const;

  private:
    JvmJavaBridge() = default;

    Options options_;
    JavaVirtualMachine* machine_ = nullptr;
    std::shared_ptr<JvmCalls> calls_;
    std::shared_ptr<JvmHost> host_;
    jobject activity_ = nullptr;  // global
    std::unique_ptr<ReminderSchedule> schedule_;
    ReminderSchedule::List known_;
    double nextDueCheck_ = 0;
};

}  // namespace platform
