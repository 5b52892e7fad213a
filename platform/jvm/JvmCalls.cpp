/*
 * Calls Java methods and reads static fields by name, choosing overloads at run time from the
 * arguments' kinds and classes. CallStatic and CallOn open a frame for local references and pass
 * to Invoke, which gets the method from Find, fills the JNI argument array, makes the call and
 * converts what comes back. Find answers from the table kept_ under a mutex or has LookUp search
 * the class by reflection. Java exceptions surface as JavaException through RaisePending, and
 * objects that outlive the frame are held by global references in a JvmObject.
 */
#include "platform/jvm/JvmCalls.h"

#include "platform/jvm/Jni.h"
#include "platform/jvm/JvmJavaBridge.h"
#include "platform/jvm/ModifiedUtf8.h"

namespace platform {

using engine::JavaException;
using engine::JavaValue;

namespace {

constexpr jint kStaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC
constexpr jint kFrame = 32;

// One letter per argument: I int, J long, S text, O object, N null reference.
char KindOf(const JavaValue& v) {
    if (std::holds_alternative<int>(v)) return 'I';
    if (std::holds_alternative<std::int64_t>(v)) return 'J';
    if (std::holds_alternative<std::string>(v)) return 'S';
    // An empty pointer is Java's null and gets its own letter, as it has no class to compare with
    // a parameter.
    if (const auto* o = std::get_if<std::shared_ptr<engine::JavaObject>>(&v)) return *o ? 'O' : 'N';
    return '-';
}

// Joins the letters in argument order: an int, a text and a null give "ISN". Find uses this as
// part of its key.
std::string Kinds(const std::vector<JavaValue>& args) {
    std::string k;
    for (const auto& a : args) k += KindOf(a);
    return k;
}

// Requires an argument of kind O, so the pointer is not null. An object of another JavaObject
// implementation holds no reference this machine could use and is refused.
const JvmObject& ObjectArg(const JavaValue& v) {
    const auto& o = std::get<std::shared_ptr<engine::JavaObject>>(v);
    const auto* j = dynamic_cast<const JvmObject*>(o.get());
    if (!j)
        throw JavaException("java.lang.IllegalArgumentException: " + o->ClassName() +
                            " is not an object of this virtual machine");
    return *j;
}

// The argument list as a Java signature's reader would see it, for messages.
std::string Describe(const std::vector<JavaValue>& args) {
    std::string d;
    for (const auto& a : args) {
        if (!d.empty()) d += ", ";
        switch (KindOf(a)) {
            case 'I':
                d += "int";
                break;
            case 'J':
                d += "long";
                break;
            case 'S':
                d += "java.lang.String";
                break;
            case 'O':
                d += std::get<std::shared_ptr<engine::JavaObject>>(a)->ClassName();
                break;
            case 'N':
                d += "null";
                break;
            default:
                d += "no value";
        }
    }
    return d;
}

// How far a parameter's type lies above an argument's class: 0 for the class itself, more for
// each superclass on the way, most for Object; -1 when the argument does not fit. This is what
// makes Java's most specific overload the cheapest.
int Distance(JNIEnv* env, jclass argClass, jclass param) {
    if (env->IsSameObject(argClass, param)) return 0;
    if (!env->IsAssignableFrom(argClass, param)) return -1;
    // Climbs the superclasses for as long as they still fit the parameter. A String costs 1 for
    // CharSequence, since its superclass Object does not fit, and 2 for Object, since Object fits
    // and has no superclass after it.
    int steps = 1;
    for (jclass s = env->GetSuperclass(argClass); s; ++steps) {
        const bool fits = env->IsAssignableFrom(s, param);
        // The next superclass is fetched before s is released, and not at all once s no longer
        // fits.
        jclass next = fits ? env->GetSuperclass(s) : nullptr;
        env->DeleteLocalRef(s);
        if (!fits) break;
        s = next;
    }
    return steps;
}

// How many widenings the arguments need to fit the parameters, or -1 when one does not fit.
int WideningCost(JNIEnv* env, const JavaVirtualMachine::Core& c, jobjectArray params,
                 const std::vector<JavaValue>& args) {
    // The sum over all arguments; once it is -1 the loop ends, so a misfit cannot be made up for
    // by later arguments. An int and a String passed to (long, Object) cost 1 + 2 = 3.
    int cost = 0;
    for (std::size_t a = 0; a < args.size() && cost >= 0; ++a) {
        auto p = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(a)));
        const bool isInt = env->IsSameObject(p, c.intType);
        const bool isLong = env->IsSameObject(p, c.longType);
        const bool primitive = env->CallBooleanMethod(p, c.isPrimitive);
        jni::RaisePending(env, c);
        const char kind = KindOf(args[a]);
        if (kind == 'I') {
            // An int fits int at no cost and long at cost 1. It fits nothing else, not even short,
            // double or Integer.
            cost = isInt ? cost : isLong ? cost + 1 : -1;
        } else if (kind == 'J') {
            // A long is never narrowed to int, even when its value would fit.
            cost = isLong ? cost : -1;
        } else if (kind == 'S' || kind == 'O') {
            // A fresh local reference even for String, because the DeleteLocalRef below must not
            // be given the global one in Core.
            jclass argClass = kind == 'S' ? static_cast<jclass>(env->NewLocalRef(c.string))
                                          : env->GetObjectClass(ObjectArg(args[a]).ref());
            const int distance = primitive ? -1 : Distance(env, argClass, p);
            cost = distance < 0 ? -1 : cost + distance;
            env->DeleteLocalRef(argClass);
        } else if (kind == 'N') {
            // Null fits any reference type at the same cost of 1, so among overloads taking one
            // reference the parameter's class does not decide.
            cost = primitive ? -1 : cost + 1;
        } else {
            cost = -1;
        }
        env->DeleteLocalRef(p);
    }
    return cost;
}

}  // namespace

JvmCalls::~JvmCalls() {
    // Asks the machine directly, as Env() throws and a destructor must not. A thread that gets no
    // environment cannot release anything, so it returns.
    JNIEnv* env = machine_.Env();
    if (!env) return;
    for (auto& [key, m] : kept_) Release(env, *m);
}

// Gives back the global references LookUp took. The members are emptied too, so releasing the same
// Method again does nothing.
void JvmCalls::Release(JNIEnv* env, Method& m) {
    if (m.owner) env->DeleteGlobalRef(m.owner);
    for (jclass c : m.refParams)
        if (c) env->DeleteGlobalRef(c);
    m.owner = nullptr;
    m.refParams.clear();
}

std::size_t JvmCalls::kept() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return kept_.size();
}

JNIEnv* JvmCalls::Env() {
    JNIEnv* env = machine_.Env();
    if (!env) throw JavaException("java.lang.IllegalStateException: this thread cannot attach");
    return env;
}

jclass JvmCalls::FindClass(JNIEnv* env, const std::string& javaClass) {
    // Class.forName takes dotted names only; a name in JNI's form is not a Java class name.
    if (javaClass.empty() || javaClass.find('/') != std::string::npos ||
        javaClass.find('[') != std::string::npos)
        throw JavaException("java.lang.ClassNotFoundException: " + javaClass);
    // JNI wants slashes, so com.example.Outer$Inner is looked up as com/example/Outer$Inner. The
    // result is a local reference that goes with the caller's frame.
    jclass c = env->FindClass(ToModifiedUtf8(jni::JniClassName(javaClass)).c_str());
    jni::RaisePending(env, core());
    if (!c) throw JavaException("java.lang.ClassNotFoundException: " + javaClass);
    return c;
}

// Maps a return or field type to the JNI call family that reads it. Void has to be told apart
// before the isPrimitive question at the end, to which it also answers yes.
JvmCalls::Result JvmCalls::Classify(JNIEnv* env, jclass type) {
    const auto& c = core();
    if (env->IsSameObject(type, c.voidType)) return Result::Void;
    if (env->IsSameObject(type, c.booleanType)) return Result::Boolean;
    if (env->IsSameObject(type, c.byteType)) return Result::Byte;
    if (env->IsSameObject(type, c.charType)) return Result::Char;
    if (env->IsSameObject(type, c.shortType)) return Result::Short;
    if (env->IsSameObject(type, c.intType)) return Result::Int;
    if (env->IsSameObject(type, c.longType)) return Result::Long;
    if (env->IsSameObject(type, c.string)) return Result::String;
    const jboolean primitive = env->CallBooleanMethod(type, c.isPrimitive);
    jni::RaisePending(env, c);
    // The primitives still left here are float and double, which are not carried. Arrays are not
    // primitive and count as objects.
    return primitive ? Result::Unsupported : Result::Object;
}

// Searches the public methods, inherited ones included, and returns the best fit with its id,
// result kind and parameter types. It throws when none fits, when the best cost is shared or when
// the result type is not carried. It calls into Java many times, which is why Find keeps its
// results.
std::shared_ptr<JvmCalls::Method> JvmCalls::LookUp(JNIEnv* env, jclass cls, bool isStatic,
                                                   const std::string& className,
                                                   const std::string& method,
                                                   const std::vector<JavaValue>& args) {
    const auto& c = core();
    jni::LocalFrame frame(env, kFrame);
    auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, c.getMethods));
    jni::RaisePending(env, c);
    const jsize count = methods ? env->GetArrayLength(methods) : 0;
    // Java's choice among overloads, in short: every argument must fit its parameter, and the
    // method needing the fewest widenings wins; two equally good ones are ambiguous.
    jsize best = -1;
    int bestCost = 0;
    bool ambiguous = false;
    for (jsize i = 0; i < count; ++i) {
        // A frame per candidate: a class can have hundreds of methods, and their local references
        // would otherwise pile up until the search ends. The methods array belongs to the outer
        // frame and stays.
        jni::LocalFrame each(env, 16);
        jobject m = env->GetObjectArrayElement(methods, i);
        auto name = static_cast<jstring>(env->CallObjectMethod(m, c.methodName));
        jni::RaisePending(env, c);
        if (jni::Text(env, name) != method) continue;
        const jint modifiers = env->CallIntMethod(m, c.methodModifiers);
        jni::RaisePending(env, c);
        // Static and instance methods are kept apart: a static method is not found through an
        // object, nor an instance method through a class.
        if (((modifiers & kStaticModifier) != 0) != isStatic) continue;
        auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, c.parameterTypes));
        jni::RaisePending(env, c);
        if (!params || env->GetArrayLength(params) != static_cast<jsize>(args.size())) continue;
        const int cost = WideningCost(env, c, params, args);
        if (cost < 0) continue;
        // For an int argument f(int) costs 0 and beats f(long) at 1, whichever comes first. Two
        // ints given to f(int, long) and f(long, int) cost 1 each and tie; a cheaper candidate
        // found later clears the flag again.
        if (best < 0 || cost < bestCost) {
            best = i, bestCost = cost, ambiguous = false;
        } else if (cost == bestCost) {
            ambiguous = true;
        }
    }
    const std::string signature = className + "." + method + "(" + Describe(args) + ")";
    if (best < 0)
        throw JavaException(
            "java.lang.NoSuchMethodError: " + std::string(isStatic ? "static " : "") + signature);
    if (ambiguous) throw JavaException("java.lang.NoSuchMethodError: ambiguous call " + signature);

    // Fetched again by index, because the reference from the loop went with its frame.
    jobject m = env->GetObjectArrayElement(methods, best);
    auto found = std::make_shared<Method>();
    found->id = env->FromReflectedMethod(m);
    auto returnType = static_cast<jclass>(env->CallObjectMethod(m, c.returnType));
    jni::RaisePending(env, c);
    found->result = Classify(env, returnType);
    if (found->result == Result::Unsupported)
        throw JavaException("java.lang.NoSuchMethodError: " + signature +
                            " returns a type the bridge does not carry");
    auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, c.parameterTypes));
    jni::RaisePending(env, c);
    // Global references are taken only after the checks above, so a throw from one of them leaves
    // none behind.
    found->owner = static_cast<jclass>(env->NewGlobalRef(cls));
    for (std::size_t a = 0; a < args.size(); ++a) {
        auto p = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(a)));
        if (env->IsSameObject(p, c.intType)) {
            // params and refParams run in step with the arguments. The letter tells Invoke which
            // member of the jvalue to fill, and refParams holds null for a primitive so that the
            // indexes still match.
            found->params += 'I';
            found->refParams.push_back(nullptr);
        } else if (env->IsSameObject(p, c.longType)) {
            found->params += 'J';
            found->refParams.push_back(nullptr);
        } else {
            // Only int and long can be matched among the primitives, so whatever arrives here is a
            // reference type.
            found->params += 'L';
            found->refParams.push_back(static_cast<jclass>(env->NewGlobalRef(p)));
        }
    }
    return found;
}

// The result can be used for as long as the returned pointer is held, whether it came from the
// table or not.
std::shared_ptr<const JvmCalls::Method> JvmCalls::Find(JNIEnv* env, jclass cls, bool isStatic,
                                                       const std::string& className,
                                                       const std::string& method,
                                                       const std::vector<JavaValue>& args) {
    const std::string key =
        className + '\n' + method + '\n' + (isStatic ? 'S' : 'I') + '\n' + Kinds(args);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = kept_.find(key);
        if (it != kept_.end()) {
            // An object argument of another class than the one the entry was found with must
            // still be of the parameter's type.
            bool fits = true;
            // The key says only O for an object, not its class. An entry found for one class is
            // therefore tested against this call's objects; refParams[a] is not null there, as an
            // object never matches a primitive.
            for (std::size_t a = 0; a < args.size() && fits; ++a)
                if (KindOf(args[a]) == 'O')
                    fits = env->IsInstanceOf(ObjectArg(args[a]).ref(), it->second->refParams[a]);
            if (fits) return it->second;
        }
    }
    // Searched without the lock, so other threads' calls are not held up by reflection. Two
    // threads may therefore look up the same key at once.
    auto found = LookUp(env, cls, isStatic, className, method, args);
    std::lock_guard<std::mutex> hold(mutex_);
    // emplace fails when the key is already there, through another thread or through an entry that
    // did not fit these arguments. The existing entry stays, and this one serves the present call
    // without being kept.
    if (kept_.size() < kMaxKept && kept_.emplace(key, found).second) return found;
    // Not kept: its references go with the last holder.
    return std::shared_ptr<const Method>(found.get(),
                                         [found, self = shared_from_this()](const Method*) mutable {
                                             // The deleter holds both the Method and this
                                             // JvmCalls, so both still exist when the last holder
                                             // lets go. It may run on any thread and so asks for
                                             // that thread's own environment.
                                             if (JNIEnv* e = self->machine_.Env())
                                                 self->Release(e, *found);
                                         });
}

// Shared by static and instance calls: a null object means static. The caller must have opened a
// local frame, since the texts made for arguments and the returned reference are not released
// here.
JavaValue JvmCalls::Invoke(JNIEnv* env, jclass cls, jobject object, const std::string& className,
                           const std::string& method, const std::vector<JavaValue>& args) {
    // Checked before the search, which would otherwise report a missing method where the argument
    // is at fault.
    for (const auto& a : args)
        if (KindOf(a) == '-')
            throw JavaException("java.lang.IllegalArgumentException: " + className + "." + method +
                                " given an argument with no value");
    auto m = Find(env, cls, object == nullptr, className, method, args);
    std::vector<jvalue> values(args.size());
    for (std::size_t a = 0; a < args.size(); ++a) {
        switch (KindOf(args[a])) {
            case 'I':
                // jvalue is a union, so an int passed to a long parameter must be written through
                // j: writing i would set only half of the 64 bits Java reads. The sign is kept, -1
                // becoming -1L.
                if (m->params[a] == 'J')
                    values[a].j = std::get<int>(args[a]);
                else
                    values[a].i = std::get<int>(args[a]);
                break;
            case 'J':
                values[a].j = std::get<std::int64_t>(args[a]);
                break;
            case 'S':
                values[a].l = jni::NewText(env, std::get<std::string>(args[a]));
                break;
            case 'O':
                // The JvmObject's own reference, borrowed for the call; args keeps the object
                // alive meanwhile.
                values[a].l = ObjectArg(args[a]).ref();
                break;
            default:
                values[a].l = nullptr;
        }
    }
    const jvalue* v = values.data();
    JavaValue result;
    jobject returned = nullptr;
    const bool s = object == nullptr;
    // JNI has a separate function for each return type, and the one called must match the method.
    // The small integer types all come back as int.
    switch (m->result) {
        case Result::Void:
            s ? env->CallStaticVoidMethodA(cls, m->id, v) : env->CallVoidMethodA(object, m->id, v);
            break;
        case Result::Boolean:
            // A Java boolean arrives as the int 1 or 0, as JavaValue is given no boolean here.
            result = (s ? env->CallStaticBooleanMethodA(cls, m->id, v)
                        : env->CallBooleanMethodA(object, m->id, v))
                         ? 1
                         : 0;
            break;
        case Result::Byte:
            result = static_cast<int>(s ? env->CallStaticByteMethodA(cls, m->id, v)
                                        : env->CallByteMethodA(object, m->id, v));
            break;
        case Result::Char:
            // A char comes back as its UTF-16 code unit, so 'A' gives 65, and it is never
            // negative.
            result = static_cast<int>(s ? env->CallStaticCharMethodA(cls, m->id, v)
                                        : env->CallCharMethodA(object, m->id, v));
            break;
        case Result::Short:
            result = static_cast<int>(s ? env->CallStaticShortMethodA(cls, m->id, v)
                                        : env->CallShortMethodA(object, m->id, v));
            break;
        case Result::Int:
            result = static_cast<int>(s ? env->CallStaticIntMethodA(cls, m->id, v)
                                        : env->CallIntMethodA(object, m->id, v));
            break;
        case Result::Long:
            result = static_cast<std::int64_t>(s ? env->CallStaticLongMethodA(cls, m->id, v)
                                                 : env->CallLongMethodA(object, m->id, v));
            break;
        case Result::String:
        case Result::Object:
            returned = s ? env->CallStaticObjectMethodA(cls, m->id, v)
                         : env->CallObjectMethodA(object, m->id, v);
            break;
        case Result::Unsupported:
            break;
    }
    // Must come before returned or result is used: after a Java exception the value the call gave
    // back means nothing.
    jni::RaisePending(env, core());
    if (m->result == Result::String || m->result == Result::Object) result = Wrap(env, returned);
    return result;
}

// Turns a local reference into a value that no longer depends on the frame. Null becomes an empty
// object pointer, which KindOf reads as N if it is passed back as an argument.
JavaValue JvmCalls::Wrap(JNIEnv* env, jobject local) {
    if (!local) return std::shared_ptr<engine::JavaObject>();
    // Decided by the object itself, not the declared type: a method declared to return Object that
    // returns a String gives a text.
    if (env->IsInstanceOf(local, core().string)) return jni::Text(env, static_cast<jstring>(local));
    jclass cls = env->GetObjectClass(local);
    std::string name = jni::ClassName(env, core(), cls);
    // The local reference ends with the caller's frame, so the object and its class each need a
    // global one.
    jobject global = env->NewGlobalRef(local);
    auto globalClass = static_cast<jclass>(env->NewGlobalRef(cls));
    env->DeleteLocalRef(cls);
    // Either of the two may have failed, so the one that was made is given back before throwing.
    if (!global || !globalClass) {
        if (global) env->DeleteGlobalRef(global);
        if (globalClass) env->DeleteGlobalRef(globalClass);
        throw JavaException("java.lang.OutOfMemoryError: no room for a global reference");
    }
    return std::shared_ptr<engine::JavaObject>(
        std::make_shared<JvmObject>(shared_from_this(), global, globalClass, std::move(name)));
}

// The frame is opened before the class is looked up, so that reference too is released on return
// or on a throw. The result survives it, as Wrap has copied the text or taken global references.
JavaValue JvmCalls::CallStatic(const std::string& javaClass, const std::string& method,
                               const std::vector<JavaValue>& args) {
    JNIEnv* env = Env();
    jni::LocalFrame frame(env, kFrame);
    jclass cls = FindClass(env, javaClass);
    return Invoke(env, cls, nullptr, javaClass, method, args);
}

// Takes the class the caller already holds, so no lookup by name is needed; className serves the
// key and the messages. A null object here would be treated as a static call by Invoke.
JavaValue JvmCalls::CallOn(jobject object, jclass objectClass, const std::string& className,
                           const std::string& method, const std::vector<JavaValue>& args) {
    JNIEnv* env = Env();
    jni::LocalFrame frame(env, kFrame);
    return Invoke(env, objectClass, object, className, method, args);
}

JavaValue JvmCalls::GetStatic(const std::string& javaClass, const std::string& field) {
    JNIEnv* env = Env();
    const auto& c = core();
    jni::LocalFrame frame(env, kFrame);
    jclass cls = FindClass(env, javaClass);
    // getField sees public fields, inherited ones included. A name it does not find raises a Java
    // exception, which the next line passes on.
    jobject f = env->CallObjectMethod(cls, c.getField, jni::NewText(env, field));
    jni::RaisePending(env, c);
    const jint modifiers = env->CallIntMethod(f, c.fieldModifiers);
    jni::RaisePending(env, c);
    // The GetStatic functions below accept only ids of static fields, so an instance field has to
    // be refused before they are reached.
    if ((modifiers & kStaticModifier) == 0)
        throw JavaException("java.lang.NoSuchFieldError: " + javaClass + "." + field +
                            " is not static");
    jfieldID id = env->FromReflectedField(f);
    auto type = static_cast<jclass>(env->CallObjectMethod(f, c.fieldType));
    jni::RaisePending(env, c);
    JavaValue result;
    // The same conversions as for a method's result: boolean to 1 or 0, byte, char and short to
    // int, and objects through Wrap.
    switch (Classify(env, type)) {
        case Result::Boolean:
            result = env->GetStaticBooleanField(cls, id) ? 1 : 0;
            break;
        case Result::Byte:
            result = static_cast<int>(env->GetStaticByteField(cls, id));
            break;
        case Result::Char:
            result = static_cast<int>(env->GetStaticCharField(cls, id));
            break;
        case Result::Short:
            result = static_cast<int>(env->GetStaticShortField(cls, id));
            break;
        case Result::Int:
            result = static_cast<int>(env->GetStaticIntField(cls, id));
            break;
        case Result::Long:
            result = static_cast<std::int64_t>(env->GetStaticLongField(cls, id));
            break;
        case Result::String:
        case Result::Object:
            result = Wrap(env, env->GetStaticObjectField(cls, id));
            break;
        // Takes in float and double, which Classify reports as Unsupported.
        default:
            throw JavaException("java.lang.NoSuchFieldError: " + javaClass + "." + field +
                                " is of a type the bridge does not carry");
    }
    jni::RaisePending(env, c);
    return result;
}

}  // namespace platform
