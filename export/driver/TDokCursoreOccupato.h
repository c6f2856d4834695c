#pragma once

#include <functional>

// The busy cursor for the length of a step, also when the step throws.
class CursoreOccupato
{
public:
    explicit CursoreOccupato(const std::function<void(bool)> &f) : m_f(f)
    {
        if (m_f)
            m_f(true);
    }
    ~CursoreOccupato()
    {
        if (m_f)
            m_f(false);
    }
    CursoreOccupato(const CursoreOccupato &) = delete;
    CursoreOccupato &operator=(const CursoreOccupato &) = delete;

private:
    const std::function<void(bool)> &m_f;
};
