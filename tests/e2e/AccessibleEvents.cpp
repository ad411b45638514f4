/*
 * Runs the python reader as a background client that writes events to its output file, one JSON
 * object per line after a "ready" line. Start launches it and must succeed before the action under
 * test, or early events are missed; Received parses the file anew.
 */
#include "e2e/AccessibleEvents.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "e2e/ChildProcess.h"
#include "e2e/XServer.h"

namespace e2e {

bool AccessibleEvents::Start() {
    m_listener = &m_x.StartClient(
        {"/usr/bin/python3", TINTPOST_ATSPI_READER, "listen", std::to_string(m_pid)},
        "atspi-events");
    return m_listener->WaitUntilReady(
        [&] { return ReadFile(m_listener->OutputFile()).starts_with("ready\n"); }, 10s);
}

std::vector<AccessibleEvent> AccessibleEvents::Received() const {
    std::vector<AccessibleEvent> events;
    if (!m_listener) return events;
    std::istringstream lines(ReadFile(m_listener->OutputFile()));
    // Each call reads from the top, so the result holds all events since Start, not just new ones.
    // A half-written last line turns up in a later call.
    for (std::string line; std::getline(lines, line);) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (!doc.isObject()) continue;  // "ready", or a line not all written yet
        const QJsonObject o = doc.object();
        const auto utf8 = [&](const char* key) {
            return o[QLatin1String(key)].toString().toStdString();
        };
        events.push_back({utf8("type"), utf8("role"), utf8("name"), utf8("data")});
    }
    return events;
}

}  // namespace e2e
