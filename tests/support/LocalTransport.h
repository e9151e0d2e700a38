#pragma once
// The product's endpoints are fixed at build time; tests reach a local server instead by
// wrapping the real request function so that each URL's scheme and host are swapped for
// http://127.0.0.1:<port>, path and query kept.
#include "net/HttpClient.h"

#include <cstdint>
#include <string>

namespace TestNet {

std::wstring RebaseUrl(const std::wstring& url, uint16_t port);
// HttpClient::Request over RebaseUrl.
Core::HttpRequestFn LocalTransport(uint16_t port);

} // namespace TestNet
