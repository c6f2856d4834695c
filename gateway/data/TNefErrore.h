#pragma once

#include <QString>

#include <stdexcept>

// A failure of a gateway call: what() is the Italian text the caller receives
// (UTF-8) as the error of its call.
class TNefErrore : public std::runtime_error
{
public:
    explicit TNefErrore(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
};
