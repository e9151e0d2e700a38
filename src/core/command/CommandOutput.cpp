#include "core/command/CommandOutput.h"

#include <cstdint>

namespace Core {

namespace {

const char* LookAlike(std::uint32_t code) {
    switch (code) {
    case 0x00B7: // middle dot, the separator of the toast lines
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2212: // minus sign
        return "-";
    case 0x00B5: // micro sign
    case 0x03BC: // Greek mu
        return "u";
    case 0x00A0: return " ";
    case 0x00D7: return "x";
    case 0x2018:
    case 0x2019: return "'";
    case 0x201C:
    case 0x201D: return "\"";
    case 0x2026: return "...";
    default: return "?";
    }
}

} // namespace

std::string AsciiOutput(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The sequence's length from its lead byte; a stray continuation byte, a lead byte
        // of no valid sequence, or a cut sequence is one malformed byte.
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4                               ? 4
                                                                                                : 0;
        std::uint32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool whole = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) whole = false;
            else code = (code << 6) | (next & 0x3F);
        }
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        out += LookAlike(code);
        i += length;
    }
    return out;
}

} // namespace Core
