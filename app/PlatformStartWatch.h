// Qt ends the process with a core dump when its platform can't start: no X server at the
// display, or none of the screen asked for. A watch held while the application object is made
// holds back what Qt says meanwhile. If Qt gives up there, `explain` may tell the reason in the
// program's own words, and the program then ends with status 1; if it doesn't, or Qt starts,
// what was held goes out as it would have.
#pragma once

#include <functional>

class CPlatformStartWatch {
public:
    // `explain` runs only when Qt gives up; true when it has told the reason.
    explicit CPlatformStartWatch(std::function<bool()> explain);
    ~CPlatformStartWatch();
    CPlatformStartWatch(const CPlatformStartWatch&) = delete;
    CPlatformStartWatch& operator=(const CPlatformStartWatch&) = delete;

    // Qt has started: the watch lets go, and what it held goes out.
    void End();
};
