// What may be handed to the shell as a download address: absolute https addresses of a
// strict set of characters only.
#include "net/WebAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The accepted shape is a case-insensitive https scheme, a non-empty host or a bracketed IPv6
// address, and an optional port of digits up to 65535 (65535 passes, 123456 and an empty port do
// not). The path, query and fragment may be empty. They may use letters, digits, - . _ ~ / ? # & =
// + , ; : @ [ ] and % with exactly two hex digits. A user part before the host, backslashes,
// whitespace, control bytes, non-ASCII bytes, shell punctuation and very long addresses are all
// rejected.
TEST(WebAddress, OnlyStrictAbsoluteHttpsAddressesPass) {
    const struct {
        std::string address;
        bool open;
    } cases[] = {
        {"https://quorvane.example/download/Quorvane-1.2.0.zip", true},
        {"https://127.0.0.1:18765/download", true},
        {"https://host", true},
        {"https://host/", true},
        {"https://host?x=1", true},
        {"https://host#notes", true},
        {"HTTPS://HOST.EXAMPLE/Setup.exe", true},
        {"Https://host.example/a%20b", true},
        {"https://host/a%2Fb%7e", true},
        {"https://host/r/v1.2/x_y~z?a=1&b=2+3,4;5#n:m@o[0]", true},
        {"https://[::1]:8443/x", true},
        {"https://sub-domain.example.co:65535/a/b?c=d&e=f", true},

        // Plain http: anyone on the way could swap the download.
        {"http://127.0.0.1:18765/download", false},
        {"HTTP://host.example/x.zip", false},
        // Characters a handler's command line may read as its own.
        {"https://host/x\"--flag", false},
        {"https://host/x'y", false},
        {"https://host/a|b", false},
        {"https://host/a<b", false},
        {"https://host/a>b", false},
        {"https://host/a^b", false},
        {"https://host/a`b", false},
        {"https://host/a{b}", false},
        {"https://host/a!b", false},
        {"https://host/a$b", false},
        {"https://host/a(b)", false},
        {"https://host/a*b", false},
        {"https://host/%", false},
        {"https://host/%4", false},
        {"https://host/%zz", false},
        {"", false},
        {"https:", false},
        {"https:/", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://./", false},
        {"https://host:/", false},
        {"https://host:port/", false},
        {"https://host:123456/", false},
        {"https://[::1/", false},
        {"https://[]/", false},
        {"https://[::1]x/", false},
        {"https:host/x", false},
        {"https:\\\\host\\x.exe", false},
        {"https://host\\..\\x.exe", false},
        {"https://trusted.example@evil.example/x.exe", false},
        {" https://host/", false},
        {"https://host/ ", false},
        {"\thttps://host/", false},
        {"https://host/a b", false},
        {"https://host/\r\nx", false},
        {"https://h\xC3\xB6st/", false},
        {"ftp://host/x.exe", false},
        {"file:///C:/x.exe", false},
        {"file://server/share/x.exe", false},
        {"C:\\x.exe", false},
        {"C:/x.exe", false},
        {"\\\\server\\share\\x.exe", false},
        {"//server/share/x.exe", false},
        {"x.exe", false},
        {"downloads/x.exe", false},
        {"/download/x.exe", false},
        {"javascript:alert(1)", false},
        {"ms-settings:", false},
        {"shell:startup", false},
        {"calc", false},
        {std::string("https://host/\0.exe", 18), false},
        {"https://host/" + std::string(3000, 'a'), false},
    };
    // The address is quoted in the failure message so that leading or trailing spaces show. The
    // NUL case is built with an explicit length, so the check sees the bytes after the NUL instead
    // of a string cut short.
    for (const auto& c : cases) EXPECT_EQ(Core::IsWebAddress(c.address), c.open) << '"' << c.address << '"';
}

} // namespace
