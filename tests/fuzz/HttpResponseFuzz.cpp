// What a server sends back, as any bytes: the response head and a chunked body are read
// without crashing, without reading past the input and without growing beyond it.
#include "FuzzSupport.h"

#include "net/HttpMessage.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    const std::size_t headEnd = received.find("\r\n\r\n");
    const std::string_view head = received.substr(0, headEnd);
    const std::string_view rest = headEnd == std::string_view::npos ? received : received.substr(headEnd + 4);

    if (const auto parsed = Core::ParseResponseHead(head)) {
        Fuzz::Require(parsed->statusCode <= 999, "a status of three digits");
        const bool noBody =
            parsed->statusCode < 200 || parsed->statusCode == 204 || parsed->statusCode == 304;
        Fuzz::Require(parsed->noBody == noBody, "1xx, 204 and 304 carry no body");
    }
    Fuzz::Require(Core::Dechunk(rest).body.size() <= rest.size(),
                  "a decoded body is never larger than its chunks");
    return 0;
}
