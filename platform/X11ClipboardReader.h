// Reads the text of the X11 CLIPBOARD selection from another client without ever waiting long.
//
// Qt's own reader waits 5 s for a stopped owner and 10 s for one that never answers, on the GUI
// thread. This reader talks to the server over a connection and a small unmapped window of its
// own, gives every read a total deadline, and fetches only as many bytes of a text as its caller
// asks for, whatever the text's size.
//
// It must not be used while this process owns the selection itself: the request would go to our
// own GUI thread, which is blocked right here and cannot answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct xcb_connection_t;

class CX11ClipboardReader {
public:
    // Total time one read may take, from the request to the last reply.
    static constexpr int kDeadlineMs = 200;

    // What a read found: the first bytes of the text (from at most the bytes asked for, cut at
    // the first zero byte) and the text's length. The length is exact up to the first zero byte
    // when the prefix holds the whole text; for a longer text it is the full size, since a zero
    // byte beyond the prefix is not looked for. For a text sent in increments none of its bytes are
    // fetched and the length is kUnknownLength: such a text exceeds the server's request size, far
    // longer than any colour value.
    struct SReading {
        static constexpr std::uint64_t kUnknownLength = UINT64_MAX;
        std::string prefix;
        std::uint64_t length = 0;
    };

    // displayName as for xcb_connect; null means $DISPLAY. Nothing is opened before the first read.
    explicit CX11ClipboardReader(const char* displayName = nullptr);
    ~CX11ClipboardReader();
    CX11ClipboardReader(const CX11ClipboardReader&) = delete;
    CX11ClipboardReader& operator=(const CX11ClipboardReader&) = delete;

    // False when the connection could not be opened or has broken; the caller then has to read
    // some other way. Opens the connection on first use.
    bool Available();

    // Fetches at most prefixBytes bytes of the text (rounded up to whole 32-bit units, which is
    // what the server counts in). An empty reading when there is no owner, the owner refuses
    // text, does not answer within the deadline, or anything fails.
    SReading Read(std::size_t prefixBytes);

    // The text up to its first zero byte; of a longer text than maxBytes, its first maxBytes + 1
    // bytes only, so that it is still seen to be longer without the rest being fetched. A text
    // sent in increments, far longer than anything asked for, gives the empty text.
    std::string ReadText(std::size_t maxBytes);

private:
    bool Open();
    void Close();
    bool RequestTimestamp(std::uint32_t& time, long long deadline);
    bool Convert(std::uint32_t target, std::uint32_t time, long long deadline, bool& refused);
    SReading FetchProperty(std::uint32_t target, std::size_t prefixBytes, long long deadline);
    void SkipIncrementalPieces(long long deadline);
    void DropPendingEvents();

    std::string m_displayName;
    bool m_bHasDisplayName = false;
    bool m_bTriedOpen = false;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_atomClipboard = 0;
    std::uint32_t m_atomUtf8 = 0;
    std::uint32_t m_atomIncr = 0;
    std::uint32_t m_atomProperty = 0;
    std::uint32_t m_atomTimestamp = 0;
};
