/*
 * Holds pugixml and the web reader to the same behaviour, reporting the first difference as text,
 * with an empty string meaning agreement at every level. CompareParse loads the same bytes into
 * both and passes an accepted pair to CompareDocuments, which walks the two trees in step and then
 * compares their saved text. CompareBuild makes the same calls on two fresh documents, compares
 * them the same way, and sends the saved text back through CompareParse. The pugi macro must be
 * undone before pugixml.hpp is included, or both readers would land in one namespace.
 */
#include "fuzz/XmlDifferential.h"

// The web build's reader, compiled here under another namespace so that it can sit beside the
// library it stands in for.
#define pugi webxml
#include "platform/web/compat/pugixml.cpp"
#undef pugi

#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace xmldiff {

namespace {

// The web reader keeps a node's attributes where only the node can reach them.
struct WebNode : webxml::xml_node {
    explicit WebNode(webxml::xml_node n) : webxml::xml_node(n) {}
    // The pointer leads into the document's tree, so what it reaches outlives a temporary WebNode,
    // as CompareTrees relies on.
    const webxml::detail::Node* get() const { return node_; }
};

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s.substr(0, 60)) {
        // Without the cast, a byte from 128 up could be negative where char is signed and would
        // print as ffffffc3 instead of c3.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127 || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + (s.size() > 60 ? "\"..." : "\"");
}

// Walks both trees in document order, without recursion.
std::string CompareTrees(pugi::xml_node lib, webxml::xml_node web) {
    std::size_t index = 0;
    while (lib || web) {
        const std::string where =
            "node " + std::to_string(index++) + " (" + Quote(lib.name()) + ")";
        if (!lib || !web) return where + ": present in only one tree";
        // The types come from two separate enums, so their numeric values have to match as well as
        // their meaning.
        if (static_cast<int>(lib.type()) != static_cast<int>(web.type()))
            return where + ": type " + std::to_string(lib.type()) + " against " +
                   std::to_string(web.type());
        if (std::string_view(lib.name()) != web.name())
            return where + ": name " + Quote(lib.name()) + " against " + Quote(web.name());
        if (std::string_view(lib.value()) != web.value())
            return where + ": value " + Quote(lib.value()) + " against " + Quote(web.value());
        if (std::string_view(lib.text().get()) != web.text().get())
            return where + ": text " + Quote(lib.text().get()) + " against " +
                   Quote(web.text().get());
        const auto& attributes = WebNode(web).get()->attributes;
        std::size_t i = 0;
        for (pugi::xml_attribute a = lib.first_attribute(); a; a = a.next_attribute(), ++i) {
            if (i >= attributes.size()) return where + ": more attributes in the library's";
            if (attributes[i].first != a.name() || attributes[i].second != a.value())
                return where + ": attribute " + Quote(a.name()) + "=" + Quote(a.value()) +
                       " against " + Quote(attributes[i].first) + "=" + Quote(attributes[i].second);
        }
        // Here i is the library's attribute count, so this catches extras at the end of the web
        // reader's list.
        if (i != attributes.size()) return where + ": more attributes in the web reader's";
        // The lookups the game makes: the first attribute and child of a name.
        if (!attributes.empty() &&
            std::string_view(lib.attribute(attributes.back().first.c_str()).value()) !=
                web.attribute(attributes.back().first.c_str()).value())
            return where + ": attribute lookup differs";
        // Text nodes have no name to look up, hence the type check. With children a, b, a, looking
        // up "a" must find the first one, which has a next sibling; finding the last would give 0
        // against 1.
        if (lib.first_child() && lib.first_child().type() == pugi::node_element &&
            (lib.child(lib.first_child().name()).next_sibling() ? 1 : 0) !=
                (web.child(lib.first_child().name()).next_sibling() ? 1 : 0))
            return where + ": child lookup differs";
        if (lib.first_child()) {
            lib = lib.first_child();
            web = web.first_child();
            if (!web) return where + ": children only in the library's tree";
            continue;
        }
        if (web.first_child()) return where + ": children only in the web reader's tree";
        // With no children left, climb until a node has a next sibling. Both handles climb
        // together, so they stay at the same depth; past the document node lib becomes null, which
        // ends the walk.
        while (lib && !lib.next_sibling()) {
            if (web.next_sibling()) return where + ": a sibling only in the web reader's tree";
            lib = lib.parent();
            web = web.parent();
        }
        if (lib) {
            // If only the library has a sibling here, web becomes null and the next round reports
            // it.
            lib = lib.next_sibling();
            web = web.next_sibling();
        }
    }
    return "";
}

template <typename Document>
std::string Saved(const Document& doc, const char* indent) {
    std::ostringstream out;
    doc.save(out, indent);
    return out.str();
}

std::string CompareDocuments(const pugi::xml_document& lib, const webxml::xml_document& web) {
    std::string why = CompareTrees(lib.first_child(), web.first_child());
    if (!why.empty()) return why;
    if (lib.document_element().name() != std::string_view(web.document_element().name()))
        return "document elements differ";
    for (const char* indent : {"\t", "  "}) {
        const std::string a = Saved(lib, indent), b = Saved(web, indent);
        if (a != b) {
            // Where they part, with a little before it.
            std::size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
            // Starting 20 bytes early keeps the difference inside the 60 bytes Quote shows: at 50
            // gives from 30. The test avoids unsigned wrap-around when at is below 20.
            const std::size_t from = at > 20 ? at - 20 : 0;
            return "saved, from byte " + std::to_string(from) + ", as " +
                   Quote(std::string_view(a).substr(from)) + " against " +
                   Quote(std::string_view(b).substr(from));
        }
    }
    return "";
}

}  // namespace

std::string CompareParse(const char* data, std::size_t size, bool* accepted) {
    pugi::xml_document lib;
    webxml::xml_document web;
    // Naming the encoding turns off pugixml's guessing from the first bytes, so both readers take
    // the input as UTF-8.
    const bool libOk =
        static_cast<bool>(lib.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8));
    const bool webOk = static_cast<bool>(
        web.load_buffer(data, size, webxml::parse_default, webxml::encoding_utf8));
    if (accepted) *accepted = libOk;
    if (libOk != webOk)
        return std::string("the library ") + (libOk ? "accepts" : "refuses") +
               " what the web reader " + (webOk ? "accepts" : "refuses");
    // Two refusals count as agreement, and whatever was built before the error is not compared.
    if (!libOk) return "";
    return CompareDocuments(lib, web);
}

std::string CompareBuild(const std::uint8_t* data, std::size_t size) {
    // Each byte below 4 is an instruction (0: open a child, 1: close it, 2: set the text, 3: add
    // an attribute); the bytes up to the next instruction are its name or value.
    pugi::xml_document lib;
    webxml::xml_document web;
    auto ld = lib.append_child(pugi::node_declaration);
    ld.append_attribute("version") = "1.0";
    auto wd = web.append_child(webxml::node_declaration);
    wd.append_attribute("version") = "1.0";
    std::vector<std::pair<pugi::xml_node, webxml::xml_node>> open = {
        {lib.append_child("root"), web.append_child("root")}};
    std::size_t at = 0;
    while (at < size) {
        // The remainder matters only for the first byte, since the word loop below stops at a byte
        // under 4. An input starting with 'A' (65) starts with instruction 1.
        const std::uint8_t op = data[at++] % 4;
        std::string word;
        while (at < size && data[at] >= 4) word += static_cast<char>(data[at++]);
        // Names as the serializer gives them: its fields' names.
        std::string name;
        // Only letters survive, so "a1-b" becomes "ab". The word itself cannot contain a zero
        // byte, so c_str() passes it on whole.
        for (char c : word)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) name += c;
        if (name.empty()) name = "item";
        // These refer into the vector, so they must not be used once open has grown or shrunk; the
        // new children are made before emplace_back can move them.
        auto& [l, w] = open.back();
        switch (op) {
            case 0:
                // At 64 open elements, root included, the instruction is ignored and later ones
                // still apply to the innermost element.
                if (open.size() < 64)
                    open.emplace_back(l.append_child(name.c_str()), w.append_child(name.c_str()));
                break;
            case 1:
                // The root stays open, so open.back() is always valid.
                if (open.size() > 1) open.pop_back();
                break;
            case 2:
                l.text().set(word.c_str());
                w.text().set(word.c_str());
                break;
            default:
                // Appending does not look for an existing name, so repeated names give duplicate
                // attributes, which the lookup check in CompareTrees then exercises.
                l.append_attribute(name.c_str()) = word.c_str();
                w.append_attribute(name.c_str()) = word.c_str();
        }
    }
    std::string why = CompareDocuments(lib, web);
    if (!why.empty()) return "built: " + why;
    // What was written reads back the same in both.
    const std::string saved = Saved(lib, "  ");
    // The library's text serves for both, as CompareDocuments has just found the two saved texts
    // equal.
    why = CompareParse(saved.data(), saved.size());
    return why.empty() ? "" : "read back: " + why;
}

}  // namespace xmldiff
