// Addresses as any bytes: the request's address split and the shell's web-address test
// never crash, and what they accept has the shape they promise.
#include "FuzzSupport.h"

#include "net/HttpMessage.h"
#include "net/WebAddress.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

// The same bytes go separately through the shell's web-address test and through the request's
// address split. Each accepted result is then checked for its promised shape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);

    if (Core::IsWebAddress(address)) {
        Fuzz::Require(address.size() <= Core::kMaxWebAddressLength, "a web address is not too long");
        std::string scheme(address.substr(0, 8));
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Fuzz::Require(scheme == "https://", "an https address");
        // Each byte must be printable ASCII above space, and none may be a backslash or one of the
        // listed characters.
        for (const char c : address)
            Fuzz::Require(c > ' ' && c < 0x7F && c != '\\' && std::string_view("\"'|<>^`{}!$()*").find(c) ==
                                                                   std::string_view::npos,
                          "the strict set of characters");
        const std::size_t start = address.find("://") + 3;
        const std::string_view authority = address.substr(start, address.find_first_of("/?#", start) - start);
        Fuzz::Require(authority.find('@') == std::string_view::npos, "no user-info to disguise the host");
    }
    if (const auto parts = Core::SplitUrl(address)) {
        Fuzz::Require(!parts->host.empty(), "a split address has a host");
        const unsigned long port = std::stoul(parts->port);
        // Printing the parsed port again rejects leading zeros: "080" parses to 80 but prints
        // "80".
        Fuzz::Require(port >= 1 && port <= 65535 && std::to_string(port) == parts->port,
                      "a port of 1 to 65535");
        Fuzz::Require(!parts->target.empty() && parts->target.front() == '/', "a target starts with '/'");
    }
    return 0;
}
