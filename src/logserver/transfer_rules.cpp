/*
 * Parses quiet-delimited control chunks into FILE! and SIZE! messages and checks announced names
 * and sizes, holding no socket state, so the log server applies these rules to each chunk it
 * flushes.
 */
#include "logserver/transfer_rules.h"

namespace gestalo::logserver {

namespace {

constexpr std::string_view kFile = "FILE!";
constexpr std::string_view kSize = "SIZE!";

bool allDigits(std::string_view text)
{
    // An empty text is not a number, so "SIZE!" alone is never taken as a size.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

ControlMessage single(std::string_view text)
{
    if (text.starts_with(kFile))
        return { ControlMessage::Kind::File, std::string(text.substr(kFile.size())) };
    if (text.starts_with(kSize))
        return { ControlMessage::Kind::Size, std::string(text.substr(kSize.size())) };
    return { ControlMessage::Kind::Unknown, std::string(text) };
}

} // namespace

std::vector<ControlMessage> parseControlChunk(std::string_view chunk)
{
    if (chunk.empty())
        return {};
    if (chunk.starts_with(kFile)) {
        const std::size_t at = chunk.rfind(kSize);
        // Example: "FILE!a.logSIZE!12" finds SIZE! at 10 and splits into File "a.log" and Size
        // "12".
        if (at != std::string_view::npos && at >= kFile.size() && allDigits(chunk.substr(at + kSize.size())))
            return { single(chunk.substr(0, at)), single(chunk.substr(at)) };
    }
    return { single(chunk) };
}

std::optional<std::string> refusedNameReason(std::string_view name)
{
    if (name.empty())
        return "empty file name";
    if (name == "." || name == "..")
        return "not a file name";
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            return "file name has folder parts";
        // Bytes from 0x80 up pass, since c is unsigned; only ASCII control codes and DEL are
        // refused.
        if (c < 0x20 || c == 0x7f)
            return "file name has control characters";
    }
    if (name.size() > 255)
        return "file name too long";
    if (name.ends_with(kPartialSuffix))
        return "file name ends in .partial";
    return std::nullopt;
}

std::optional<std::uint64_t> parseAnnouncedSize(std::string_view text)
{
    // At most 16 digits keeps value below 10^16, so the loop cannot overflow 64 bits before the
    // 2^53 cap is applied.
    if (!allDigits(text) || text.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > (std::uint64_t { 1 } << 53))
        return std::nullopt;
    return value;
}

} // namespace gestalo::logserver
