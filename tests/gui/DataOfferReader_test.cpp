// The reader of Wayland offers, driven without a compositor: the test is the offering client,
// holding the write end of each pipe the reader hands out.
#include "platform/wayland/DataOfferReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The default offer of Start(): one accepted type, so that tests about bytes don't depend on how a
// type is chosen.
const std::vector<std::string> kText = {"text/plain;charset=utf-8"};

// An offering client: what it was asked for, and its end of the pipe.
struct SClient {
    std::string type;
    int fd = -1;
    int asked = 0;
    ~SClient() { Close(); }
    // Can be called again: the destructor runs it after a test's own Close(), and -1 keeps it from
    // closing a number that another pipe may have by then.
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    // False once the reader has closed its end.
    bool Write(std::string_view bytes) const {
        // With SIGPIPE ignored, writing to a pipe without a reader returns -1, which never equals
        // the size. A partial write is false too.
        return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The handler holds a pointer to this client, so the client must outlive its use.
    CDataOfferReader::Receive Receive() {
        return [this](const std::string& mimeType, int writeFd) {
            ++asked;
            type = mimeType;
            // The client needs a descriptor of its own: a pipe reports its end only once every
            // copy of the write end is closed, so this copy decides when that happens.
            fd = dup(writeFd);
        };
    }
};

class DataOfferReaderTest : public ::testing::Test {
protected:
    // By default the signal would kill the test process as soon as a client writes to a pipe the
    // reader has closed.
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    // Starts a read, whose end Result() waits for.
    void Start(SClient& client, const std::vector<std::string>& types = kText,
               std::size_t maxBytes = 7) {
        // Tests start several reads on one fixture; an old answer must not pass for the new one.
        m_text.reset();
        m_inside = true;
        m_reader.Read(types, maxBytes, client.Receive(), [this](std::string text) {
            EXPECT_FALSE(m_inside) << "answered inside the call";
            m_text = std::move(text);
            m_loop.quit();
        });
        m_inside = false;
    }
    // The text the read ended with; a bound far above the deadline only catches a read that
    // never ends.
    std::string Result() {
        // Quitting a loop that isn't running has no effect, so an answer that is already there
        // must skip exec(), or the wait would last the full bound.
        if (!m_text) {
            QTimer bound;
            bound.setSingleShot(true);
            QObject::connect(&bound, &QTimer::timeout, &m_loop, &QEventLoop::quit);
            bound.start(5000);
            m_loop.exec();
        }
        EXPECT_TRUE(m_text) << "the read never ended";
        return m_text.value_or("(none)");
    }

    CDataOfferReader m_reader;
    QEventLoop m_loop;
    std::optional<std::string> m_text;
    bool m_inside = false;
};

TEST_F(DataOfferReaderTest, GivesTheTextUpToItsFirstZeroAndOneByteMoreThanAskedOfALongOne) {
    // A long text yields maxBytes + 1 bytes: 7 gives "#ABCDEF" and one space, 20 gives those 7
    // characters and 14 spaces, 21 in all. The s suffix keeps what follows a zero byte in the
    // literal.
    const struct {
        const char* what;
        std::string written;
        bool closes;
        std::size_t maxBytes;
        std::string text;
    } cases[] = {
        {"a colour", "#12ab34", true, 7, "#12ab34"},
        {"a colour and a line break", "#12ab34\n", true, 7, "#12ab34\n"},
        {"nothing", "", true, 7, ""},
        {"a zero byte early", "ab\0cdefgh"s, true, 7, "ab"},
        {"a zero byte, and the client never closes", "#ABCDEF\0 more"s, false, 7, "#ABCDEF"},
        {"a long text, and the client never closes", "#ABCDEF" + std::string(50'000, ' '), false, 7,
         "#ABCDEF "},
        {"the same, asked for more", "#ABCDEF" + std::string(50'000, ' '), false, 20,
         "#ABCDEF" + std::string(14, ' ')},
        {"UTF-8", "caf\xc3\xa9!", true, 7, "caf\xc3\xa9!"},
    };
    for (const auto& c : cases) {
        SClient client;
        Start(client, kText, c.maxBytes);
        ASSERT_EQ(client.asked, 1) << c.what;
        // A pipe takes 64 KiB before its writer would wait.
        ASSERT_TRUE(client.Write(c.written)) << c.what;
        // Left open, the pipe has no end to report, so only the zero byte or the byte count can
        // complete the text.
        if (c.closes) client.Close();
        EXPECT_EQ(Result(), c.text) << c.what;
    }
}

TEST_F(DataOfferReaderTest, AClientThatNeverWritesOrNeverClosesEndsTheReadEmptyAtTheDeadline) {
    // The colour's 7 bytes hold no zero and stay below the 8 that would end the read, so it runs
    // to the deadline and the partial text is dropped.
    const struct {
        const char* what;
        std::string written;
    } cases[] = {
        {"never writes", ""},
        {"writes a colour and never closes", "#12ab34"},
    };
    for (const auto& c : cases) {
        SClient client;
        Start(client);
        ASSERT_TRUE(client.Write(c.written)) << c.what;
        EXPECT_EQ(Result(), "") << c.what;
        EXPECT_FALSE(client.Write("x")) << c.what << ": the reader still holds its end";
    }
}

TEST_F(DataOfferReaderTest, ReadsTheMostExactTextTypeAndNothingOfAnOfferWithoutText) {
    // The order within an offer doesn't matter: UTF8_STRING wins from second place, and text/plain
    // beats a STRING listed before it. The type is asked for in the offer's own spelling.
    const struct {
        std::vector<std::string> offered;
        std::string asked;  // empty: nothing is asked of the client
    } cases[] = {
        {{"text/html", "STRING", "text/plain", "TEXT", "text/plain;charset=utf-8", "UTF8_STRING"},
         "text/plain;charset=utf-8"},
        {{"text/plain;charset=UTF-8"}, "text/plain;charset=UTF-8"},
        {{"TEXT", "UTF8_STRING", "text/plain"}, "UTF8_STRING"},
        {{"STRING", "text/plain"}, "text/plain"},
        {{"image/png", "text/html", "application/x-colour"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SClient client;
        Start(client, c.offered);
        EXPECT_EQ(client.type, c.asked);
        EXPECT_EQ(client.asked, c.asked.empty() ? 0 : 1);
        if (!c.asked.empty()) {
            client.Write("#445566");
            client.Close();
        }
        // An offer without text is still answered, with an empty string and from the event loop.
        EXPECT_EQ(Result(), c.asked.empty() ? "" : "#445566");
    }
}

TEST_F(DataOfferReaderTest, ANewerOfferSupersedesTheReadInFlightAndCancelEndsOneUntold) {
    SClient first;
    bool firstTold = false;
    m_reader.Read(kText, 7, first.Receive(), [&](const std::string&) { firstTold = true; });
    SClient second;
    Start(second);
    // Checked before the loop runs: starting the second read must itself close the first pipe.
    EXPECT_FALSE(first.Write("#111111")) << "the superseded read still holds its end";
    second.Write("#222222");
    second.Close();
    EXPECT_EQ(Result(), "#222222");
    // Checked only after Result() ran the loop, which gave a late answer its chance to arrive.
    EXPECT_FALSE(firstTold);

    // Even a read whose end was already posted (an offer without text) stays untold.
    for (const std::vector<std::string>& types : {kText, std::vector<std::string>{"image/png"}}) {
        SClient cancelled;
        bool told = false;
        m_reader.Read(types, 7, cancelled.Receive(), [&](const std::string&) { told = true; });
        m_reader.Cancel();
        EXPECT_FALSE(m_reader.Reading());
        SClient next;
        // This read also runs the loop, so an end posted before Cancel() would be delivered here
        // and set told.
        Start(next);
        next.Write("#333333");
        next.Close();
        EXPECT_EQ(Result(), "#333333");
        EXPECT_FALSE(told);
    }
}

}  // namespace
