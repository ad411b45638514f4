// Hands a target (a web page, a mailto: address, a file) to the desktop to open. Opening may take
// a while, so the outcome is given later, to a function, on the event loop's thread.
#pragma once

#include <QString>
#include <functional>

// An outcome above this means a program took the target; at or below it, it is an error code of
// the launch error table (CHyperLink::LaunchErrorText).
inline constexpr int kLaunchErrorMax = 32;
inline constexpr int kLaunched = 33;
inline constexpr int kLaunchFileNotFound = 2;    // the program to run is not there
inline constexpr int kLaunchAccessDenied = 5;    // the target cannot be read
inline constexpr int kLaunchAssocInvalid = 27;   // a handler is registered, but it failed
inline constexpr int kLaunchNoAssociation = 31;  // nothing on the desktop opens it

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // done runs exactly once with the outcome; it may run before LaunchTarget returns.
    virtual void LaunchTarget(const QString& target, std::function<void(int outcome)> done) = 0;
};
