#pragma once

#include <QString>

#include <stdexcept>

// The outcome of a member of an in-process object. Objects never let an
// exception cross the plugin boundary: a failure comes back as a result that
// carries its text, and the caller turns it into an error with OleCheck.
struct TObjResult
{
    bool Failed = false;
    QString Description;

    static TObjResult Ok() { return {}; }
    static TObjResult Error(const QString &text) { return {true, text}; }
    bool Succeeded() const { return !Failed; }
};

// Throws std::runtime_error with the object's text when the member failed.
inline void OleCheck(const TObjResult &result)
{
    if (result.Failed)
        throw std::runtime_error(result.Description.toUtf8().toStdString());
}
