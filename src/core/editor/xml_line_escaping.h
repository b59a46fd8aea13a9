#pragma once

// The task model, scenario and processed simulation files are assembled
// line by line from node texts. Those texts hold raw values (the task model
// reader decodes references; the operator may type any description), so
// every piece is made safe here before it is written: otherwise a single
// "<" or "&" would leave a file that no reader accepts.

#include <optional>
#include <string>
#include <string_view>

namespace gestalo::core {

// An attribute child's text, name="value" with a raw value, as an attribute
// ready for a start tag: the value fully escaped, a missing closing quote
// supplied. nullopt when the text does not start with a name and "=\"".
std::optional<std::string> attributeFromText(std::string_view text);

// Text between elements: "&", "<" and the ">" of "]]>" escaped.
std::string characterData(std::string_view text);
// The same for a stored line that may hold references already: those stay.
std::string storedCharacterData(std::string_view line);

enum class TagEnd {
    // "<name …/>"
    Empty,
    // "<name …>", the start of an element closed later
    Start,
};

// A stored element line (a mapped event, which projects saved by earlier
// versions hold joined from raw attribute texts, or the simulation header)
// with its attribute values made safe. Texts that are already well-formed
// come back unchanged, references included, so the repair can run on every
// save. nullopt when the line is no tag of that kind.
std::optional<std::string> wellFormedTagLine(std::string_view line, TagEnd end);

// A run of name="value" pairs (such as x="0" y="0" w="10" h="10") made safe
// in the same way; text that is not such a pair is dropped.
std::string wellFormedAttributeList(std::string_view text);

// The element name at the start of a tag line ("<name …"), empty when none.
std::string_view tagName(std::string_view line);

} // namespace gestalo::core
