// The part of the pugixml API the game uses, for the web build, where the library is not
// available as source. Same names and behaviour for what the game calls, with the library's
// default options: a document parsed without recursion and in linear time (a hostile feed may nest
// deeply or hold any number of '&'), elements, attributes, text, CDATA, the five entities and
// character references; declarations, comments, processing instructions and a DOCTYPE are read
// past. Saving writes an indented document as the library does. tests/webxml and the
// xml_reader_diff_fuzz target hold it to the library, document for document.
#pragma once
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace pugi {

enum xml_node_type {
    node_null,
    node_document,
    node_element,
    node_pcdata,
    node_cdata,
    node_comment,
    node_pi,
    node_declaration,
    node_doctype
};

enum xml_encoding { encoding_auto, encoding_utf8 };

enum xml_parse_status {
    status_ok,
    status_io_error,
    status_out_of_memory,
    status_unrecognized_tag,
    status_bad_pi,
    status_bad_comment,
    status_bad_cdata,
    status_bad_doctype,
    status_bad_start_element,
    status_bad_attribute,
    status_bad_end_element,
    status_end_element_mismatch,
    status_no_document_element
};

const unsigned int parse_default = 0;
const unsigned int format_default = 0;

// Converts to true when status is status_ok, which is also the default value, so a parse that
// fails has to set another status to be noticed. The conversion is explicit, so a result can be
// tested in an if but does not slip into arithmetic.
struct xml_parse_result {
    xml_parse_status status = status_ok;
    std::ptrdiff_t offset = 0;
    explicit operator bool() const { return status == status_ok; }
    const char* description() const;
};

namespace detail {
// One record of the tree. Children form a singly linked list: first starts it, next links the
// siblings, and last marks its tail so that an append need not walk the list. The links are plain
// pointers that own nothing; the storage is the document's deque.
struct Node {
    xml_node_type type = node_null;
    std::string name, value;
    std::vector<std::pair<std::string, std::string>> attributes;
    Node* parent = nullptr;
    Node* first = nullptr;
    Node* last = nullptr;
    Node* next = nullptr;
    // Appending to a std::deque leaves the addresses of its existing elements valid, so parent,
    // first, last and next survive as the tree grows. A std::vector could move the nodes and leave
    // those links dangling.
    std::deque<Node>* arena = nullptr;  // where the document keeps its nodes
};
}  // namespace detail

// A handle made of a node and an index into its attributes. The index stays good when the vector
// reallocates on growth, where a pointer to the pair would dangle. A default handle has no node
// and tests false.
class xml_attribute {
  public:
    xml_attribute() = default;
    xml_attribute(detail::Node* node, std::size_t index) : node_(node), index_(index) {}
    explicit operator bool() const { return node_ != nullptr; }
    const char* name() const;
    const char* value() const;
    bool set_value(const char* value);
    // Writes through to the node the handle refers to and drops the bool from set_value, so a
    // caller that must know whether the write worked calls set_value itself.
    xml_attribute& operator=(const char* value) {
        set_value(value);
        return *this;
    }

  private:
    detail::Node* node_ = nullptr;
    std::size_t index_ = 0;
};

class xml_node;

class xml_text {
  public:
    // The element may be null, because xml_node::text() passes its pointer on unchecked.
    explicit xml_text(detail::Node* element) : element_(element) {}
    const char* get() const;
    bool set(const char* text);

  private:
    detail::Node* element_;
};

// A light handle: copying it copies one pointer, not the subtree, and it must not be used after
// its document has gone. The inline accessors accept a null handle and answer with node_null, an
// empty string or another null handle, so a chain such as first_child().next_sibling() on a
// childless node ends in a null handle.
class xml_node {
  public:
    xml_node() = default;
    explicit xml_node(detail::Node* node) : node_(node) {}
    explicit operator bool() const { return node_ != nullptr; }
    // Equality means the same node, not equal content; two null handles compare equal.
    bool operator==(const xml_node& other) const { return node_ == other.node_; }
    bool operator!=(const xml_node& other) const { return node_ != other.node_; }

    xml_node_type type() const { return node_ ? node_->type : node_null; }
    const char* name() const { return node_ ? node_->name.c_str() : ""; }
    const char* value() const { return node_ ? node_->value.c_str() : ""; }
    xml_node parent() const { return xml_node(node_ ? node_->parent : nullptr); }
    xml_node first_child() const { return xml_node(node_ ? node_->first : nullptr); }
    xml_node next_sibling() const { return xml_node(node_ ? node_->next : nullptr); }
    xml_node child(const char* name) const;
    xml_attribute attribute(const char* name) const;
    xml_text text() const { return xml_text(node_); }

    xml_node append_child(xml_node_type type);
    xml_node append_child(const char* name);
    xml_attribute append_attribute(const char* name);

    // The element children of one name, for range-for.
    class named_range {
      public:
        class iterator {
          public:
            iterator(detail::Node* node, const char* name) : node_(node), name_(name) {}
            xml_node operator*() const { return xml_node(node_); }
            iterator& operator++();
            // Compares the nodes and ignores the names, so a loop stops when stepping leaves node_
            // null, which is what end() holds.
            bool operator!=(const iterator& other) const { return node_ != other.node_; }

          private:
            detail::Node* node_;
            const char* name_;
        };
        // The node passed in must already match the name, or be null for an empty range, since
        // begin() hands it out without a check. The name is kept as a pointer, so its string must
        // outlive the loop.
        named_range(detail::Node* first, const char* name) : first_(first), name_(name) {}
        iterator begin() const { return iterator(first_, name_); }
        iterator end() const { return iterator(nullptr, name_); }

      private:
        detail::Node* first_;
        const char* name_;
    };
    named_range children(const char* name) const;

  protected:
    detail::Node* node_ = nullptr;
};

// The document is itself a node handle, so child lookups and appends can be called on it directly,
// and it also owns the nodes that other handles point to.
class xml_document : public xml_node {
  public:
    xml_document();
    // A copied deque would hold nodes whose links still pointed into the source document, so
    // copying is ruled out. Deleting the copy operations also means no move is generated.
    xml_document(const xml_document&) = delete;
    xml_document& operator=(const xml_document&) = delete;

    xml_parse_result load_buffer(const void* contents, std::size_t size,
                                 unsigned int options = parse_default,
                                 xml_encoding encoding = encoding_auto);
    xml_parse_result load(std::istream& stream, unsigned int options = parse_default,
                          xml_encoding encoding = encoding_auto);
    void save(std::ostream& stream, const char* indent = "\t", unsigned int flags = format_default,
              xml_encoding encoding = encoding_auto) const;
    xml_node document_element() const;

  private:
    void reset();
    std::deque<detail::Node> nodes_;
};

}  // namespace pugi
