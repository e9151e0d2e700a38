/*
 * Checks how a Location value is resolved against the address that answered, and what the scheme
 * and status helpers report. ResolveRedirect keeps any scheme the Location names, drops fragments,
 * and returns nullopt for empty or overlong values, values with spaces or control characters, and
 * bases without a scheme and host. SchemeOf lowercases a leading scheme, and IsRedirectStatus
 * accepts only 301, 302, 303, 307 and 308.
 */
#include "net/HttpRedirect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Where a Location leads, resolved against the address that answered; the client then
// follows it only when the scheme stays the same (HttpLimitsTest).
namespace {

// Keeps at most 60 characters and turns anything outside space to tilde into '?', so the CR LF,
// tab and DEL cases and the 8193-character case print as one short, readable failure line.
std::string Shown(const std::wstring& text) {
    std::string shown;
    for (const wchar_t c : text.substr(0, 60)) shown += c >= L' ' && c < 127 ? static_cast<char>(c) : '?';
    return shown;
}

TEST(HttpRedirect, LocationsResolveAgainstTheAnsweringAddress) {
    // The base has a port, a query and a fragment, so each case shows what survives: a
    // path-relative Location keeps the directory /v1/, a query-only one keeps the path, and a
    // fragment-only one keeps the query but loses every fragment.
    const std::wstring base = L"https://api.example.com:8443/v1/feedback?x=1#top";
    const struct {
        std::wstring location;
        std::optional<std::wstring> resolved;
    } cases[] = {
        {L"https://other.example.com/y", L"https://other.example.com/y"},
        {L"HTTP://other.example.com/y#frag", L"HTTP://other.example.com/y"},
        {L"ftp://files.example.com/x", L"ftp://files.example.com/x"},
        {L"javascript:alert(1)", L"javascript:alert(1)"},
        {L"//cdn.example.com/z", L"https://cdn.example.com/z"},
        {L"/v2/feedback", L"https://api.example.com:8443/v2/feedback"},
        {L"retry?n=2", L"https://api.example.com:8443/v1/retry?n=2"},
        {L"?page=2", L"https://api.example.com:8443/v1/feedback?page=2"},
        {L"#only", L"https://api.example.com:8443/v1/feedback?x=1"},
        {L"", std::nullopt},
        {L"/with space", std::nullopt},
        {L"/tab\there", std::nullopt},
        {L"/line\r\nSet-Cookie: x", std::nullopt},
        {L"/del\x7f", std::nullopt},
        {std::wstring(8193, L'a'), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Core::ResolveRedirect(base, c.location), c.resolved) << Shown(c.location);
    }
    // A base without scheme and host has nothing to resolve against.
    for (const wchar_t* bad : {L"", L"api.example.com/x", L"https://", L"https:///x", L"mailto:a@b"})
        EXPECT_EQ(Core::ResolveRedirect(bad, L"/y"), std::nullopt);
    // Without a path the root is the directory.
    EXPECT_EQ(Core::ResolveRedirect(L"http://127.0.0.1:9", L"next"), L"http://127.0.0.1:9/next");
    EXPECT_EQ(Core::ResolveRedirect(L"http://127.0.0.1:9", L"?q"), L"http://127.0.0.1:9/?q");
}

TEST(HttpRedirect, SchemesCompareWithoutCaseAndOnlyRedirectStatusesCount) {
    EXPECT_EQ(Core::SchemeOf(L"HtTpS://x/"), L"https");
    EXPECT_EQ(Core::SchemeOf(L"/relative"), L"");
    EXPECT_EQ(Core::SchemeOf(L"1http://x"), L"");
    for (const uint32_t status : {301u, 302u, 303u, 307u, 308u}) EXPECT_TRUE(Core::IsRedirectStatus(status));
    for (const uint32_t status : {0u, 200u, 300u, 304u, 305u, 306u, 309u, 404u})
        EXPECT_FALSE(Core::IsRedirectStatus(status));
}

} // namespace
