#include "SoapDecoder.h"

#include "SoapError.h"

#include <QBuffer>
#include <QXmlStreamReader>

namespace sidi {

namespace {

// A structure nested deeper than this is not a SIDI answer.
constexpr int kMaxValueDepth = 64;
// Values one answer may produce; references shared many times over could
// otherwise multiply a small message into an enormous result.
constexpr qint64 kMaxValues = 2'000'000;
// Hops of a reference that points at another reference.
constexpr int kMaxHops = 16;

bool isTrue(const QString &text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

void indexIds(const XmlNode &node, QHash<QString, const XmlNode *> &ids)
{
    const QString id = node.attribute(u"id");
    if (!id.isEmpty() && !ids.contains(id))
        ids.insert(id, &node);
    for (const XmlNode &c : node.children)
        indexIds(c, ids);
}

// Reads an answer in one pass over the bytes with the rules of result() and
// decode(): elements matched by local name, unknown ones skipped, nil values,
// repeated array properties, the same limits. Gives up (UsesReferences) on a
// reference, which needs the whole tree.
class StreamReader
{
public:
    struct UsesReferences
    {
    };

    StreamReader(const QByteArray &bytes, const SoapDecoder::ItemConsumer &consumer)
        : m_bytes(bytes), m_consumer(consumer), m_buffer(const_cast<QByteArray *>(&bytes))
    {
        // Through a device the reader decodes the text a block at a time;
        // given the bytes, it would hold all of them decoded at once.
        m_buffer.open(QIODevice::ReadOnly);
        m_r.setDevice(&m_buffer);
        m_r.setNamespaceProcessing(true);
    }

    Value result(const Type &type, bool rpc)
    {
        checkLooksLikeXml(m_bytes);
        if (!nextChild())
            malformed(QStringLiteral("nessun elemento"));
        if (m_r.name() != QLatin1String("Envelope"))
            invalid(QStringLiteral("l'elemento radice è %1 invece di Envelope").arg(m_r.name()));
        bool body = false;
        while (!body && nextChild()) {
            if (m_r.name() == QLatin1String("Body"))
                body = true;
            else
                skip();
        }
        if (!body)
            invalid(QStringLiteral("manca l'elemento Body"));
        if (!nextChild())
            invalid(QStringLiteral("il Body è vuoto"));
        if (hasAttribute(u"id"))
            throw UsesReferences{};
        if (m_r.name() == QLatin1String("Fault"))
            fault();
        Value out;
        if (!rpc) {
            out = decode(type, 0);
        } else if (nextChild()) {
            // SIDI's part names are not known to us: the return is the first part.
            out = decode(type, 0);
            skip();  // the response element's other parts
        }
        // The rest must be well formed too: a message cut short is no answer.
        rest();
        return out;
    }

private:
    // The next token, with the tree's limits: no DTD, no entity, no deeper
    // nesting than it allows. Start and end tags keep m_depth.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_r.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (++m_depth >= 256)
                malformed(QStringLiteral("annidamento troppo profondo"));
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            break;
        case QXmlStreamReader::DTD:
            malformed(QStringLiteral("dichiarazione DTD non ammessa"));
        case QXmlStreamReader::EntityReference:
            malformed(QStringLiteral("entità non dichiarata"));
        default:
            break;
        }
        return token;
    }

    // Inside an element whose children so far were read whole: true at the
    // start of its next child, false past its end. Its own text gathers in m_text.
    bool nextChild()
    {
        while (!m_r.atEnd()) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                if (hasAttribute(u"href"))
                    throw UsesReferences{};
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                m_text += m_r.text();
                break;
            default:
                break;
            }
        }
        if (m_r.hasError())
            malformed(m_r.errorString());
        malformed(QStringLiteral("messaggio incompleto"));
    }

    // Reads to the end with the tree's limits.
    void rest()
    {
        while (!m_r.atEnd())
            next();
        if (m_r.hasError())
            malformed(m_r.errorString());
    }

    bool hasAttribute(QStringView name) const
    {
        for (const QXmlStreamAttribute &a : m_r.attributes()) {
            if (a.name() == name)
                return true;
        }
        return false;
    }

    bool nil() const
    {
        for (const QXmlStreamAttribute &a : m_r.attributes()) {
            if (a.name() == QLatin1String("nil"))
                return isTrue(a.value().toString());
        }
        return false;
    }

    // Past the end of the element just started.
    void skip()
    {
        while (nextChild())
            skip();
    }

    // The text directly inside the element just started; children skipped.
    QString ownText()
    {
        m_text.clear();
        while (nextChild()) {
            QString own = std::move(m_text);
            skip();
            m_text = std::move(own);
        }
        QString out = std::move(m_text);
        m_text.clear();
        return out;
    }

    // The text of the element just started and of every element inside it.
    void allText(QString &out)
    {
        m_text.clear();
        QString own;
        while (nextChild()) {
            own += m_text;
            m_text.clear();
            allText(out);
        }
        out.prepend(own + m_text);
        m_text.clear();
    }

    [[noreturn]] void fault()
    {
        QString code, string, detail;
        while (nextChild()) {
            const QString name = m_r.name().toString();
            QString text;
            allText(text);
            if (name == QLatin1String("faultcode") && code.isNull())
                code = text;
            else if (name == QLatin1String("faultstring") && string.isNull())
                string = text;
            else if (name == QLatin1String("detail") && detail.isNull())
                detail = text;
        }
        throw SoapError::fault(code.trimmed(), string.trimmed(), detail.trimmed());
    }

    // owner and property: the structure and property an array belongs to,
    // whose items the consumer may take.
    Value decode(const Type &type, int depth, const Type *owner = nullptr, int property = -1)
    {
        if (depth > kMaxValueDepth)
            invalid(QStringLiteral("valori annidati troppo in profondità"));
        if (++m_budget > kMaxValues)
            invalid(QStringLiteral("troppi valori nella risposta"));
        if (nil()) {
            skip();
            return Value();
        }
        if (type.isScalar())
            return Value(ownText());
        if (type.isArray()) {
            Value array = Value::array(type);
            while (nextChild()) {
                Value item = decode(*type.element(), depth + 1);
                if (!owner || !m_consumer || !m_consumer(*owner, property, item))
                    array.append(std::move(item));
            }
            return array;
        }
        Value object = Value::object(type);
        const auto &props = type.properties();
        while (nextChild()) {
            const int i = type.indexOf(m_r.name());
            if (i < 0) {
                skip();
                continue;
            }
            const Property &p = props[i];
            if (p.type->isArray() && p.repeatable()) {
                // One element per item; a nil one stands for the whole list being nil.
                const bool nilItem = nil();
                Value &slot = object.slot(i);
                Value item = decode(*p.type->element(), depth + 1);
                if (item.isNil() && nilItem)
                    continue;
                if (slot.kind() != Value::Kind::Array)
                    slot = Value::array(*p.type);
                if (!m_consumer || !m_consumer(type, i, item))
                    slot.append(std::move(item));
                continue;
            }
            object.setAt(i, decode(*p.type, depth + 1, &type, i));
        }
        m_text.clear();
        return object;
    }

    [[noreturn]] void malformed(const QString &why)
    {
        throwMalformed(m_r.lineNumber(), m_r.columnNumber(), why);
    }
    // Bytes that are no well-formed XML are that first, as for the tree.
    [[noreturn]] void invalid(const QString &why)
    {
        rest();
        throw SoapError(SoapError::Kind::NotSoap, QStringLiteral("Risposta SOAP non valida: %1").arg(why));
    }

    const QByteArray &m_bytes;
    const SoapDecoder::ItemConsumer &m_consumer;
    QBuffer m_buffer;
    QXmlStreamReader m_r;
    int m_depth = 0;
    qint64 m_budget = 0;
    QString m_text;
};

} // namespace

Value SoapDecoder::readResult(const QByteArray &message, const Operation &operation,
                              const ItemConsumer &consumer)
{
    try {
        return StreamReader(message, consumer)
            .result(*operation.output.type, operation.port->style == Style::RpcEncoded);
    } catch (const StreamReader::UsesReferences &) {
    }
    return SoapDecoder(message).result(operation);
}

SoapDecoder::SoapDecoder(const QByteArray &message) : m_root(parseXml(message))
{
    if (m_root.name != QLatin1String("Envelope"))
        invalid(QStringLiteral("l'elemento radice è %1 invece di Envelope").arg(m_root.name));
    m_body = m_root.child(u"Body");
    if (!m_body)
        invalid(QStringLiteral("manca l'elemento Body"));
    indexIds(m_root, m_ids);
}

void SoapDecoder::invalid(const QString &why) const
{
    throw SoapError(SoapError::Kind::NotSoap,
                    QStringLiteral("Risposta SOAP non valida: %1").arg(why));
}

const XmlNode &SoapDecoder::body() const
{
    return *m_body;
}

const XmlNode *SoapDecoder::header() const
{
    return m_root.child(u"Header");
}

const XmlNode *SoapDecoder::bodyElement() const
{
    for (const XmlNode &c : m_body->children) {
        if (!c.hasAttribute(u"id"))
            return &c;
    }
    return m_body->children.empty() ? nullptr : &m_body->children.front();
}

bool SoapDecoder::isFault() const
{
    const XmlNode *e = bodyElement();
    return e && e->name == QLatin1String("Fault");
}

void SoapDecoder::throwIfFault() const
{
    if (!isFault())
        return;
    const XmlNode &f = *bodyElement();
    const XmlNode *code = f.child(u"faultcode");
    const XmlNode *text = f.child(u"faultstring");
    const XmlNode *detail = f.child(u"detail");
    throw SoapError::fault(code ? code->allText().trimmed() : QString(),
                           text ? text->allText().trimmed() : QString(),
                           detail ? detail->allText().trimmed() : QString());
}

Value SoapDecoder::result(const Operation &operation) const
{
    throwIfFault();
    const XmlNode *element = bodyElement();
    if (!element)
        invalid(QStringLiteral("il Body è vuoto"));
    m_budget = 0;
    if (operation.port->style == Style::DocumentLiteral)
        return decode(*element, *operation.output.type);
    // SIDI's part names are not known to us: the return is the first part.
    const XmlNode *response = resolve(*element);
    if (!response || response->children.empty())
        return Value();
    return decode(response->children.front(), *operation.output.type);
}

QList<Value> SoapDecoder::parameters(const Operation &operation) const
{
    const XmlNode *element = bodyElement();
    if (!element)
        invalid(QStringLiteral("il Body è vuoto"));
    m_budget = 0;
    QList<Value> out;
    if (operation.port->style == Style::DocumentLiteral) {
        for (const Part &p : operation.input) {
            const XmlNode *node = nullptr;
            for (const XmlNode &c : m_body->children) {
                if (c.name == p.type->name()) {
                    node = &c;
                    break;
                }
            }
            out.append(node ? decode(*node, *p.type) : Value());
        }
        return out;
    }
    const XmlNode *call = resolve(*element);
    for (int i = 0; i < operation.input.size(); ++i) {
        const Part &p = operation.input[i];
        const XmlNode *node = call ? call->child(p.name) : nullptr;
        if (!node && call && size_t(i) < call->children.size())
            node = &call->children[size_t(i)];
        out.append(node ? decode(*node, *p.type) : Value());
    }
    return out;
}

Value SoapDecoder::decode(const XmlNode &element, const Type &type) const
{
    return decode(element, type, 0);
}

const XmlNode *SoapDecoder::resolve(const XmlNode &element) const
{
    const XmlNode *node = &element;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        const QString href = node->attribute(u"href");
        if (href.isEmpty())
            return node;
        // A reference that leads nowhere reads as a value that is not there.
        node = m_ids.value(href.startsWith(QLatin1Char('#')) ? href.mid(1) : href);
        if (!node)
            return nullptr;
    }
    invalid(QStringLiteral("catena di riferimenti href troppo lunga"));
}

Value SoapDecoder::decode(const XmlNode &element, const Type &type, int depth) const
{
    if (depth > kMaxValueDepth)
        invalid(QStringLiteral("valori annidati troppo in profondità"));
    if (++m_budget > kMaxValues)
        invalid(QStringLiteral("troppi valori nella risposta"));
    const XmlNode *node = resolve(element);
    if (!node || isTrue(node->attribute(u"nil")))
        return Value();
    if (type.isScalar())
        return Value(node->text);
    if (type.isArray()) {
        Value array = Value::array(type);
        for (const XmlNode &c : node->children)
            array.append(decode(c, *type.element(), depth + 1));
        return array;
    }
    Value object = Value::object(type);
    const auto &props = type.properties();
    for (const XmlNode &c : node->children) {
        const int i = type.indexOf(c.name);
        if (i < 0)
            continue;
        const Property &p = props[i];
        if (p.type->isArray() && p.repeatable()) {
            // One element per item, without a wrapper; a nil one stands for
            // the whole list being nil.
            Value &slot = object.slot(i);
            Value item = decode(c, *p.type->element(), depth + 1);
            if (item.isNil() && isTrue(c.attribute(u"nil")))
                continue;
            if (slot.kind() != Value::Kind::Array)
                slot = Value::array(*p.type);
            slot.append(std::move(item));
            continue;
        }
        object.setAt(i, decode(c, *p.type, depth + 1));
    }
    return object;
}

} // namespace sidi
