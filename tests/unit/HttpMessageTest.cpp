// The native transport's parsing, apart from its sockets: addresses, response heads and
// chunked bodies, including the inputs the fuzzers (tests/fuzz) turned up.
#include "net/HttpMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpMessage, SplitsAddressesIntoHostPortAndTarget) {
    const struct {
        const char* url;
        bool split;
        bool secure;
        const char* host;
        const char* port;
        const char* target;
    } cases[] = {
        {"http://127.0.0.1:8080/a/b?c#d", true, false, "127.0.0.1", "8080", "/a/b?c#d"},
        {"HTTPS://Example.com", true, true, "Example.com", "443", "/"},
        {"http://host?q=1", true, false, "host", "80", "/?q=1"},
        {"http://[::1]:81/x", true, false, "::1", "81", "/x"},
        {"http://user:pw@host:0080/", true, false, "host", "80", "/"}, // user-info dropped, zeros too
        {"http://host:/x", true, false, "host", "80", "/x"},           // an empty port is the default
        {"http://host:0/", false, false, "", "", ""},
        {"http://host:65536/", false, false, "", "", ""},
        {"http://host:123456/", false, false, "", "", ""},
        {"http://host:8o/", false, false, "", "", ""},
        {"http://[::1/", false, false, "", "", ""},
        {"http://[::1]x/", false, false, "", "", ""},
        {"http://", false, false, "", "", ""},
        {"http:///x", false, false, "", "", ""},
        {"ftp://host/", false, false, "", "", ""},
        {"host/x", false, false, "", "", ""},
        {"", false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = Core::SplitUrl(c.url);
        ASSERT_EQ(parts.has_value(), c.split);
        if (!parts)
            continue;
        EXPECT_EQ(parts->secure, c.secure);
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->target, c.target);
    }
}

TEST(HttpMessage, ReadsTheStatusLineAndTheHeadersThatShapeTheBody) {
    const std::optional<std::size_t> none;
    const struct {
        const char* head;
        bool read;
        std::uint32_t status;
        bool noBody;
        bool chunked;
        std::optional<std::size_t> length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12", true, 200, false, false, 12},
        {"HTTP/1.1 200\r\ncontent-length:\t7\r\nX: y", true, 200, false, false, 7},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", true, 200, false, true, none},
        {"HTTP/1.0 404 Not Found", true, 404, false, false, none},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 5", true, 204, true, false, 5},
        {"HTTP/1.1 304 Not Modified", true, 304, true, false, none},
        {"HTTP/1.1 101 Switching", true, 101, true, false, none},
        {"HTTP/1.1 200 OK\r\nContent-Length: nothing", true, 200, false, false, none},
        // A length no body could have saturates instead of wrapping around.
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999", true, 200, false, false, SIZE_MAX},
        {"HTTP/1.1 2x0 OK", false, 0, false, false, none},
        {"HTTP/1.1 20", false, 0, false, false, none},
        {"HTTP/1.1\r\nX: 200 OK", false, 0, false, false,
         none}, // the status lies in the first line or nowhere
        {"HTTPS/1.1 200 OK", false, 0, false, false, none},
        {"", false, 0, false, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const auto head = Core::ParseResponseHead(c.head);
        ASSERT_EQ(head.has_value(), c.read);
        if (!head)
            continue;
        EXPECT_EQ(head->statusCode, c.status);
        EXPECT_EQ(head->noBody, c.noBody);
        EXPECT_EQ(head->chunked, c.chunked);
        EXPECT_EQ(head->contentLength, c.length);
    }
}

// A chunked body is complete only with its last chunk; whatever ends before it (the
// connection closed, the framing broke) is not an answer, though what arrived is decoded.
TEST(HttpMessage, DecodesAChunkedBodyAndTellsWhetherItEnded) {
    const struct {
        std::string raw;
        std::string body;
        bool complete;
    } cases[] = {
        {"5\r\nhello\r\n6;name=value\r\n world\r\n0\r\n\r\n", "hello world", true},
        {"A\r\n0123456789\r\n0\r\n\r\n", "0123456789", true},
        {"0\r\n\r\n", "", true},
        {"3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n", "abc", true},
        {"3\r\nabc\r\n0\r\n", "abc", true}, // the last chunk; the blank line after it is not awaited
        // Ended early: before the last chunk.
        {"5\r\nhel", "hel", false},
        {"5\r\nhello", "hello", false},
        {"5\r\nhello\r\n", "hello", false},
        {"5\r\nhello\r\n0", "hello", false},
        {"", "", false},
        // Broken framing.
        {"3\r\nabc\r\nzz\r\nq\r\n", "abc", false},
        {"3\r\nabcXY0\r\n\r\n", "abc", false}, // no CR LF after the data
        // Sizes near the top of size_t wrapped the position around before: the loop then
        // appended the same bytes again and again.
        {"fffffffffffffffe\r\nabcd\r\n", "abcd\r\n", false},
        {"ffffffffffffffff\r\nabcd", "abcd", false},
        {"123456789abcdef0123456789\r\nxy", "xy", false},
        // Found by the fuzzer: strtoul read "-7" as 2^64 - 7 and the loop ran out of memory.
        {"-7h\r\nabc\r\n", "", false},
        {"+5\r\nhello\r\n", "", false},
    };
    for (const auto& c : cases) {
        const Core::DechunkedBody decoded = Core::Dechunk(c.raw);
        EXPECT_EQ(decoded.body, c.body) << c.raw;
        EXPECT_EQ(decoded.complete, c.complete) << c.raw;
    }
}

} // namespace
