/*
 * Simulates SIDI's SOAP ports over HTTP or HTTPS. The constructor registers the port handlers.
 * start may create or load a certificate, then listens and records the base URL. handleRequest
 * numbers and records each request and hands it to dispatch, which checks, in order, the port
 * path, the method, the Basic credentials, the SOAP operation and the SOAPAction; it then applies
 * the first matching injection and encodes the handler's result. send writes the raw HTTP answer,
 * possibly delayed or cut, and stores its status in the record; appendLog writes the record with
 * credentials masked.
 */
#include "SidiSimulator.h"

#include "SimBookingCodeHandler.h"
#include "SimUtilityHandler.h"
#include "SimCertifiedPupilsHandler.h"
#include "SimArchiviHandler.h"
#include "SimAccessoHandler.h"
#include "SimClassHandler.h"
#include "SimAddressHandler.h"
#include "SimSiteHandler.h"
#include "SimMultiGradeClassHandler.h"
#include "SimPupilHandler.h"

#include <CartellaPrivata.h>
#include <SoapDecoder.h>
#include <SoapEncoder.h>
#include <SoapError.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace sidisim {

namespace {

// Errors from start and ensureCertificate surface as std::runtime_error carrying the UTF-8 text;
// [[noreturn]] lets callers go on without a return after it.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toUtf8().toStdString());
}

// Only the statuses dispatch produces have phrases; any other status still gets a well-formed
// status line, ending in "Unknown".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    default: return "Unknown";
    }
}

// dispatch strips this prefix, and the remainder must equal a handler's port name exactly, so a
// trailing slash or a deeper path finds no port and gets 404.
const char kServiceRoot[] = "/SSANWSTRS/";

// The record keeps the method as text, and dispatch compares it with "POST"; methods not listed
// become "OTHER" and so get 405.
QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

} // namespace

// Raw name and value are joined with ": "; appendLog masks credentials only afterwards, on these
// lines.
QStringList RecordedRequest::headerLines() const
{
    QStringList out;
    for (const auto &h : headers)
        out.append(QString::fromUtf8(h.first + ": " + h.second));
    return out;
}

// Every matching line is kept because a header may be repeated; dispatch tries each Authorization
// line in turn.
QList<int> RecordedRequest::indicesOf(const QByteArray &name) const
{
    QList<int> out;
    for (int i = 0; i < headers.size(); ++i) {
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            out.append(i);
    }
    return out;
}

// When a header is repeated, the first line wins; when it is absent, the result is an empty array,
// which dispatch's SOAPAction check then compares as an empty string.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    const QList<int> at = indicesOf(name);
    return at.isEmpty() ? QByteArray() : headers[at.first()].second;
}

// The fixture is copied into m_fixture: users, injections and school records are later read and
// changed only in this copy.
SidiSimulator::SidiSimulator(const SimFixture &fixture, QObject *parent)
    : QAbstractHttpServer(parent), m_fixture(fixture)
{
    // Order matters: dispatch keeps the last handler whose port name matches, so a handler added
    // later through addHandler for the same port takes over from one added here.
    addHandler(std::make_unique<SimBookingCodeHandler>());
    addHandler(std::make_unique<SimUtilityHandler>());
    addHandler(std::make_unique<SimCertifiedPupilsHandler>());
    addHandler(std::make_unique<SimArchiviHandler>());
    addHandler(std::make_unique<SimAccessoHandler>());
    addHandler(std::make_unique<SimSiteHandler>());
    addHandler(std::make_unique<SimAddressHandler>());
    addHandler(std::make_unique<SimClassHandler>());
    addHandler(std::make_unique<SimPupilHandler>());
    addHandler(std::make_unique<SimMultiGradeClassHandler>());
}

SidiSimulator::~SidiSimulator() = default;

// The handler's ownership moves into m_handlers, where it lives as long as the simulator.
void SidiSimulator::addHandler(std::unique_ptr<SimPortHandler> handler)
{
    m_handlers.push_back(std::move(handler));
}

namespace {

// True when the PEM file's certificate may sign others (CA:TRUE).
bool isCaCertificate(const QString &certFile)
{
    // A file that cannot be opened counts as not a CA, so ensureCertificate keeps it, and start
    // then fails when it cannot read it.
    QFile f(certFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A null certificate, or one without the extension, falls through to false.
    const QSslCertificate cert(f.readAll(), QSsl::Pem);
    for (const QSslCertificateExtension &e : cert.extensions())
        if (e.oid() == QLatin1String("2.5.29.19"))
            return e.value().toMap().value(QStringLiteral("ca")).toBool();
    return false;
}

// A request header line as the log shows it: credentials masked.
QString maskedHeaderLine(const QString &line)
{
    // Credentials are shown as the login dialogs show a password: asterisks,
    // after the scheme ("Basic"), so that the log still says which was sent.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // Lines without a colon pass unchanged.
    if (colon < 0)
        return line;
    // Names are compared case-insensitively, so "authorization" is masked too.
    const QString name = line.left(colon).trimmed();
    if (name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("Proxy-Authorization"), Qt::CaseInsensitive) != 0)
        return line;
    const QString value = line.mid(colon + 1).trimmed();
    // Example: "Authorization: Basic abc" finds the space at 5, keeps the scheme "Basic ", and
    // yields "Authorization: Basic ********". A value with no space, such as a bare token, yields
    // "Authorization: ********".
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    const QString scheme = space > 0 ? value.left(space) + QLatin1Char(' ') : QString();
    return line.left(colon + 1) + QLatin1Char(' ') + scheme + QStringLiteral("********");
}

} // namespace

// mkpath(".") creates the folder and its parents; when it fails, fail throws.
QString SidiSimulator::ensureCertificate(const QString &dir)
{
    QDir d(dir);
    if (!d.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("Impossibile creare la cartella dei certificati %1").arg(dir));
    // The names are fixed, and start opens the key again under the same name in the same folder.
    const QString cert = d.filePath(QStringLiteral("sidisim.crt"));
    const QString key = d.filePath(QStringLiteral("sidisim.key"));
    // A certificate made by an older simulator was a CA: whoever held its key
    // could vouch for any host to a client that trusts it. It is made anew.
    if (QFileInfo::exists(cert) && QFileInfo::exists(key) && !isCaCertificate(cert))
        return cert;
    // Both files are removed, so a lone file or a CA certificate is replaced together with its
    // key, and the pair always comes from one openssl run.
    QFile::remove(cert);
    QFile::remove(key);
    // If the openssl program cannot be started, waitForFinished returns false and the message
    // carries errorString.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost/O=SIDI simulator"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                   // A self-signed leaf: trusted through CaFile, it vouches for
                   // the loopback names only, never for another certificate.
                   QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:FALSE"),
                   QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,digitalSignature"),
                   QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=serverAuth")});
    // openssl gets 60 seconds. A timeout, a crash or a nonzero exit code all throw, with openssl's
    // standard error in the message.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        fail(QStringLiteral("Impossibile generare il certificato con openssl: %1 %2")
                 .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAllStandardError())));
    }
    // Once generated, the key is narrowed to owner read and write.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return cert;
}


// The options are stored first: every later request reads logFile and multiReference from
// m_options. On any failure this throws, and m_baseUrl stays as it was.
void SidiSimulator::start(const Options &options)
{
    m_options = options;
    QString scheme = QStringLiteral("http");
    if (options.https) {
        // By default in the user's private temporary folder: whoever made a
        // shared folder first would supply the key the clients trust.
        const QString dir = options.certDir.isEmpty()
                                ? sidi::CartellaTemporaneaPrivata() + QStringLiteral("sidisim-cert")
                                : options.certDir;
        // ensureCertificate returns only the certificate's path, so the key's path is rebuilt from
        // the same folder.
        m_certFile = ensureCertificate(dir);
        QFile certFile(m_certFile);
        QFile keyFile(QDir(dir).filePath(QStringLiteral("sidisim.key")));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Impossibile leggere certificato e chiave in %1").arg(dir));
        const QSslCertificate cert(certFile.readAll(), QSsl::Pem);
        // The key is read as EC, like the one openssl makes here; a key of another algorithm left
        // in certDir reads as null and start throws.
        const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        if (cert.isNull() || key.isNull())
            fail(QStringLiteral("Certificato o chiave non validi in %1").arg(dir));
        // The TLS setup comes before listen, so every accepted connection is served over TLS.
        sslSetup(cert, key);
        scheme = QStringLiteral("https");
    }
    // listen returns the bound port: with options.port 0 it is the one the system chose, and 0
    // means failure.
    const quint16 port = listen(options.address, options.port);
    if (port == 0) {
        fail(QStringLiteral("Impossibile ascoltare su %1:%2")
                 .arg(options.address.toString())
                 .arg(options.port));
    }
    m_baseUrl = QUrl(QStringLiteral("%1://%2:%3").arg(scheme, options.address.toString()).arg(port));
}

// This uses the same default namespace that SidiConfig gives, so the namespaces in config() match
// those dispatch expects in SOAPAction and uses in answers.
QString SidiSimulator::namespaceOf(const QString &portInterface) const
{
    return sidi::SidiConfig::defaultNamespace(portInterface);
}

// Production and test both point here. CaFile stays empty over plain HTTP, where m_certFile is
// never set.
sidi::SidiConfig SidiSimulator::config() const
{
    sidi::SidiConfig c;
    c.setProduzione(m_baseUrl.toString());
    c.setTest(m_baseUrl.toString());
    c.setCaFile(m_certFile);
    for (const QString &port : sidi::SidiConfig::portInterfaces())
        c.setNamespace(port, namespaceOf(port));
    return c;
}

void SidiSimulator::writeConfig(const QString &path) const
{
    config().save(path);
}

// Injections are kept in order, and takeInjection takes the first match, so earlier injections
// win.
void SidiSimulator::inject(const SimInjection &injection)
{
    m_fixture.injections.append(injection);
}

void SidiSimulator::clearInjections()
{
    m_fixture.injections.clear();
}

// An injection with an empty operation matches every operation. A times value above zero counts
// down and is removed at zero: with times 2, the first call leaves 1 and the second removes it.
// With times zero or below, it stays for good. out receives the copy taken before the decrement.
bool SidiSimulator::takeInjection(const QString &operation, SimInjection *out)
{
    for (int i = 0; i < m_fixture.injections.size(); ++i) {
        SimInjection &inj = m_fixture.injections[i];
        if (!inj.operation.isEmpty() && inj.operation != operation)
            continue;
        *out = inj;
        if (inj.times > 0 && --inj.times == 0)
            m_fixture.injections.removeAt(i);
        return true;
    }
    return false;
}

// The sequence is incremented before anything else, so the first request is 1. Returning true
// means every request is answered here.
bool SidiSimulator::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest record;
    record.sequence = ++m_sequence;
    record.at = QDateTime::currentDateTime();
    record.method = methodName(request.method());
    record.path = request.url().path();
    record.headers = request.headers();
    record.body = request.body();
    // dispatch fills the record's user and operation through the reference before it is stored.
    const Answer answer = dispatch(record);
    m_requests.append(record);
    appendLog(record);
    // send comes after the append because deliver finds the record in m_requests by sequence to
    // set its status; otherwise the status would stay 0.
    send(socket, record.sequence, answer);
    return true;
}

// handleRequest always returns true, so this is never reached.
void SidiSimulator::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is answered by handleRequest.
}

// Each failed check returns at once, so a rejected request keeps an empty user or operation in its
// record. Answer starts out as a 200 with text/xml.
SidiSimulator::Answer SidiSimulator::dispatch(RecordedRequest &record)
{
    Answer a;
    // plain switches to text/plain; faultAnswer keeps the default text/xml and sets 500.
    auto plain = [&a](int status, const QString &text) {
        a.status = status;
        a.contentType = "text/plain; charset=utf-8";
        a.body = text.toUtf8();
    };
    auto faultAnswer = [&a](const QString &code, const QString &text) {
        a.status = 500;
        a.body = sidi::SoapEncoder::fault(code, text);
    };

    SimPortHandler *handler = nullptr;
    // Example: "/SSANWSTRS/AccessoSidiWSTrsSoapHttpPort" yields the port name
    // "AccessoSidiWSTrsSoapHttpPort".
    if (record.path.startsWith(QLatin1String(kServiceRoot))) {
        const QString portName = record.path.mid(int(qstrlen(kServiceRoot)));
        for (const auto &h : m_handlers) {
            if (h->port().portName == portName)
                handler = h.get();
        }
    }
    if (!handler) {
        plain(404, QStringLiteral("Servizio sconosciuto: %1").arg(record.path));
        return a;
    }
    // The method is checked after the port, so a GET to an unknown path gets 404 and not 405.
    if (record.method != "POST") {
        plain(405, QStringLiteral("Solo POST"));
        a.extraHeaders.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
        return a;
    }

    // Basic credentials in any Authorization line, whatever the case of its name.
    for (int i : record.indicesOf("Authorization")) {
        // Any scheme whose first letters read "basic", whatever their case, is tried; mid(5) then
        // drops those five letters, and the rest is trimmed.
        const QByteArray value = record.headers[i].second.trimmed();
        if (!value.left(6).toLower().startsWith("basic"))
            continue;
        // Invalid Base64 aborts the decoding, and the line is skipped.
        const auto decoded = QByteArray::fromBase64Encoding(value.mid(5).trimmed(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue;
        // The split is at the first colon, so "demo:a:b" gives user "demo" and password "a:b".
        const qsizetype colon = decoded.decoded.indexOf(':');
        if (colon < 0)
            continue;
        const QString user = QString::fromUtf8(decoded.decoded.left(colon));
        const QString password = QString::fromUtf8(decoded.decoded.mid(colon + 1));
        // contains is needed because value() returns an empty string for an unknown user, which
        // would match an empty password.
        if (m_fixture.users.contains(user) && m_fixture.users.value(user) == password) {
            record.user = user;
            break;
        }
    }
    // When no line matched, the answer is 401 with a Basic challenge for the realm "SIDI".
    if (record.user.isEmpty()) {
        plain(401, QStringLiteral("Credenziali SIDI mancanti o non valide"));
        a.extraHeaders.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"SIDI\"")));
        return a;
    }

    const sidi::Operation *operation = nullptr;
    QList<sidi::Value> parameters;
    try {
        // A body that is not a SOAP envelope makes the decoder throw SoapError, which becomes a
        // Client fault.
        sidi::SoapDecoder decoder(record.body);
        const sidi::XmlNode *element = decoder.bodyElement();
        for (const sidi::Operation *op : handler->operations()) {
            // For RPC/encoded ports, the body element carries the operation's name. Otherwise it
            // is the type of the first input part, or of the output part when there are no inputs.
            // When several operations match, the last one wins.
            const QString wireName = handler->port().style == sidi::Style::RpcEncoded
                                         ? op->name
                                         : op->input.value(0, op->output).type->name();
            if (element && element->name == wireName)
                operation = op;
        }
        // An unknown element, or a missing one, gives a Client fault naming the element, or an
        // empty name when there is none.
        if (!operation) {
            faultAnswer(QStringLiteral("SOAP-ENV:Client"),
                        QStringLiteral("Operazione sconosciuta: %1").arg(element ? element->name : QString()));
            return a;
        }
        // The operation name is recorded before its parameters are decoded, so a request whose
        // parameters then fail still shows it.
        record.operation = operation->name;
        parameters = decoder.parameters(*operation);
    } catch (const sidi::SoapError &e) {
        faultAnswer(QStringLiteral("SOAP-ENV:Client"), e.message());
        return a;
    }

    const QString ns = namespaceOf(handler->port().interfaceName);
    // Surrounding quotes are stripped: the header "\"x\"" compares as x. A missing header compares
    // as an empty string.
    QByteArray action = record.header("SOAPAction").trimmed();
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    if (QString::fromUtf8(action) != operation->soapAction(ns)) {
        faultAnswer(QStringLiteral("SOAP-ENV:Client"),
                    QStringLiteral("SOAPAction non valida: \"%1\" invece di \"%2\"")
                        .arg(QString::fromUtf8(action), operation->soapAction(ns)));
        return a;
    }

    // An injection is taken only once the request has passed every check, so a rejected request
    // does not use up its times.
    SimInjection injection;
    const bool injected = takeInjection(operation->name, &injection);
    if (injected) {
        switch (injection.kind) {
        // Soap faults, HTTP 500s, empty bodies and plain text return without calling the handler.
        // Slow, cut and malformed answers build a normal answer and alter its delivery or body.
        // Business answers replace the handler's result.
        case SimInjection::Kind::SoapFault:
            faultAnswer(QStringLiteral("SOAP-ENV:Server"),
                        injection.text.isEmpty() ? QStringLiteral("Errore simulato") : injection.text);
            return a;
        case SimInjection::Kind::Http500:
            a.status = 500;
            a.contentType = "text/html; charset=utf-8";
            a.body = "<html><head><title>500 Internal Server Error</title></head>"
                     "<body><h1>Internal Server Error</h1></body></html>";
            return a;
        // The answer stays a 200 with text/xml and a zero Content-Length.
        case SimInjection::Kind::EmptyBody:
            a.body.clear();
            return a;
        case SimInjection::Kind::NotXml:
            plain(200, QStringLiteral("Servizio momentaneamente non disponibile"));
            return a;
        case SimInjection::Kind::Slow:
            // A delay of zero or less makes send deliver at once.
            a.delayMs = injection.delayMs;
            break;
        case SimInjection::Kind::MalformedXml:
            break;
        case SimInjection::Kind::Cut:
            a.cut = true;
            break;
        case SimInjection::Kind::Business:
            break;
        }
    }

    try {
        // SimCall hands the handler the user and m_fixture itself. A SimFault becomes a fault
        // answer; nothing else is caught here.
        SimCall call{record.user, m_fixture};
        const sidi::Value result = injected && injection.kind == SimInjection::Kind::Business
                                       ? businessFailure(*operation, injection.text)
                                       : handler->answer(*operation, parameters, call);
        // multiReference is read on each request, so setMultiReference applies from the next
        // answer on.
        a.body = sidi::SoapEncoder::response(*operation, ns, result, m_options.multiReference);
    } catch (const SimFault &f) {
        faultAnswer(f.faultCode, f.faultString);
        return a;
    }
    // The body is cut to two thirds, for example 900 bytes to 600, before send computes
    // Content-Length, so the client gets an envelope that is complete in length but broken.
    if (injected && injection.kind == SimInjection::Kind::MalformedXml)
        a.body.truncate(a.body.size() * 2 / 3);
    return a;
}

// When the output type has "esito", the answer gets esito 0, one error E999 carrying the text and
// one message M999. Otherwise, when it has "result", that result's "errors" list holds the text.
// When neither is present, the object is left empty.
sidi::Value SidiSimulator::businessFailure(const sidi::Operation &operation, const QString &text)
{
    const QString error = text.isEmpty() ? QStringLiteral("Errore simulato") : text;
    const sidi::Type &type = *operation.output.type;
    sidi::Value out = sidi::Value::object(type);
    if (type.indexOf(u"esito") >= 0) {
        // The message type is the element of the lists' array type.
        const sidi::Type &list = *type.properties().at(type.indexOf(u"listaErrori")).type;
        auto message = [&list](const char *code, const QString &descr) {
            sidi::Value m = sidi::Value::object(*list.element());
            m.set(u"area", sidi::Value("SIM"));
            m.set(u"codice", sidi::Value(code));
            m.set(u"descr", sidi::Value(descr));
            return m;
        };
        sidi::Value errors = sidi::Value::array(list);
        errors.append(message("E999", error));
        sidi::Value messages = sidi::Value::array(list);
        messages.append(message("M999", QStringLiteral("Operazione non eseguita")));
        out.set(u"esito", sidi::Value(qint32(0)));
        out.set(u"listaErrori", errors);
        out.set(u"listaMessaggi", messages);
    } else if (type.indexOf(u"result") >= 0) {
        // Document/literal answers carry their failures as a list of texts.
        const sidi::Type &resultType = *type.properties().at(type.indexOf(u"result")).type;
        sidi::Value result = sidi::Value::object(resultType);
        const int at = resultType.indexOf(u"errors");
        if (at >= 0) {
            sidi::Value errors = sidi::Value::array(*resultType.properties().at(at).type);
            errors.append(sidi::Value(error));
            result.set(u"errors", errors);
        }
        out.set(u"result", result);
    }
    return out;
}

// The whole response is built beforehand. Content-Length always gives the full body size, so a cut
// answer of 1000 bytes announces 1000, sends 500 and closes.
void SidiSimulator::send(QTcpSocket *socket, int sequence, const Answer &answer)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
                       + reasonPhrase(answer.status) + "\r\n";
    bytes += "Content-Type: " + answer.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto &h : answer.extraHeaders)
        bytes += h.first + ": " + h.second + "\r\n";
    bytes += "\r\n" + (answer.cut ? answer.body.left(answer.body.size() / 2) : answer.body);
    // Written straight to the connection, so that a late answer needs nothing
    // of the request that is gone by then; a client that gave up has closed it.
    QPointer<QTcpSocket> target(socket);
    // deliver holds its own copy of the bytes. The QPointer becomes null if the socket is deleted,
    // so a delayed answer never writes to a socket that is gone. The status is recorded only at
    // delivery, so a slow request shows 0 until then.
    auto deliver = [this, target, bytes, sequence, status = answer.status, cut = answer.cut] {
        for (RecordedRequest &r : m_requests) {
            if (r.sequence == sequence)
                r.status = status;
        }
        // The status is recorded even when the client has already disconnected; only the write is
        // skipped.
        if (target && target->state() == QAbstractSocket::ConnectedState) {
            target->write(bytes);
            // The flush pushes the half body out before the connection is closed.
            if (cut) {
                target->flush();
                target->disconnectFromHost();
            }
        }
    };
    // The timer runs in this simulator's context, so it does not fire once the simulator is
    // destroyed.
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, this, deliver);
    else
        deliver();
}


// Nothing is logged without a log file, and a file that cannot be opened is skipped without an
// error.
void SidiSimulator::appendLog(const RecordedRequest &record) const
{
    if (m_options.logFile.isEmpty())
        return;
    QFile f(m_options.logFile);
    // The requests carry pupils' data: the log is the user's alone.
    const QFileDevice::Permissions privato = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permissions given to open apply only when the file is created; setPermissions also
    // narrows a file that already existed.
    if (!f.open(QIODevice::Append | QIODevice::Text, privato))
        return;
    f.setPermissions(privato);
    // The heading reads "=== <time> POST <path> (<operation>)"; the parentheses are empty for a
    // rejected request.
    QByteArray out = "=== " + record.at.toString(Qt::ISODateWithMs).toUtf8() + ' ' + record.method
                     + ' ' + record.path.toUtf8() + " (" + record.operation.toUtf8() + ")\n";
    for (const QString &line : record.headerLines())
        out += maskedHeaderLine(line).toUtf8() + '\n';
    // The body is logged as received, without masking, followed by a blank line.
    out += '\n' + record.body + "\n\n";
    f.write(out);
}

} // namespace sidisim
