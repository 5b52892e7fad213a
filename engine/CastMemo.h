#pragma once
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"

namespace engine {

// A component as a T, or null: what dynamic_cast answers, remembered per dynamic type. Lookups by
// type run many times a frame, and a dynamic_cast that fails walks the class tree comparing type
// names; whether a class converts to T never changes, so each class is asked about once.
template <typename T>
class CastMemo {
  public:
    static T* Get(Component* c) {
        if (!Converts(*c)) return nullptr;
        // A component has one Component base, so the T that holds it is the T a dynamic_cast
        // finds; a T reached through a virtual base needs the dynamic_cast.
        if constexpr (requires { static_cast<T*>(c); })
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }

  private:
    struct Entry {
        const std::type_info* type = nullptr;
        bool converts = false;
    };
    struct Table {
        std::vector<Entry> slots = std::vector<Entry>(32);
        std::size_t used = 0;
    };

    static bool Converts(Component& c) {
        const std::type_info* type = &typeid(c);
        Table& t = table();
        const std::size_t mask = t.slots.size() - 1;
        for (std::size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
            if (t.slots[i].type == type) return t.slots[i].converts;
            if (!t.slots[i].type) break;
        }
        bool converts = dynamic_cast<T*>(&c) != nullptr;
        if (2 * (t.used + 1) > t.slots.size()) {
            std::vector<Entry> old(t.slots.size() * 2);
            old.swap(t.slots);
            t.used = 0;
            for (const Entry& e : old)
                if (e.type) Insert(t, e);
        }
        Insert(t, {type, converts});
        return converts;
    }
    static void Insert(Table& t, Entry e) {
        const std::size_t mask = t.slots.size() - 1;
        std::size_t i = Hash(e.type) & mask;
        while (t.slots[i].type) i = (i + 1) & mask;
        t.slots[i] = e;
        ++t.used;
    }
    static std::size_t Hash(const std::type_info* type) {
        auto v = reinterpret_cast<std::uintptr_t>(type);
        return static_cast<std::size_t>((v >> 3) ^ (v >> 11));
    }
    static Table& table() {
        static thread_local Table t;
        return t;
    }
};

}  // namespace engine
