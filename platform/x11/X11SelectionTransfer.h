// One read of a selection's text, from the request to its last byte: a requestor window of its
// own, the conversion (UTF8_STRING, then STRING for an owner of Latin-1 text only), the property
// the owner writes, a text sent in pieces (INCR), a deadline for every answer, and the limit of
// the bytes kept. Its window goes with it, so a late answer to a superseded read finds nobody.
//
// The transfer neither reads its connection nor waits on it: the connection's reader hands it
// the events of its window and has it poll for the one reply it may await. It ends exactly once,
// through onEnd, as the very last thing it does; onEnd may destroy it.
#pragma once

#include <xcb/xcb.h>

#include <QTimer>
#include <cstddef>
#include <functional>
#include <string>

// What every transfer on one connection shares.
struct SX11TransferContext {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;  // the requestor windows' parent
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;  // where owners are asked to put the text
    int deadlineMs = 0;                   // how long each answer of the owner is waited for
};

class CX11SelectionTransfer {
public:
    // The text up to its first zero byte and at most wanted bytes of it, in UTF-8; empty when
    // the owner refuses, does not answer in time, or anything fails.
    using EndHandler = std::function<void(std::string text)>;

    // Sends the request at once, dated time (owners refuse requests older than their ownership).
    // Never ends inside the constructor.
    CX11SelectionTransfer(const SX11TransferContext& context, xcb_atom_t selection,
                          xcb_timestamp_t time, std::size_t wanted, EndHandler onEnd);
    // Destroys the window and lets go of an awaited reply; the connection must still be open,
    // broken or not.
    ~CX11SelectionTransfer();
    CX11SelectionTransfer(const CX11SelectionTransfer&) = delete;
    CX11SelectionTransfer& operator=(const CX11SelectionTransfer&) = delete;

    xcb_window_t Window() const { return m_window; }
    void OnSelectionNotify(const xcb_selection_notify_event_t& notify);
    void OnPropertyNotify(const xcb_property_notify_event_t& notify);
    bool AwaitsReply() const { return m_awaitingReply; }
    // Takes the awaited reply if it has come; true when it has (the transfer may have ended).
    bool PollReply();

private:
    enum class Step { Converting, Fetching, Incremental };

    void Convert(xcb_atom_t target);
    void Fetch(std::size_t wantedBytes);
    void FetchPiece();
    void HandleReply(const xcb_get_property_reply_t& reply);
    void End(std::string text);

    SX11TransferContext m_context;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_target = XCB_ATOM_NONE;
    xcb_timestamp_t m_time = 0;
    std::size_t m_wanted = 0;
    Step m_step = Step::Converting;
    bool m_awaitingReply = false;
    unsigned int m_sequence = 0;
    // A piece announced while the reply about the previous one was still on its way.
    bool m_pieceWaiting = false;
    bool m_complete = false;  // a zero byte or wanted bytes seen: nothing more to keep
    std::string m_text;
    QTimer m_deadline;
    EndHandler m_onEnd;
};
