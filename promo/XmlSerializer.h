#pragma once
#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine {
class FileSystem;
}

namespace promo {

// One public field of a record, by name: what the serializer maps to an element.
template <typename T, typename V>
struct XmlField {
    const char* name;
    V T::*member;
};
template <typename T, typename V>
constexpr XmlField<T, V> Field(const char* name, V T::*member) {
    return {name, member};
}

// Saves a record to an XML file and loads it back. A record type opts in with
//     static constexpr const char* kXmlName = "HouseAdCache";
//     static auto XmlFields() { return std::make_tuple(promo::Field("url", &Rec::url), ...); }
// and maps to a root element of that name with one child element per field, in field order.
// Fields may be whole numbers, floats, bools, strings, or lists of those.
// Files go through the engine's file port (the running engine's, unless one is given): a document
// replaces the file whole, and neither a read nor a write passes a link in the data folder.
class XmlSerializer {
  public:
    // True when the document was written. A file that cannot be written (its folder missing, no
    // rights) throws to the caller.
    template <typename T>
    static bool Serialize(const T& data, const std::string& path) {
        return Serialize(data, path, EngineFiles());
    }
    template <typename T>
    static bool Serialize(const T& data, const std::string& path, engine::FileSystem& files) {
        std::ostringstream out;
        try {
            pugi::xml_document doc;
            auto decl = doc.append_child(pugi::node_declaration);
            decl.append_attribute("version") = "1.0";
            decl.append_attribute("encoding") = "utf-8";
            auto root = doc.append_child(T::kXmlName);
            std::apply([&](auto... f) { (Write(root, f.name, data.*(f.member)), ...); },
                       T::XmlFields());
            doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
            if (!out) return false;
        } catch (...) {
            return false;
        }
        WriteFile(files, path, out.str());
        return true;
    }

    // Nothing when there is no such file or it does not hold a document of this type.
    template <typename T>
    static std::optional<T> Deserialize(const std::string& path) {
        return Deserialize<T>(path, EngineFiles());
    }
    template <typename T>
    static std::optional<T> Deserialize(const std::string& path, engine::FileSystem& files) {
        const std::optional<std::string> text = ReadFile(files, path);
        if (!text) return std::nullopt;  // nothing is opened
        try {
            pugi::xml_document doc;
            if (!doc.load_buffer(text->data(), text->size(), pugi::parse_default,
                                 pugi::encoding_utf8))
                return std::nullopt;
            auto root = doc.child(T::kXmlName);
            if (!root || doc.document_element() != root) return std::nullopt;
            T out{};
            bool ok = true;
            std::apply([&](auto... f) { ((ok = ok && Read(root, f.name, out.*(f.member))), ...); },
                       T::XmlFields());
            if (!ok) return std::nullopt;
            return out;
        } catch (...) {
            return std::nullopt;
        }
    }

    // The largest document read.
    static constexpr std::size_t kMaxBytes = 16u << 20;

  private:
    static engine::FileSystem& EngineFiles();
    // Replaces the file; throws std::runtime_error when it cannot be written.
    static void WriteFile(engine::FileSystem& files, const std::string& path,
                          const std::string& text);
    // Nothing when there is no file at path; throws std::runtime_error when one cannot be read.
    static std::optional<std::string> ReadFile(engine::FileSystem& files, const std::string& path);

    template <typename V>
    static void Write(pugi::xml_node parent, const char* name, const V& value) {
        auto node = parent.append_child(name);
        if constexpr (IsList<V>::value) {
            for (const auto& item : value) Write(node, "item", item);
        } else if constexpr (std::is_same_v<V, bool>) {
            node.text().set(value ? "true" : "false");
        } else if constexpr (std::is_same_v<V, std::string>) {
            node.text().set(value.c_str());
        } else {
            static_assert(std::is_arithmetic_v<V>,
                          "a field must be a number, bool, string or list");
            std::ostringstream s;
            s.precision(17);
            s << value;
            node.text().set(s.str().c_str());
        }
    }

    template <typename V>
    static bool Read(pugi::xml_node parent, const char* name, V& value) {
        auto node = parent.child(name);
        if (!node) return true;  // an absent field keeps its default
        if constexpr (IsList<V>::value) {
            value.clear();
            for (auto item : node.children("item")) {
                typename V::value_type v{};
                if (!ReadText(item, v)) return false;
                value.push_back(std::move(v));
            }
            return true;
        } else {
            return ReadText(node, value);
        }
    }

    template <typename V>
    static bool ReadText(pugi::xml_node node, V& value) {
        std::string text = node.text().get();
        if constexpr (std::is_same_v<V, std::string>) {
            value = text;
            return true;
        } else if constexpr (std::is_same_v<V, bool>) {
            if (text != "true" && text != "false") return false;
            value = text == "true";
            return true;
        } else {
            std::istringstream s(text);
            V v{};
            s >> v;
            if (s.fail() || !s.eof()) return false;
            value = v;
            return true;
        }
    }

    template <typename V>
    struct IsList : std::false_type {};
    template <typename E>
    struct IsList<std::vector<E>> : std::true_type {};
};

}  // namespace promo
