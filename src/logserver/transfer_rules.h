#pragma once

// What the log server accepts on its control connection, kept free of
// sockets so that the rules can be tested on their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::logserver {

struct ControlMessage {
    enum class Kind { File, Size, Unknown };
    Kind kind = Kind::Unknown;
    std::string value; // the text after "FILE!" or "SIZE!"; the whole text for Unknown
};

// The client marks message ends only by pausing, so one quiet-delimited chunk
// is normally one message. A chunk that holds both ("FILE!a.logSIZE!12",
// when the pause was lost) is split at its last "SIZE!" when digits alone
// follow it.
std::vector<ControlMessage> parseControlChunk(std::string_view chunk);

// Why a received file name may not be stored, or nothing when it may: only
// bare names that stay inside the target folder are taken.
std::optional<std::string> refusedNameReason(std::string_view name);

// The announced size: decimal digits only, at most 2^53.
std::optional<std::uint64_t> parseAnnouncedSize(std::string_view text);

// A transfer still short of its size is kept under this name.
inline constexpr std::string_view kPartialSuffix = ".partial";

} // namespace gestalo::logserver
