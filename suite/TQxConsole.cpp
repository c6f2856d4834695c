/*
 * Writes batch mode's output for the operator to a stream, reads secrets from a file or the
 * controlling terminal, and filters the framework's log messages. TQxProgressLine tracks whether a
 * redrawn progress line is open. Status, Message and the destructor close that line with a newline
 * before anything else is written, so a final count is never left unterminated. On plain output it
 * remembers the last text and printed count to thin out progress lines.
 */
#include "TQxConsole.h"

#include "TQxArresto.h"

#include <FileFidati.h>

#include <QFile>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

TQxProgressLine::TQxProgressLine(std::FILE *out)
    : m_out(out), m_terminal(::isatty(::fileno(out)) == 1)
{
}

TQxProgressLine::~TQxProgressLine()
{
    Finish();
}

void TQxProgressLine::Write(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

void TQxProgressLine::Finish()
{
    if (m_open) {
        Write(QStringLiteral("\n"));
        m_open = false;
    }
}

void TQxProgressLine::Status(const QString &text)
{
    Finish();
    Write(text + QLatin1Char('\n'));
    m_lastText = text;
    // -1 makes the next Progress of this status print even on plain output.
    m_lastPrinted = -1;
}

void TQxProgressLine::Progress(const QString &text, qint64 n, qint64 total)
{
    const QString counter = total > 0 ? QStringLiteral("%1/%2").arg(n).arg(total) : QString::number(n);
    if (m_terminal) {
        // A carriage return plus the erase-to-end-of-line sequence overwrite the previous count on
        // the same line, which stays open until Finish.
        Write(QStringLiteral("\r\x1b[K%1 %2").arg(text, counter));
        m_open = true;
        return;
    }
    // Plain output: the first count of a status, then one line per thousand.
    if (text != m_lastText || m_lastPrinted < 0 || n / 1000 != m_lastPrinted / 1000) {
        Write(QStringLiteral("%1 %2\n").arg(text, counter));
        m_lastText = text;
        m_lastPrinted = n;
    }
}

void TQxProgressLine::Message(const QString &line)
{
    Finish();
    QString text = line;
    // CR LF and a lone CR both become LF, so a multi-line text such as an SQL error's
    // "\r\nDettaglio" prints as separate lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Write(text + QLatin1Char('\n'));
}

namespace TQxSecrets {

QString ReadFirstLine(const QString &path)
{
    // The operator named the file: a warning only.
    sidi::AvvisaSeNonFidato(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossibile leggere il file della password %1: %2")
                                     .arg(path, file.errorString()).toStdString());
    // The read is capped at 64 KiB, so a file without line ends cannot make it read without bound.
    QByteArray line = file.readLine(64 * 1024);
    // Strips any mix of trailing CR and LF, so a file saved with CR LF line ends gives the same
    // password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString ReadFromTerminal(const QString &prompt)
{
    // The controlling terminal is used rather than stdin, so the prompt works even when stdin and
    // stderr are redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(QStringLiteral("Nessun terminale da cui leggere la password: "
                                                "indicare un file con la password.").toStdString());
    const QByteArray p = prompt.toLocal8Bit();
    (void)!::write(fd, p.constData(), size_t(p.size()));
    termios old{};
    // Echo is turned off only when the descriptor really is a terminal. The saved settings are
    // restored after the loop, however it ends.
    const bool tty = ::tcgetattr(fd, &old) == 0;
    if (tty) {
        termios silent = old;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &silent);
    }
    QByteArray line;
    char c;
    // poll() returns on a signal even where read() would be restarted, so that
    // Ctrl+C at the prompt stops the program (with the echo back on).
    pollfd attesa{fd, POLLIN, 0};
    // The loop also ends on a poll error other than EINTR, a failed read, end of input or a
    // newline. Characters read so far are kept.
    while (!TQxArresto::Richiesto()) {
        if (::poll(&attesa, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (::read(fd, &c, 1) != 1 || c == '\n')
            break;
        line.append(c);
    }
    if (tty)
        ::tcsetattr(fd, TCSAFLUSH, &old);
    (void)!::write(fd, "\n", 1);
    ::close(fd);
    // Called after the terminal is restored and closed, so a stop during the prompt throws only
    // once the echo is back.
    TQxArresto::Controlla();
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace TQxSecrets

namespace TQxQtMessages {

void KeepOffStderr()
{
    // The value 1 leaves the framework's default handler in place, so every message reaches
    // stderr.
    if (qEnvironmentVariableIntValue("SIDILINK_QT_MESSAGES") == 1)
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Only critical and fatal messages are written; debug, information and warning messages
        // are dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            const QByteArray b = text.toLocal8Bit() + '\n';
            std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        }
    });
}

} // namespace TQxQtMessages
