// Whether the desktop has a tray host of one protocol, and word when one comes or goes. The tray
// icon is handed the watches it needs, so that it knows nothing of how each protocol's hosts
// are found.
#pragma once

#include <functional>

class ITrayHostWatch {
public:
    virtual ~ITrayHostWatch() = default;

    // Starts watching; nothing is asked of the desktop before. onChange runs from the event loop
    // each time a host appears (true) or goes away (false). Called once.
    virtual void Start(std::function<void(bool present)> onChange) = 0;
    // Whether a host is there now.
    virtual bool HostPresent() = 0;
};
