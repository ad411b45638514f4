// What every part of the harness shares: its names for an environment and a window, and the
// small helpers that belong to no class.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace e2e {

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& p);

using namespace std::chrono_literals;
using Env = std::map<std::string, std::string>;
using WindowId = unsigned long;

// The test process's PATH, or the usual system folders when it has none: what the harness
// searches for the programs it starts and hands on to them.
std::string SearchPath();

// A new folder under TMPDIR (or /tmp), named prefix and a unique tail; throws when it cannot
// be made.
std::filesystem::path MakeTempDir(const std::string& prefix);

// Polls pred until it holds or the timeout passes; gives pred's last answer.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s,
               std::chrono::milliseconds interval = 20ms);

// wev prints each configure of its window, its states on the next line: whether the latest in
// log says the window is the active one.
bool WevWindowActivated(const std::string& log);

// Whether another client can have the keyboard of the X display now (taken and released at
// once): no grab holds it, such as a pick's, or one that went with its connection.
bool KeyboardIsFree(const std::string& display);

// The colour in the middle of r, or an invalid colour if r is outside the image.
QColor ColourAt(const QImage& image, const QRect& r);

}  // namespace e2e
