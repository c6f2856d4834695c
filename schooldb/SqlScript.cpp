/*
 * Splits a SQL script into statements and runs them one by one. splitSqlScript reads the text
 * once. It drops comments, keeps quoted text whole and cuts at the current terminator. A SET TERM
 * statement changes that terminator and is not returned. runSqlScript executes the resulting list
 * in order on one connection and stops at the first statement the database rejects.
 */
#include "SqlScript.h"

#include "Fail.h"
#include "TQxErroreSql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace schooldb {

namespace {

// The new terminator when the statement is a SET TERM line, else empty.
QString setTermArgument(const QString &statement)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = setTerm.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    // Example: "SET TERM ^ ;" ends at ";" as "SET TERM ^", which switches to ^, so a procedure
    // body with inner semicolons ends only at ^, and "SET TERM ; ^" switches back.
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();

    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const QString newTerminator = setTermArgument(statement);
        if (!newTerminator.isEmpty())
            terminator = newTerminator;
        else
            statements << statement;
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            // A comment becomes one space so the words on either side do not join; the newline
            // itself stays and is read next.
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                fail(QStringLiteral("Script SQL non valido: commento non chiuso."));
            i = end + 2;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside the text stands for the quote itself.
            qsizetype j = i + 1;
            for (;;) {
                j = script.indexOf(c, j);
                if (j < 0)
                    fail(QStringLiteral("Script SQL non valido: testo tra apici non chiuso."));
                // Example: in 'it''s' the pair '' is skipped and the scan goes on to the final
                // quote, so a terminator inside quotes never ends a statement.
                if (j + 1 < n && script.at(j + 1) == c)
                    j += 2;
                else
                    break;
            }
            current += script.mid(i, j + 1 - i);
            i = j + 1;
        } else if (script.mid(i, terminator.size()) == terminator) {
            i += terminator.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    // Text after the last terminator still counts as a statement.
    finish();
    return statements;
}

void runSqlScript(QSqlDatabase &db, const QString &script)
{
    const QStringList statements = splitSqlScript(script);
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        // Each statement gets a fresh query; nothing already run is undone here when a later one
        // fails.
        if (!query.exec(statement))
            fail(TQxErroreSql::Testo(
                QStringLiteral("Errore nello script SQL, nell'istruzione \"%1\"").arg(statement.left(80).simplified()),
                query.lastError()));
    }
}

} // namespace schooldb
