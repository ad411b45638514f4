// Hands a target (a web page, a mailto: address, a file) to the desktop to open. Opening may take
// a while, so the outcome is given later, to a function, on the event loop's thread.
#pragma once

#include <QString>
#include <functional>

// An outcome above this means a program took the target; at or below it, it is an error code,
// told to the user by its text below.
inline constexpr int kLaunchErrorMax = 32;
inline constexpr int kLaunched = 33;
inline constexpr int kLaunchFileNotFound = 2;    // the program to run is not there
inline constexpr int kLaunchAccessDenied = 5;    // the target cannot be read
inline constexpr int kLaunchAssocInvalid = 27;   // a handler is registered, but it failed
inline constexpr int kLaunchNoAssociation = 31;  // nothing on the desktop opens it

// The launch error table: what each error code tells the user, in UTF-8. It holds more codes
// than a launcher here answers; a code it does not hold is an unknown error.
struct SLaunchErrorText {
    int code;
    const char* text;
};
// clang-format off
inline constexpr SLaunchErrorText kLaunchErrorTexts[] = {
    {0,                    "The operating system is out\nof memory or resources."},
    {kLaunchFileNotFound,  "The specified file was not found."},
    {3,                    "The specified path was not found."},
    {kLaunchAccessDenied,  "The operating system denied\naccess to the specified file."},
    {8,                    "There was not enough memory to complete the operation."},
    {11,                   "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26,                   "A sharing violation occurred. "},
    {kLaunchAssocInvalid,  "The filename association is\nincomplete or invalid."},
    {28,                   "The DDE transaction could not\n"
                           "be completed because the request timed out."},
    {29,                   "The DDE transaction failed."},
    {30,                   "The DDE transaction could not\n"
                           "be completed because other DDE transactions\n"
                           "were being processed."},
    {kLaunchNoAssociation, "There is no application associated\n"
                           "with the given filename extension."},
    {32,                   "The specified dynamic-link library was not found."},
};
// clang-format on

// The text of an error code, for the user.
inline QString DescribeLaunchError(int code) {
    for (const SLaunchErrorText& e : kLaunchErrorTexts) {
        if (e.code == code) return QString::fromUtf8(e.text);
    }
    return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
}

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // done runs exactly once with the outcome; it may run before LaunchTarget returns.
    virtual void LaunchTarget(const QString& target, std::function<void(int outcome)> done) = 0;
};
