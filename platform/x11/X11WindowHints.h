// The window's hints on X11, written over Qt's connection; nothing without one (offscreen).
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowHints.h"

class CX11WindowHints : public IWindowHints {
public:
    void MapNormal(QWindow* window) override;
    void Activate(QWindow* window, const std::string& token) override;

    // The time in a startup notification id ("..._TIME<number>"), or 0 when it names none.
    static std::uint32_t TimeOfStartupId(const std::string& id);
    // The startup notification message that ends the sequence of that id.
    static std::string RemoveMessage(const std::string& id);
};
