// The window's hints on X11, written over Qt's connection; nothing without one (offscreen).
#pragma once

#include "platform/WindowHints.h"

class CX11WindowHints : public IWindowHints {
public:
    void MapNormal(QWindow* window) override;
};
