/*
 * Reads XML text into a tree of linked nodes, lets callers search and change it through small
 * handles, and writes it back as text. A document owns its nodes in one arena, and the links and
 * handles are plain pointers into it, so they are good only until the next reset. Loading resets
 * the document, runs Parser over the bytes and resets again if that fails, so callers see a whole
 * tree or an empty one. Values are decoded on the way in by Unescape and encoded on the way out by
 * Escape; in between they are held as plain text.
 */
#include "pugixml.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>

namespace pugi {

namespace {

using detail::Node;

// Siblings, parents and handles keep raw pointers, so the arena must be a container whose
// emplace_back leaves earlier nodes in place. The parent must not be null. Keeping last makes
// appending constant time however many children there are.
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

// Bytes from 0x80 up all count as name characters, so multi-byte UTF-8 names pass without being
// decoded.
bool IsNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A code point as the library writes it, four bytes for any above 0xFFFF (a reference past
// 0x10FFFF gives bytes that are not UTF-8, as there).
void AppendUtf8(std::string& out, std::uint32_t code) {
    // Cuts each value to its low eight bits, which matters for codes past 0x10FFFF: 0xFFFFFFFF >>
    // 18 is 0x3FFF, and 0xF0 | 0x3FFF goes out as 0xFF.
    auto byte = [&out](std::uint32_t b) { out += static_cast<char>(static_cast<std::uint8_t>(b)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Four, six and six bits: 0x20AC becomes 0xE2 0x82 0xAC.
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

// The reference starting at raw[i] (an '&'), as the library reads it: the five named entities,
// and decimal or hex (lowercase x) character references of any length, their value kept to 32
// bits. On success appends what it stands for and returns the index just past it; otherwise 0,
// and the '&' stands for itself. Each step looks only at the next character, so a text of many
// '&' is read in one pass.
std::size_t Reference(std::string_view raw, std::size_t i, std::string& out) {
    std::size_t at = i + 1;
    // Moves on only when the character matches, so a failed test leaves the position for the next
    // one.
    auto next = [&](char c) { return at < raw.size() && raw[at] == c ? (++at, true) : false; };
    if (next('#')) {
        const bool hex = next('x');
        std::uint32_t code = 0;
        bool digits = false;
        for (; at < raw.size(); ++at) {
            const char c = raw[at];
            std::uint32_t v = 0;
            // The x must be lowercase but the hex digits may be either case: 'F' | ' ' is 'f',
            // which gives 15. Without the x, a letter ends the digits.
            if (c >= '0' && c <= '9')
                v = static_cast<std::uint32_t>(c - '0');
            else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                v = static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
            else
                break;
            // Unsigned arithmetic wraps at 32 bits, so &#4294967361; (2^32 + 65) reads as 'A'.
            code = code * (hex ? 16u : 10u) + v;
            digits = true;
        }
        // Nothing has been appended yet, so the caller can still keep the '&' and read the rest as
        // ordinary text.
        if (!digits || !next(';')) return 0;
        AppendUtf8(out, code);
        return at;
    }
    // The semicolon is part of each name, so "&amp" without one does not match.
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp;", '&'}, {"apos;", '\''}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'}};
    // at is at most raw.size(), which substr accepts; an '&' at the very end compares against an
    // empty piece and falls through.
    for (const auto& [name, c] : kNamed)
        if (raw.substr(at, name.size()) == name) {
            out += c;
            return at + name.size();
        }
    return 0;
}

// Entities and character references decoded (unless references is false, for CDATA), line ends
// made "\n"; in attributes every whitespace character becomes a space. An unknown or broken
// reference is kept as written.
std::string Unescape(std::string_view raw, bool attribute, bool references = true) {
    std::string out;
    // A decoded reference is shorter than its written form, so the result never outgrows this
    // reservation.
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A "\r\n" pair gives one character, not two, and a lone "\r" is treated the same way.
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
            continue;
        }
        if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
            continue;
        }
        if (c == '&' && references) {
            // A success is at least 1, so 0 can stand for failure. The loop's ++i makes up for the
            // - 1, and what was decoded is not looked at again: "&amp;lt;" gives "&lt;", and &#10;
            // in an attribute stays a line end.
            if (const std::size_t past = Reference(raw, i, out)) {
                i = past - 1;
                continue;
            }
        }
        out += c;
    }
    // A reference to NUL ends the value there, as the library's strings end at a NUL.
    out.resize(std::min(out.size(), out.find('\0')));
    return out;
}

// As the library escapes: in text &, < and >, in attributes &, < and the quote; control
// characters as two-digit references, in text all but tab and line ends, in attributes all.
void Escape(std::ostream& out, const std::string& text, bool attribute) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            out << "&amp;";
        } else if (c == '<') {
            out << "&lt;";
        } else if (c == '>' && !attribute) {
            out << "&gt;";
        } else if (c == '"' && attribute) {
            out << "&quot;";
        } else if (u < 32 && (attribute || (c != '\t' && c != '\n' && c != '\r'))) {
            // u is below 32, so two digits are enough: a tab gives &#09;. In attributes this keeps
            // line ends and tabs through a reload, where the bare characters would be read as
            // spaces.
            out << "&#" << static_cast<char>('0' + u / 10) << static_cast<char>('0' + u % 10)
                << ';';
        } else {
            out << c;
        }
    }
}

// Keeps its place in the tree in current_ instead of calling itself for nested elements, so deep
// nesting uses no stack. Names and values are copied into the nodes; the text need only outlive
// the parser.
class Parser {
  public:
    Parser(std::string_view text, Node* document) : s_(text), current_(document), doc_(document) {}

    xml_parse_result Run() {
        // A UTF-8 byte order mark is stepped over but still counts in the error offset.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        while (pos_ < s_.size()) {
            if (s_[pos_] != '<') {
                Text();
                continue;
            }
            xml_parse_status status = Markup();
            if (status != status_ok) return Fail(status);
        }
        // At the end of the input each opened element must have been closed, which brings current_
        // back to the document.
        if (current_ != doc_) return Fail(status_end_element_mismatch);
        // CDATA alone at the top level is not enough; there must be an element.
        for (Node* n = doc_->first; n; n = n->next)
            if (n->type == node_element) return {};
        return Fail(status_no_document_element);
    }

  private:
    // The offset is where reading stopped, not where the tag began: "<a b>" fails at 4, the '>'
    // found in place of '='.
    xml_parse_result Fail(xml_parse_status status) const {
        xml_parse_result r;
        r.status = status;
        r.offset = static_cast<std::ptrdiff_t>(pos_);
        return r;
    }

    // pos_ must not exceed s_.size(), or substr throws; equal to it is fine and matches nothing.
    bool Starts(std::string_view what) const { return s_.substr(pos_, what.size()) == what; }

    // Skips to just past the end marker; false when there is none.
    bool SkipPast(std::string_view end) {
        // On failure pos_ stays put, so the error offset points just inside the unclosed
        // construct.
        const std::size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) return false;
        pos_ = at + end.size();
        return true;
    }

    void Text() {
        const std::size_t end = std::min(s_.find('<', pos_), s_.size());
        const std::string_view raw = s_.substr(pos_, end - pos_);
        // Moved before the early return below, so skipped text still makes progress and Run's loop
        // ends.
        pos_ = end;
        bool blank = true;
        for (char c : raw) blank = blank && IsSpace(c);
        // Whitespace between tags makes no node, and text outside an element is dropped without an
        // error. Text with anything else in it keeps its spaces, so " a " stays three characters.
        if (blank || current_ == doc_) return;
        NewChild(current_, node_pcdata)->value = Unescape(raw, false);
    }

    // Returns an empty view, with pos_ unmoved, when no name starts here; callers turn that into
    // their own error.
    std::string_view Name() {
        const std::size_t start = pos_;
        if (pos_ >= s_.size() || !IsNameStart(s_[pos_])) return {};
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }

    // The order of the tests matters: the longer openings come before the shorter ones that they
    // begin with, so a broken comment or CDATA gets its own status and "<!" catches what is left.
    xml_parse_status Markup() {
        if (Starts("<?")) {
            // A declaration or processing instruction is read past, but it must name a target.
            pos_ += 2;
            if (Name().empty() || pos_ >= s_.size()) return status_bad_pi;
            // No node is made, so a declaration in the input does not reach the tree, and save
            // writes the default one.
            return SkipPast("?>") ? status_ok : status_bad_pi;
        }
        if (Starts("<!--")) {
            pos_ += 4;  // "<!-->" does not end itself
            return SkipPast("-->") ? status_ok : status_bad_comment;
        }
        if (Starts("<!-")) return status_bad_comment;
        if (Starts("<![CDATA[")) {
            // Kept wherever it stands, at the document's level too, as the library keeps it.
            const std::size_t start = pos_ + 9;
            pos_ = start;
            if (!SkipPast("]]>")) return status_bad_cdata;
            // pos_ is now past the three-character end marker, hence the - 3. An empty section has
            // start 9 and pos_ 12 at the top of a text, giving length 0 and a node with an empty
            // value.
            NewChild(current_, node_cdata)->value =
                Unescape(s_.substr(start, pos_ - 3 - start), false, false);
            return status_ok;
        }
        if (Starts("<![")) return status_bad_cdata;
        if (Starts("<!DOCTYPE")) return current_ == doc_ ? Doctype() : status_bad_doctype;
        if (Starts("<!")) return status_unrecognized_tag;
        if (Starts("</")) {
            pos_ += 2;
            const std::string_view name = Name();
            SkipSpace();
            if (name.empty() || pos_ >= s_.size() || s_[pos_] != '>') return status_bad_end_element;
            // The document check comes first because there is then no open element to compare
            // with. Names must match exactly, case included.
            if (current_ == doc_ || current_->name != name) return status_end_element_mismatch;
            ++pos_;
            current_ = current_->parent;
            return status_ok;
        }
        return Element();
    }

    // A quoted string, "<?...?>" or "<!--...-->" inside a DOCTYPE; anything else starting with
    // '<' there is refused.
    bool DoctypePrimitive() {
        // The caller makes sure that pos_ is inside the text. A string ends only at the quote it
        // began with, so the other kind may stand inside it.
        if (s_[pos_] == '"' || s_[pos_] == '\'') {
            const std::size_t end = s_.find(s_[pos_], pos_ + 1);
            if (end == std::string_view::npos) return false;
            pos_ = end + 1;
            return true;
        }
        if (Starts("<?")) {
            pos_ += 2;
            return SkipPast("?>");
        }
        if (Starts("<!--")) {
            pos_ += 4;
            return SkipPast("-->");
        }
        return false;
    }

    // "<![" ... "]]>", nested.
    bool DoctypeIgnore() {
        // Counts only the sections inside the first one, whose opening is stepped over before the
        // loop; an end marker at depth 0 is therefore the outer one.
        std::size_t depth = 0;
        for (pos_ += 3; pos_ < s_.size();) {
            if (Starts("<![")) {
                pos_ += 3;
                ++depth;
            } else if (Starts("]]>")) {
                pos_ += 3;
                if (depth == 0) return true;
                --depth;
            } else {
                ++pos_;
            }
        }
        return false;
    }

    // The DOCTYPE's groups, read past as the library reads them: "<!" groups nest, quoted
    // strings, comments and instructions are skipped whole, and the outer '>' ends it.
    xml_parse_status Doctype() {
        // In <!DOCTYPE a [<!ELEMENT a ANY>]> the outer "<!" is stepped over, the inner one raises
        // depth to 1, its '>' lowers it to 0, and the last '>' ends the group. Square brackets are
        // not counted.
        std::size_t depth = 0;
        for (pos_ += 2; pos_ < s_.size();) {
            // Comments are left to DoctypePrimitive, so a '>' or quote inside one does not upset
            // the count.
            if (Starts("<!") && !Starts("<!-")) {
                if (Starts("<![")) {
                    if (!DoctypeIgnore()) return status_bad_doctype;
                } else {
                    pos_ += 2;
                    ++depth;
                }
            } else if (s_[pos_] == '<' || s_[pos_] == '"' || s_[pos_] == '\'') {
                if (!DoctypePrimitive()) return status_bad_doctype;
            } else if (s_[pos_] == '>') {
                ++pos_;
                if (depth == 0) return status_ok;
                --depth;
            } else {
                ++pos_;
            }
        }
        return status_bad_doctype;
    }

    xml_parse_status Element() {
        ++pos_;
        const std::string_view name = Name();
        if (name.empty()) return status_bad_start_element;
        // Linked into the tree before its attributes are read, so a failure further on leaves a
        // partial element, which load_buffer clears away.
        Node* e = NewChild(current_, node_element);
        e->name = std::string(name);
        for (;;) {
            const std::size_t before = pos_;
            SkipSpace();
            if (pos_ >= s_.size()) return status_bad_start_element;
            if (s_[pos_] == '>') {
                ++pos_;
                // Only an element with an open tag becomes current; one ending in "/>" has no
                // content, and what follows it is its sibling.
                current_ = e;
                return status_ok;
            }
            if (Starts("/>")) {
                pos_ += 2;
                return status_ok;
            }
            // Catches attributes run together, as in b="1"c="2": after the first value no space
            // was skipped, so pos_ has not moved.
            if (pos_ == before) return status_bad_start_element;  // no space before a name
            const std::string_view attribute = Name();
            if (attribute.empty()) return status_bad_attribute;
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=') return status_bad_attribute;
            ++pos_;
            SkipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                return status_bad_attribute;
            const char quote = s_[pos_++];
            // Runs to the matching quote, so '<', '>' and the other quote may stand in a value.
            // Repeated names are all kept.
            const std::size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos) return status_bad_attribute;
            const std::string_view raw = s_.substr(pos_, end - pos_);
            e->attributes.emplace_back(std::string(attribute), Unescape(raw, true));
            pos_ = end + 1;
        }
    }

    std::string_view s_;
    // The next unread byte, from 0 to s_.size().
    std::size_t pos_ = 0;
    // The innermost open element, or doc_ when none is open; new nodes are appended here.
    Node* current_;
    Node* doc_;
};

// A value as the library writes it: up to its first NUL, which ends a string there.
std::string Cut(const std::string& text) { return text.substr(0, text.find('\0')); }

// CDATA cannot hold "]]>": the library splits it over two sections there.
void WriteCdata(std::ostream& out, const std::string& text) {
    std::size_t at = 0;
    // Runs at least once, so empty text still gives one section.
    do {
        const std::size_t end = text.find("]]>", at);
        // Splits after the two brackets: "a]]>b" goes out as "a]]" and ">b", and neither piece
        // holds the end marker.
        const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
        out << "<![CDATA[" << text.substr(at, stop - at) << "]]>";
        at = stop;
    } while (at < text.size());
}

const char* NameOf(const Node* n) { return n->name.empty() ? ":anonymous" : n->name.c_str(); }

// Values are put in double quotes whatever they were read with, which is why Escape need only deal
// with that quote.
void WriteAttributes(std::ostream& out, const Node* n) {
    for (auto& [name, value] : n->attributes) {
        out << ' ' << (name.empty() ? ":anonymous" : Cut(name)) << "=\"";
        Escape(out, Cut(value), true);
        out << '"';
    }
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
        case status_unrecognized_tag:
            return "Could not determine tag type";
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
    // Reached only by a status that has no case above.
    return "Unknown error";
}

// The handle is a node and an index, not a pointer to the attribute, so it still works after more
// attributes are appended. An empty handle reads as "", never null.
const char* xml_attribute::name() const {
    return node_ ? node_->attributes[index_].first.c_str() : "";
}

const char* xml_attribute::value() const {
    return node_ ? node_->attributes[index_].second.c_str() : "";
}

// Takes plain text, with null as empty; escaping waits until save.
bool xml_attribute::set_value(const char* value) {
    if (!node_) return false;
    node_->attributes[index_].second = value ? value : "";
    return true;
}

const char* xml_text::get() const {
    if (!element_) return "";
    if (element_->type == node_pcdata || element_->type == node_cdata)
        return element_->value.c_str();
    // Looks at direct children only and returns the first text, not all of it joined: an element
    // holding "a", a child element and "c" gives "a".
    for (Node* n = element_->first; n; n = n->next)
        if (n->type == node_pcdata || n->type == node_cdata) return n->value.c_str();
    return "";
}

bool xml_text::set(const char* text) {
    // Narrower than get: a handle on a text node can be read but not set.
    if (!element_ || element_->type != node_element) return false;
    Node* target = nullptr;
    for (Node* n = element_->first; n && !target; n = n->next)
        if (n->type == node_pcdata || n->type == node_cdata) target = n;
    // The first text child is reused and keeps its type, so CDATA stays CDATA; other children are
    // left alone. A new text node goes after the existing children.
    if (!target) target = NewChild(element_, node_pcdata);
    target->value = text ? text : "";
    return true;
}

// An empty handle gives an empty handle back, so lookups can be chained and tested once at the
// end. The name is compared with a std::string and must not be null.
xml_node xml_node::child(const char* name) const {
    if (!node_) return {};
    for (Node* n = node_->first; n; n = n->next)
        if (n->type == node_element && n->name == name) return xml_node(n);
    return {};
}

xml_attribute xml_node::attribute(const char* name) const {
    if (!node_) return {};
    // The first of several attributes with the same name wins.
    for (std::size_t i = 0; i < node_->attributes.size(); ++i)
        if (node_->attributes[i].first == name) return xml_attribute(node_, i);
    return {};
}

xml_node xml_node::append_child(xml_node_type type) {
    if (!node_ || type == node_null || type == node_document) return {};
    Node* n = NewChild(node_, type);
    if (type == node_declaration) n->name = "xml";
    return xml_node(n);
}

xml_node xml_node::append_child(const char* name) {
    xml_node n = append_child(node_element);
    // The handle is empty when the type overload refused, and there is then no node to name.
    if (n) n.node_->name = name ? name : "";
    return n;
}

xml_attribute xml_node::append_attribute(const char* name) {
    // Text and CDATA nodes cannot carry attributes, nor can the document.
    if (!node_ || (node_->type != node_element && node_->type != node_declaration)) return {};
    node_->attributes.emplace_back(name ? name : "", "");
    return xml_attribute(node_, node_->attributes.size() - 1);
}

xml_node::named_range::iterator& xml_node::named_range::iterator::operator++() {
    // Must not be called at the end, where node_ is null.
    for (node_ = node_->next; node_; node_ = node_->next)
        if (node_->type == node_element && node_->name == name_) break;
    return *this;
}

xml_node::named_range xml_node::children(const char* name) const {
    // Steps to the first match here, so the range starts on a fitting element, or is empty when
    // there is none.
    Node* first = node_ ? node_->first : nullptr;
    while (first && !(first->type == node_element && first->name == name)) first = first->next;
    return named_range(first, name);
}

xml_document::xml_document() { reset(); }

// Every handle and string pointer taken from the old tree dangles after this. The new root points
// back to nodes_, through which NewChild allocates, so that member must stay at its address.
void xml_document::reset() {
    nodes_.clear();
    nodes_.emplace_back();
    nodes_.front().type = node_document;
    nodes_.front().arena = &nodes_;
    node_ = &nodes_.front();
}

xml_parse_result xml_document::load_buffer(const void* contents, std::size_t size, unsigned int,
                                           xml_encoding) {
    reset();
    // A null buffer counts as empty and fails with status_no_document_element. The options and
    // encoding are not used; the bytes are taken as they are.
    std::string_view text(static_cast<const char*>(contents), contents ? size : 0);
    // The library reads a buffer as a string: a NUL ends it.
    text = text.substr(0, text.find('\0'));
    xml_parse_result r = Parser(text, node_).Run();
    // A failed load leaves an empty document, not the part read so far; r holds only a status and
    // an offset, so it outlives the tree.
    if (!r) reset();
    return r;
}

xml_parse_result xml_document::load(std::istream& stream, unsigned int options,
                                    xml_encoding encoding) {
    const std::string text((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    // Checked before parsing, so a read error is not reported as broken XML in a cut-off text.
    if (stream.bad()) {
        reset();
        xml_parse_result r;
        r.status = status_io_error;
        return r;
    }
    return load_buffer(text.data(), text.size(), options, encoding);
}

void xml_document::save(std::ostream& out, const char* indent, unsigned int, xml_encoding) const {
    // As the library indents: each element on a line of its own at its depth, except where text
    // stands beside it (text is never indented, and what follows text goes on the same line).
    // Depth-first without recursion, a hostile document may nest deeply.
    enum Flags { kNewline = 1, kIndent = 2 };
    // As the library does, a document with no declaration before its element gets the default.
    bool declared = false;
    // Only a declaration ahead of the first element counts.
    for (const Node* c = node_->first; c && c->type != node_element && !declared; c = c->next)
        declared = c->type == node_declaration;
    if (!declared) out << "<?xml version=\"1.0\"?>\n";
    const std::string pad = indent ? indent : "";
    auto write_pad = [&](std::size_t depth) {
        for (std::size_t i = 0; i < depth && !pad.empty(); ++i) out << pad;
    };
    // The flags say what is owed before the next tag. No line end is owed at the start: either
    // nothing has been written or the default declaration ended its line.
    int flags = kIndent;
    std::size_t depth = 0;
    const Node* root = node_;
    const Node* n = root->first;
    while (n) {
        bool entered = false;
        if (n->type == node_pcdata || n->type == node_cdata) {
            if (n->type == node_pcdata)
                Escape(out, Cut(n->value), false);
            else
                WriteCdata(out, Cut(n->value));
            // The next tag follows the text directly. After "x", a child b stands on the same
            // line, but b sets both flags again, so its parent's end tag gets its own line.
            flags = 0;
        } else {
            if (flags & kNewline) out << '\n';
            if (flags & kIndent) write_pad(depth);
            if (n->type == node_element) {
                flags = kNewline | kIndent;
                out << '<' << NameOf(n);
                WriteAttributes(out, n);
                if (n->first) {
                    out << '>';
                    n = n->first;
                    ++depth;
                    // The first child is next, so the climb below, which would step to a sibling,
                    // is skipped.
                    entered = true;
                } else {
                    out << " />";
                }
            } else if (n->type == node_declaration) {
                out << "<?" << NameOf(n);
                WriteAttributes(out, n);
                out << "?>";
                flags = kNewline | kIndent;
            } else {
                flags = kNewline | kIndent;
            }
        }
        if (entered) continue;
        // On to the next node, closing the elements left on the way up.
        while (n != root) {
            if (n->next) {
                n = n->next;
                break;
            }
            n = n->parent;
            // The parent may be the document itself, which has no end tag; the climb stops there.
            if (n->type == node_element) {
                // Lowered before the padding, so the end tag lines up with its start tag.
                --depth;
                if (flags & kNewline) out << '\n';
                if (flags & kIndent) write_pad(depth);
                out << "</" << NameOf(n) << '>';
                flags = kNewline | kIndent;
            }
        }
        // Back at the root with no sibling left, so everything has been written.
        if (n == root) break;
    }
    // Ends the last line, unless the output finished with text or the document is empty.
    if (flags & kNewline) out << '\n';
}

// Declarations and CDATA at the top level are passed over, and the first element is taken if there
// are several.
xml_node xml_document::document_element() const {
    for (Node* n = node_->first; n; n = n->next)
        if (n->type == node_element) return xml_node(n);
    return {};
}

}  // namespace pugi
