#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

// The XML side of the ride readers: loading a document safely and finding elements by local name,
// whatever namespace prefix a device wrote ("gpxtpx:hr" and "hr" are both "hr"). Internal to the
// telemetry module; any thread, one document per caller.
namespace gf::xml {

struct Document
{
    QByteArray buffer; // the text pugixml parsed in place; the tree points into it
    pugi::xml_document doc;
    bool refused = false; // a DTD was declared: nothing was parsed
    QString fault;        // why the text is not well-formed; empty when it is
    // Elements still open where a fault stopped the parser: their content may be cut short, so
    // callers drop records that are open here.
    std::unordered_set<const void *> openAtFault; // xml_node::internal_object() of each

    bool isOpenAtFault(const pugi::xml_node &node) const;
};

// Parses the text (any Unicode encoding with a byte-order mark, else UTF-8). A document type
// declaration is refused before parsing: ride files never need one and it is the door to entity
// expansion attacks. No entity beyond the five predefined ones and character references is ever
// expanded. A text that is not well-formed keeps the tree read up to the fault.
std::unique_ptr<Document> load(QByteArray text);

// The ride's record elements (`trkpt`, `Trackpoint`) in document order: none for a refused file,
// without those cut short by a fault, at most MAX_RIDE_POINTS. Logs what it leaves out, naming the
// file kind ("GPX", "TCX").
std::vector<pugi::xml_node> recordElements(const Document &document, std::string_view name, const char *kind);

// The element's name without any namespace prefix.
std::string_view localName(const pugi::xml_node &node);

// The first element below `root` (any depth, document order) with this local name, or a null node.
pugi::xml_node firstDescendant(const pugi::xml_node &root, std::string_view name);

// The element's text content (its first text or CDATA child), trimmed of white space.
std::string_view text(const pugi::xml_node &node);

// Visits the elements below `root` in document order until visit(element) returns true, and
// returns that element (a null node when none does). Iterative, so nesting depth cannot exhaust
// the stack.
template <typename F>
pugi::xml_node findElement(const pugi::xml_node &root, F &&visit)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element && visit(node))
            return node;
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return {};
}

// Walks the elements below `root` in document order: enter(element) returns whether to go into
// its children; leave(element) follows once the element and everything below it is done.
template <typename Enter, typename Leave>
void walkElements(const pugi::xml_node &root, Enter &&enter, Leave &&leave)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        const bool isElement = node.type() == pugi::node_element;
        if (isElement && enter(node)) {
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
        }
        // `node` is done; so is every ancestor whose last child it closes.
        for (;;) {
            if (node.type() == pugi::node_element)
                leave(node);
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            if (node == root)
                return;
        }
    }
}

// Calls f(element) for every element below `root` in document order.
template <typename F>
void forEachElement(const pugi::xml_node &root, F &&f)
{
    findElement(root, [&f](const pugi::xml_node &node) {
        f(node);
        return false;
    });
}

} // namespace gf::xml
