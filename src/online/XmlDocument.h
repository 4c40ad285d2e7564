#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// An XML document received from the network, parsed by libxml2 as data only: a document
// type declaration stops the parser at once (so no entity is ever declared, expanded or
// loaded), nothing is fetched from the network, and the text may hold at most MaxBytes
// bytes and nest at most MaxDepth elements deep. Anything else raises XmlRefusal.
class XmlDocument {
public:
    static constexpr std::size_t MaxBytes = 256 * 1024;
    static constexpr int MaxDepth = 24;

    explicit XmlDocument(const std::string& text);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // An element: its namespace and local name, its element children and its text.
    class Element {
    public:
        explicit Element(const _xmlNode* node) : m_node(node) {}
        std::string Namespace() const;
        std::string Name() const;
        std::vector<Element> Children() const;
        // The only child element with this name in this namespace (empty: none); nothing
        // when there is none, XmlRefusal when there are several.
        std::optional<Element> Child(const std::string& ns, const std::string& name) const;
        // The text the element holds; XmlRefusal when it holds elements.
        std::string Text() const;

    private:
        const _xmlNode* m_node;
    };

    Element Root() const;

private:
    struct Free {
        void operator()(_xmlDoc* document) const;
    };
    std::unique_ptr<_xmlDoc, Free> m_document;
};

// Why a received document is refused.
class XmlRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
