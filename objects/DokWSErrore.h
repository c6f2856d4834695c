#pragma once

#include <QString>

#include <stdexcept>

// A failure of the gateway object: creation (program missing, not ready in
// time, ended at start) or a call (the server's error text, or the connection
// lost). what() is the Italian text in UTF-8.
class DokWSErrore : public std::runtime_error
{
public:
    explicit DokWSErrore(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
    QString messaggio() const { return QString::fromUtf8(what()); }
};
