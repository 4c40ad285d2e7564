#include "online/XmlDocument.h"


#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// The parser stops at the document type declaration, before its internal subset is read.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    parser->_private = parser;
    xmlStopParser(parser);
}

// libxml2 reports some errors (those of encodings among them) through its generic handler
// whatever the parser's options, which writes them to standard error: a client could fill the
// service's log with them. The refusal says what matters.
void IgnoreGenericError(void*, const char*, ...) {}

struct ParserContext {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

int DepthBelow(const xmlNode* node)
{
    int deepest = 0;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            const int depth = 1 + DepthBelow(child);
            deepest = depth > deepest ? depth : deepest;
            if (deepest > XmlDocument::MaxDepth)
                break;
        }
    }
    return deepest;
}

std::string Chars(const xmlChar* text)
{
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

} // namespace

XmlDocument::XmlDocument(const std::string& text)
{
    if (text.size() > MaxBytes)
        throw XmlRefusal("the document is larger than " + std::to_string(MaxBytes) + " bytes");
    // libxml2 sets itself up once, before any parser runs; connections parse on many threads.
    static const bool initialized = (xmlInitParser(), true);
    static_cast<void>(initialized);
    // The handler is libxml2's per thread, and connections parse on threads of their own.
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    std::unique_ptr<xmlParserCtxt, ParserContext> parser(xmlNewParserCtxt());
    if (!parser)
        throw XmlRefusal("the XML parser could not be made");
    parser->sax->internalSubset = RefuseDocumentType;
    parser->sax->externalSubset = nullptr;
    parser->_private = nullptr;
    // No entity substitution, no network, no DTD loading; libxml2's own depth limit stays.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    m_document.reset(xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), "message.xml",
                                       nullptr, options));
    if (parser->_private != nullptr)
        throw XmlRefusal("the document has a document type declaration");
    if (!m_document || !parser->wellFormed)
        throw XmlRefusal("the document is no well-formed XML");
    if (m_document->intSubset != nullptr || m_document->extSubset != nullptr)
        throw XmlRefusal("the document has a document type declaration");
    const xmlNode* root = xmlDocGetRootElement(m_document.get());
    if (root == nullptr)
        throw XmlRefusal("the document has no element");
    if (1 + DepthBelow(root) > MaxDepth)
        throw XmlRefusal("the document nests elements more than " + std::to_string(MaxDepth) + " deep");
}

XmlDocument::~XmlDocument() = default;

void XmlDocument::Free::operator()(_xmlDoc* document) const
{
    xmlFreeDoc(document);
}

XmlDocument::Element XmlDocument::Root() const
{
    return Element(xmlDocGetRootElement(m_document.get()));
}

std::string XmlDocument::Element::Namespace() const
{
    return m_node->ns == nullptr ? std::string() : Chars(m_node->ns->href);
}

std::string XmlDocument::Element::Name() const
{
    return Chars(m_node->name);
}

std::vector<XmlDocument::Element> XmlDocument::Element::Children() const
{
    std::vector<Element> children;
    for (const xmlNode* child = m_node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            children.emplace_back(child);
    }
    return children;
}

std::optional<XmlDocument::Element> XmlDocument::Element::Child(const std::string& ns, const std::string& name) const
{
    std::optional<Element> found;
    for (const Element& child : Children()) {
        if (child.Namespace() != ns || child.Name() != name)
            continue;
        if (found)
            throw XmlRefusal("the element " + Name() + " holds more than one " + name);
        found = child;
    }
    return found;
}

std::string XmlDocument::Element::Text() const
{
    std::string text;
    for (const xmlNode* child = m_node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            throw XmlRefusal("the element " + Name() + " holds elements where text belongs");
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            text += Chars(child->content);
        else if (child->type == XML_ENTITY_REF_NODE)
            throw XmlRefusal("the element " + Name() + " refers to an entity");
    }
    return text;
}
