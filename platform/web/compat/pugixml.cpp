/*
 * Keeps an XML document as a tree of linked nodes: text is parsed into it, small handles read and
 * edit it, and save writes it out again. The document owns the nodes in one arena that each node
 * points to, so a handle can add children knowing only their parent. Loading empties the document
 * first, then the parser goes through the text once with current_ as the innermost open element; a
 * failure empties the tree again. Comments, processing instructions, the doctype and blank text
 * are passed over and not stored. Lookups on an empty handle give empty results, so they can be
 * chained.
 */
#include "pugixml.hpp"

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>

namespace pugi {

namespace {

using detail::Node;

// Adds the node after the parent's last child, which keeps document order without walking the
// list. Nodes are linked by address, so the arena must never move its elements as it grows.
Node* NewChild(Node* parent, xml_node_type type) {
    parent->arena->emplace_back();
    Node* n = &parent->arena->back();
    n->type = type;
    n->parent = parent;
    n->arena = parent->arena;
    if (parent->last)
        parent->last->next = n;
    else
        parent->first = n;
    parent->last = n;
    return n;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up pass, so names in UTF-8 need no decoding. The cast matters because char may
// be signed, which would make those bytes negative.
bool IsNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The caller keeps code at or below 0x10FFFF. For example 0xE9 takes two bytes: 0xC0 | 3 is 0xC3,
// and 0x80 | 0x29 is 0xA9.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Entities and character references decoded, line ends made "\n"; in attributes every
// whitespace character becomes a space. An unknown or broken reference is kept as written.
std::string Unescape(std::string_view raw, bool attribute) {
    std::string out;
    // A decoded reference is never longer than its written form, so this one reservation is
    // enough.
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            // Skips the "\n" of a "\r\n" pair, so the pair gives one character and not two.
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
            continue;
        }
        if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
            continue;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        const std::size_t semi = raw.find(';', i + 1);
        // A semicolon further off than 12 characters is not taken as the end of a reference; the
        // ampersand is then plain text. The longest usual form, "&#x10FFFF;", has a distance of 9.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += c;
            continue;
        }
        // For "&#x41;" at i = 0, semi is 5 and name is "#x41"; the digits "41" then give 4 * 16 +
        // 1 = 65, the letter A.
        const std::string_view name = raw.substr(i + 1, semi - i - 1);
        static const std::pair<const char*, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        bool done = false;
        for (auto& [entity, ch] : kNamed)
            if (name == entity) {
                out += ch;
                done = true;
            }
        if (!done && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            bool ok = !digits.empty();
            for (char d : digits) {
                int v = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
                // The range is tested before each multiplication, so code stays at or below
                // 0x10FFFFF and cannot overflow 32 bits. The test after the loop catches a last
                // digit that goes past the limit.
                if (v < 0 || code > 0x10FFFF) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (ok && code <= 0x10FFFF) {
                AppendUtf8(out, code);
                done = true;
            }
        }
        // On success i stops on the semicolon and the loop steps past it. Otherwise only the
        // ampersand is copied, and what follows is read as ordinary text.
        if (done)
            i = semi;
        else
            out += c;
    }
    return out;
}

// Quotes are escaped only in attributes, because save puts attribute values in double quotes;
// apostrophes can therefore stay as they are.
void Escape(std::ostream& out, const std::string& text, bool attribute) {
    for (char c : text) {
        switch (c) {
            case '&':
                out << "&amp;";
                break;
            case '<':
                out << "&lt;";
                break;
            case '>':
                out << "&gt;";
                break;
            case '"':
                if (attribute)
                    out << "&quot;";
                else
                    out << c;
                break;
            default:
                // Other control characters become number references, so byte 1 is written as
                // "&#1;". Without the unsigned cast, UTF-8 bytes could count as negative and end
                // up here too.
                if (static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t' && c != '\r')
                    out << "&#" << static_cast<int>(c) << ';';
                else
                    out << c;
        }
    }
}

// Works on a view, so the text must outlive the parser; the nodes get their own copies of names
// and values.
class Parser {
  public:
    Parser(std::string_view text, Node* document) : s_(text), current_(document), doc_(document) {}

    xml_parse_result Run() {
        // Skips a UTF-8 byte order mark, which would otherwise be taken as text before the root.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        while (pos_ < s_.size()) {
            if (s_[pos_] != '<') {
                Text();
                continue;
            }
            xml_parse_status status = Markup();
            if (status != status_ok) return Fail(status);
        }
        // The text ended while an element was still open.
        if (current_ != doc_) return Fail(status_end_element_mismatch);
        for (Node* n = doc_->first; n; n = n->next)
            if (n->type == node_element) return {};
        return Fail(status_no_document_element);
    }

  private:
    // The offset is where reading stopped, which can be some way past the start of the markup that
    // failed.
    xml_parse_result Fail(xml_parse_status status) const {
        xml_parse_result r;
        r.status = status;
        r.offset = static_cast<std::ptrdiff_t>(pos_);
        return r;
    }

    bool Starts(std::string_view what) const { return s_.substr(pos_, what.size()) == what; }

    // Skips to just past the end marker; false when there is none.
    bool SkipPast(std::string_view end) {
        // When the marker is not found pos_ stays put, so the reported offset points at the
        // unclosed part.
        const std::size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) return false;
        pos_ = at + end.size();
        return true;
    }

    void Text() {
        // With no further '<', find gives npos, the largest size, and min turns it into the end of
        // the text.
        const std::size_t end = std::min(s_.find('<', pos_), s_.size());
        const std::string_view raw = s_.substr(pos_, end - pos_);
        pos_ = end;
        bool blank = true;
        for (char c : raw) blank = blank && IsSpace(c);
        // Blankness is judged before decoding: line breaks and indentation between tags are
        // dropped, but a written "&#32;" is kept as a space. Text directly under the document is
        // dropped as well.
        if (blank || current_ == doc_) return;
        NewChild(current_, node_pcdata)->value = Unescape(raw, false);
    }

    std::string_view Name() {
        const std::size_t start = pos_;
        // An empty result means no name starts here; each caller turns that into its own error
        // status.
        if (pos_ >= s_.size() || !IsNameStart(s_[pos_])) return {};
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }

    xml_parse_status Markup() {
        // The order of these tests matters: comments and CDATA also begin with "<!", so they must
        // be tried before the doctype.
        if (Starts("<?")) return SkipPast("?>") ? status_ok : status_bad_pi;
        if (Starts("<!--")) return SkipPast("-->") ? status_ok : status_bad_comment;
        if (Starts("<![CDATA[")) {
            const std::size_t start = pos_ + 9;
            pos_ = start;
            if (!SkipPast("]]>")) return status_bad_cdata;
            if (current_ == doc_) return status_bad_cdata;
            // pos_ is already past the three-character end marker. In "<![CDATA[ab]]>" start is 9
            // and pos_ is 14, which leaves 2 characters. They are stored as written, with no
            // references decoded.
            NewChild(current_, node_cdata)->value = std::string(s_.substr(start, pos_ - 3 - start));
            return status_ok;
        }
        if (Starts("<!")) return Doctype();
        if (Starts("</")) {
            pos_ += 2;
            const std::string_view name = Name();
            SkipSpace();
            if (name.empty() || pos_ >= s_.size() || s_[pos_] != '>') return status_bad_end_element;
            // The parent links serve as the stack of open elements: an end tag may close only the
            // innermost one, and none is open when current_ is the document.
            if (current_ == doc_ || current_->name != name) return status_end_element_mismatch;
            ++pos_;
            current_ = current_->parent;
            return status_ok;
        }
        return Element();
    }

    // Skips the declaration without reading its contents. Brackets are counted so that in
    // "<!DOCTYPE a [<!ELEMENT a ANY>]>" the first '>', at depth 1, does not end it.
    xml_parse_status Doctype() {
        int depth = 0;
        for (pos_ += 2; pos_ < s_.size(); ++pos_) {
            const char c = s_[pos_];
            if (c == '[') ++depth;
            if (c == ']') --depth;
            if (c == '>' && depth <= 0) {
                ++pos_;
                return status_ok;
            }
        }
        return status_bad_doctype;
    }

    xml_parse_status Element() {
        ++pos_;
        const std::string_view name = Name();
        if (name.empty()) return status_bad_start_element;
        // The node joins the tree before its attributes are read. If one of them fails,
        // load_buffer throws the half-built tree away.
        Node* e = NewChild(current_, node_element);
        e->name = std::string(name);
        for (;;) {
            const std::size_t before = pos_;
            SkipSpace();
            if (pos_ >= s_.size()) return status_bad_start_element;
            if (s_[pos_] == '>') {
                ++pos_;
                // Only an open tag moves current_ down; after "/>" it stays, so what follows
                // becomes a sibling.
                current_ = e;
                return status_ok;
            }
            if (Starts("/>")) {
                pos_ += 2;
                return status_ok;
            }
            if (pos_ == before) return status_bad_start_element;  // no space before a name
            const std::string_view attribute = Name();
            if (attribute.empty()) return status_bad_attribute;
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=') return status_bad_attribute;
            ++pos_;
            SkipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                return status_bad_attribute;
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            const char quote = s_[pos_++];
            const std::size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos) return status_bad_attribute;
            const std::string_view raw = s_.substr(pos_, end - pos_);
            if (raw.find('<') != std::string_view::npos) return status_bad_attribute;
            e->attributes.emplace_back(std::string(attribute), Unescape(raw, true));
            pos_ = end + 1;
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    Node* current_;
    Node* doc_;
};

// True for exactly one child that is text or CDATA; first and last are then the same node.
bool OnlyText(const Node* n) {
    return n->first && n->first == n->last &&
           (n->first->type == node_pcdata || n->first->type == node_cdata);
}

void WriteText(std::ostream& out, const Node* n) {
    if (n->type == node_cdata)
        out << "<![CDATA[" << n->value << "]]>";
    else
        Escape(out, n->value, false);
}

}  // namespace

const char* xml_parse_result::description() const {
    switch (status) {
        case status_ok:
            return "No error";
        case status_io_error:
            return "Error reading from file/stream";
        case status_out_of_memory:
            return "Could not allocate memory";
        case status_bad_pi:
            return "Error parsing document declaration/processing instruction";
        case status_bad_comment:
            return "Error parsing comment";
        case status_bad_cdata:
            return "Error parsing CDATA section";
        case status_bad_doctype:
            return "Error parsing document type declaration";
        case status_bad_start_element:
            return "Error parsing start element tag";
        case status_bad_attribute:
            return "Error parsing element attribute";
        case status_bad_end_element:
            return "Error parsing end element tag";
        case status_end_element_mismatch:
            return "Start-end tags mismatch";
        case status_no_document_element:
            return "No document element found";
    }
    return "Unknown error";
}

// The handle holds the node and an index, not an address, so it survives attributes being added
// later. The returned pointer lasts only while the stored string is unchanged.
const char* xml_attribute::name() const {
    return node_ ? node_->attributes[index_].first.c_str() : "";
}

const char* xml_attribute::value() const {
    return node_ ? node_->attributes[index_].second.c_str() : "";
}

bool xml_attribute::set_value(const char* value) {
    if (!node_) return false;
    node_->attributes[index_].second = value ? value : "";
    return true;
}

// The handle may stand for a text node itself or for an element; an element gives its first text
// or CDATA child, and later ones are not joined on.
const char* xml_text::get() const {
    if (!element_) return "";
    if (element_->type == node_pcdata || element_->type == node_cdata)
        return element_->value.c_str();
    for (Node* n = element_->first; n; n = n->next)
        if (n->type == node_pcdata || n->type == node_cdata) return n->value.c_str();
    return "";
}

// Rewrites only the first text or CDATA child, which keeps its type, and leaves the others alone.
// An element without one gets a new text child; null is stored as empty text.
bool xml_text::set(const char* text) {
    if (!element_ || element_->type != node_element) return false;
    Node* target = nullptr;
    for (Node* n = element_->first; n && !target; n = n->next)
        if (n->type == node_pcdata || n->type == node_cdata) target = n;
    if (!target) target = NewChild(element_, node_pcdata);
    target->value = text ? text : "";
    return true;
}

// Looks at direct children only and returns the first match. The name is compared with a string,
// so it must not be null.
xml_node xml_node::child(const char* name) const {
    if (!node_) return {};
    for (Node* n = node_->first; n; n = n->next)
        if (n->type == node_element && n->name == name) return xml_node(n);
    return {};
}

xml_attribute xml_node::attribute(const char* name) const {
    if (!node_) return {};
    for (std::size_t i = 0; i < node_->attributes.size(); ++i)
        if (node_->attributes[i].first == name) return xml_attribute(node_, i);
    return {};
}

xml_node xml_node::append_child(xml_node_type type) {
    // A document node exists only as the root that reset makes, so it cannot be added as a child.
    if (!node_ || type == node_null || type == node_document) return {};
    Node* n = NewChild(node_, type);
    // The name makes save write "<?xml". Children go at the end, so the declaration must be
    // appended before the root element to come first in the output.
    if (type == node_declaration) n->name = "xml";
    return xml_node(n);
}

xml_node xml_node::append_child(const char* name) {
    xml_node n = append_child(node_element);
    if (n) n.node_->name = name ? name : "";
    return n;
}

xml_attribute xml_node::append_attribute(const char* name) {
    // These are the two node types whose attributes save writes. The new attribute starts with an
    // empty value, to be filled through the returned handle.
    if (!node_ || (node_->type != node_element && node_->type != node_declaration)) return {};
    node_->attributes.emplace_back(name ? name : "", "");
    return xml_attribute(node_, node_->attributes.size() - 1);
}

// Moves on from the current node, so it must not be used once node_ is null, which is what it
// becomes after the last match.
xml_node::named_range::iterator& xml_node::named_range::iterator::operator++() {
    for (node_ = node_->next; node_; node_ = node_->next)
        if (node_->type == node_element && node_->name == name_) break;
    return *this;
}

// The first match is found here, because the iterator's step only searches after the node it
// stands on. With no match the range starts at null.
xml_node::named_range xml_node::children(const char* name) const {
    Node* first = node_ ? node_->first : nullptr;
    while (first && !(first->type == node_element && first->name == name)) first = first->next;
    return named_range(first, name);
}

xml_document::xml_document() { reset(); }

// Clearing destroys the nodes, so handles taken before a reset or a load must not be used
// afterwards.
void xml_document::reset() {
    nodes_.clear();
    nodes_.emplace_back();
    nodes_.front().type = node_document;
    // The root points at this object's own container, and NewChild passes that pointer on to each
    // new node.
    nodes_.front().arena = &nodes_;
    node_ = &nodes_.front();
}

// The options and the encoding are ignored and the bytes are taken as UTF-8. Null contents count
// as empty text, which fails with status_no_document_element.
xml_parse_result xml_document::load_buffer(const void* contents, std::size_t size, unsigned int,
                                           xml_encoding) {
    reset();
    const std::string_view text(static_cast<const char*>(contents), contents ? size : 0);
    xml_parse_result r = Parser(text, node_).Run();
    if (!r) reset();
    return r;
}

xml_parse_result xml_document::load(std::istream& stream, unsigned int options,
                                    xml_encoding encoding) {
    // The extra parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    // Reaching the end of the stream is normal; only bad() marks a read that failed.
    if (stream.bad()) {
        reset();
        xml_parse_result r;
        r.status = status_io_error;
        return r;
    }
    return load_buffer(text.data(), text.size(), options, encoding);
}

// Writes each node on a line of its own, indented by depth; the flags and the encoding are
// ignored.
void xml_document::save(std::ostream& out, const char* indent, unsigned int, xml_encoding) const {
    // Depth-first without recursion: each step either enters a node or closes one.
    struct Step {
        const Node* node;
        bool closing;
    };
    std::vector<Step> stack;
    // Children are pushed last-first so they come off the stack in order.
    auto pushChildren = [&stack](const Node* parent) {
        std::vector<const Node*> children;
        for (const Node* c = parent->first; c; c = c->next) children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, false});
    };
    pushChildren(node_);
    // Counts the ancestors below the document: the root element has depth 0 and its children have
    // 1.
    auto depthOf = [this](const Node* n) {
        int d = 0;
        for (const Node* p = n->parent; p && p != node_; p = p->parent) ++d;
        return d;
    };
    auto pad = [&](int depth) {
        for (int i = 0; i < depth; ++i) out << indent;
    };
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const Node* n = step.node;
        const int depth = depthOf(n);
        if (step.closing) {
            pad(depth);
            out << "</" << n->name << ">\n";
            continue;
        }
        switch (n->type) {
            case node_declaration:
            case node_element: {
                const bool declaration = n->type == node_declaration;
                pad(depth);
                out << (declaration ? "<?" : "<") << n->name;
                for (auto& [name, value] : n->attributes) {
                    out << ' ' << name << "=\"";
                    Escape(out, value, true);
                    out << '"';
                }
                if (declaration) {
                    out << "?>\n";
                } else if (!n->first) {
                    out << " />\n";
                } else if (OnlyText(n)) {
                    // The text stays on the tag's line, so no added line break or indentation
                    // becomes part of it at the next load.
                    out << '>';
                    WriteText(out, n->first);
                    out << "</" << n->name << ">\n";
                } else {
                    out << ">\n";
                    // The closing step goes on the stack before the children, so it comes off
                    // after them. For a with children b and c, the stack holds close a, c, b, and
                    // gives b, c, close a.
                    stack.push_back({n, true});
                    pushChildren(n);
                }
                break;
            }
            case node_pcdata:
            case node_cdata:
                pad(depth);
                WriteText(out, n);
                out << '\n';
                break;
            default:
                break;
        }
    }
}

// Passes over a declaration placed before the root; the result is empty after a reset or a failed
// load.
xml_node xml_document::document_element() const {
    for (Node* n = node_->first; n; n = n->next)
        if (n->type == node_element) return xml_node(n);
    return {};
}

}  // namespace pugi
