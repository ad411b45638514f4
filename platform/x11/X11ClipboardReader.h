// Reads the text of an X11 selection (CLIPBOARD or PRIMARY) without ever waiting for its owner,
// and tells of every change of CLIPBOARD's owner.
//
// Qt's own reader waits on the GUI thread: 5 s for a stopped owner, 10 s for one that never
// answers. This reader has a connection and windows of its own, watched by a socket notifier: a
// read sends its request and returns, and the answer is handled when it arrives, as an event of
// the loop. Nothing here ever blocks on another client. A read that gets no answer within the
// deadline ends with the empty text; so does one whose owner goes away (the change notice
// reports that at once). Only as many bytes of a text are fetched as the caller asks for,
// whatever the text's size.
//
// Every read has a requestor window of its own, destroyed when the read ends or is cancelled, so
// a late answer to an earlier read can never be taken for the answer to a later one. A read's
// whole exchange with the owner is a CX11SelectionTransfer; this class keeps the connection and
// its watch, and hands each transfer what the connection brings for it.
//
// The connection is reopened when it breaks, at the next read and by itself when changes are
// watched; a watcher is then told of the owner it finds as of a change.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;
class CX11SelectionTransfer;
struct xcb_connection_t;

class CX11ClipboardReader : public QObject {
    Q_OBJECT
public:
    enum class Selection { Clipboard, Primary };
    // The text up to its first zero byte, in UTF-8 (Latin-1 offers are converted).
    using TextHandler = std::function<void(std::string text)>;
    // Who owns CLIPBOARD: nobody, a window of this program's own GUI connection, or another
    // client, as the server says.
    enum class Owner { None, Ours, Other };
    // A change of CLIPBOARD's owner, with the new one.
    using ChangeHandler = std::function<void(Owner owner)>;

    // How long a read waits for each answer of the owner.
    static constexpr int kDeadlineMs = 200;

    // displayName as for xcb_connect; null means $DISPLAY. Nothing is opened before first use.
    explicit CX11ClipboardReader(const char* displayName = nullptr, QObject* parent = nullptr);
    ~CX11ClipboardReader() override;

    // False when the connection cannot be opened. Opens (or reopens) it.
    bool Available();

    // Starts a read of the selection's text: at most maxBytes + 1 bytes of it, so that a longer
    // text is still seen to be longer. done runs later from the event loop, never inside this
    // call, with the empty text when there is no owner, the owner refuses or does not answer in
    // time, or anything fails. Gives the read's id for Cancel.
    int Read(Selection selection, std::size_t maxBytes, TextHandler done);
    // Ends a read without calling its handler. Unknown ids are ignored.
    void Cancel(int id);

    // Tells onChange of every later change of CLIPBOARD's owner. The changes that reach this
    // connection in one turn of the event loop are reported once, for the last of them.
    void Watch(ChangeHandler onChange);

    // CLIPBOARD's owner as the server names it now. Waits on the server only, never on another
    // client.
    Owner CurrentOwner();
    bool OwnsClipboard() { return CurrentOwner() == Owner::Ours; }

private:
    struct SConnection;
    struct SRead;

    // Opens the connection with all it holds, or leaves it closed.
    bool Open();
    void Close();
    void ScheduleReopen();
    void OnReadable();
    void HandleEvent(const void* raw);
    void Finish(int id, std::string text);
    bool IsOursWindow(std::uint32_t window) const;
    Owner OwnerOf(std::uint32_t window) const;
    CX11SelectionTransfer* FindByWindow(std::uint32_t window);

    std::string m_displayName;
    bool m_hasDisplayName = false;
    std::unique_ptr<SConnection> m_conn;  // null while closed
    QTimer* m_reopenTimer = nullptr;
    bool m_openedBefore = false;
    ChangeHandler m_onChange;
    int m_nextId = 1;
    std::map<int, std::unique_ptr<SRead>> m_reads;
};
