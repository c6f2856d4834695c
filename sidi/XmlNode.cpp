/*
 * Turns message bytes into an XmlNode tree with QXmlStreamReader under namespace processing, so
 * every name is a local name with its resolved namespace. It rejects bytes that do not start like
 * XML, document type declarations, undeclared entities, a second root and nesting past kMaxDepth,
 * each as a SoapError with the reader's position. Names and namespaces go through Nomi, so each
 * distinct one is stored once and shared; the lookup helpers match on local name only and return
 * the first match.
 */
#include "XmlNode.h"

#include "SoapError.h"

#include <QMultiHash>
#include <QXmlStreamReader>

namespace sidi {

namespace {

// Deeper than any SIDI message; keeps recursion over the tree bounded.
constexpr int kMaxDepth = 256;

bool looksLikeXml(const QByteArray &bytes)
{
    qsizetype i = 0;
    // A UTF-8 byte order mark and leading ASCII whitespace are skipped: "\xEF\xBB\xBF  <a/>"
    // passes, while empty input or "HTTP/1.1 …" does not.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r'
                                || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

QString excerpt(const QByteArray &bytes)
{
    // At most 120 bytes, whitespace collapsed, with "..." added when the input was longer.
    QString text = QString::fromUtf8(bytes.left(120)).simplified();
    if (bytes.size() > 120)
        text += QStringLiteral("...");
    return text;
}

[[noreturn]] void malformed(const QXmlStreamReader &reader, const QString &why)
{
    throwMalformed(reader.lineNumber(), reader.columnNumber(), why);
}

// One shared copy of each name and namespace of a message: a large answer
// repeats a few dozen of them tens of thousands of times.
class Nomi
{
public:
    QString operator()(QStringView v)
    {
        // Entries are keyed by hash; names that share a hash are told apart by comparing their
        // text.
        const size_t k = qHash(v);
        for (auto it = m_nomi.constFind(k); it != m_nomi.cend() && it.key() == k; ++it) {
            if (*it == v)
                return *it;
        }
        const QString s = v.toString();
        m_nomi.insert(k, s);
        // The returned QString shares its data with the stored copy through Qt's implicit sharing.
        return s;
    }

private:
    QMultiHash<size_t, QString> m_nomi;
};

} // namespace

QString XmlNode::attribute(QStringView localName) const
{
    for (const Attribute &a : attributes) {
        if (a.name == localName)
            return a.value;
    }
    return QString();
}

bool XmlNode::hasAttribute(QStringView localName) const
{
    for (const Attribute &a : attributes) {
        if (a.name == localName)
            return true;
    }
    return false;
}

const XmlNode *XmlNode::child(QStringView localName) const
{
    for (const XmlNode &c : children) {
        if (c.name == localName)
            return &c;
    }
    return nullptr;
}

QString XmlNode::allText() const
{
    // Own text comes first, then each child's recursively; since all character data of an element
    // gathers in its text, "<a>x<b>y</b>z</a>" gives "xzy".
    QString out = text;
    for (const XmlNode &c : children)
        out += c.allText();
    return out;
}

void checkLooksLikeXml(const QByteArray &bytes)
{
    if (!looksLikeXml(bytes)) {
        throw SoapError(SoapError::Kind::NotXml,
                        QStringLiteral("La risposta di SIDI non è un messaggio XML: \"%1\"")
                            .arg(excerpt(bytes)));
    }
}

void throwMalformed(qint64 line, qint64 column, const QString &why)
{
    throw SoapError(SoapError::Kind::MalformedXml,
                    QStringLiteral("Risposta SOAP non valida: XML malformato alla riga %1, colonna %2 (%3)")
                        .arg(line)
                        .arg(column)
                        .arg(why));
}

XmlNode parseXml(const QByteArray &bytes)
{
    checkLooksLikeXml(bytes);
    QXmlStreamReader reader(bytes);
    // With namespace processing, name() is the local name and namespaceUri() the resolved URI, so
    // prefixes never reach the tree.
    reader.setNamespaceProcessing(true);

    XmlNode root;
    bool haveRoot = false;
    // Path of child indices from the root to the element being read; indices,
    // not pointers, since appending a child may move its siblings.
    std::vector<size_t> path;
    // Walks the path from the root on each call, so its cost grows with the current depth.
    auto current = [&]() -> XmlNode & {
        XmlNode *n = &root;
        for (size_t i : path)
            n = &n->children[i];
        return *n;
    };
    bool open = false;  // inside the root element
    Nomi nome;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A message never needs one, and entity declarations are how
            // expansion bombs get in.
            malformed(reader, QStringLiteral("dichiarazione DTD non ammessa"));
        case QXmlStreamReader::EntityReference:
            malformed(reader, QStringLiteral("entità non dichiarata"));
        case QXmlStreamReader::StartElement: {
            XmlNode node;
            node.ns = nome(reader.namespaceUri());
            node.name = nome(reader.name());
            for (const QXmlStreamAttribute &a : reader.attributes())
                node.attributes.append({nome(a.namespaceUri()), nome(a.name()), a.value().toString()});
            // The first element becomes the root; a start element after the root has closed is a
            // second root.
            if (!open) {
                if (haveRoot)
                    malformed(reader, QStringLiteral("più di un elemento radice"));
                root = std::move(node);
                haveRoot = true;
                open = true;
                break;
            }
            // The path may reach 255 indices, so the root plus 255 levels below it are accepted
            // and the next level is rejected.
            if (path.size() + 1 >= size_t(kMaxDepth))
                malformed(reader, QStringLiteral("annidamento troppo profondo"));
            XmlNode &parent = current();
            parent.children.push_back(std::move(node));
            // The index, not an address, is kept because push_back may reallocate the siblings and
            // move them.
            path.push_back(parent.children.size() - 1);
            break;
        }
        case QXmlStreamReader::EndElement:
            // An empty path means the element closing is the root itself.
            if (path.empty())
                open = false;
            else
                path.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root is dropped; inside, every chunk, whitespace between children
            // included, is appended to the open element.
            if (open)
                current().text += reader.text();
            break;
        default:
            break;
        }
    }
    // Reader errors such as an unclosed tag surface only after the loop, with the position where
    // reading stopped.
    if (reader.hasError())
        malformed(reader, reader.errorString());
    // Input that parsed without ever opening an element is rejected here.
    if (!haveRoot)
        malformed(reader, QStringLiteral("nessun elemento"));
    return root;
}

} // namespace sidi
