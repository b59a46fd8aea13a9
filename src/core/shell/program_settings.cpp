#include "core/shell/program_settings.h"

#include "core/base/error.h"
#include "core/base/number_text.h"
#include "core/base/program_state.h"
#include "core/base/xml_text.h"

#include <pugixml.hpp>

#include <array>
#include <climits>

namespace gestalo::core {

namespace {

constexpr int kAny = INT_MIN;
constexpr int kAnyMax = INT_MAX;

// The window's controls bound the ranges: item indexes of its lists, the
// up-down limits of the delay and the captures, the quality slider.
const std::array<ProgramSetting, 32> kSettings { {
    { "CompressionQuality", &ProgramState::CompressionQuality, 1, 100 },
    { "iOOA", &ProgramState::iOOA, 0, 2 },
    { "iLeftMouseDown", &ProgramState::iLeftMouseDown, kAny, kAnyMax },
    { "iLeftMouseUp", &ProgramState::iLeftMouseUp, kAny, kAnyMax },
    { "iRightMouseDown", &ProgramState::iRightMouseDown, kAny, kAnyMax },
    { "iRightMouseUp", &ProgramState::iRightMouseUp, kAny, kAnyMax },
    { "iMiddleMouseDown", &ProgramState::iMiddleMouseDown, kAny, kAnyMax },
    { "iMiddleMouseUp", &ProgramState::iMiddleMouseUp, kAny, kAnyMax },
    { "iMouseMove", &ProgramState::iMouseMove, kAny, kAnyMax },
    { "iKeyDown", &ProgramState::iKeyDown, kAny, kAnyMax },
    { "iKeyUp", &ProgramState::iKeyUp, kAny, kAnyMax },
    { "iTimerSpeed", &ProgramState::iTimerSpeed, 0, 100 },
    { "iCapturesPerEvent", &ProgramState::iCapturesPerEvent, 0, 100 },
    { "iCaptureJoyStick", &ProgramState::iCaptureJoyStick, kAny, kAnyMax },
    { "iJoyStickMove", &ProgramState::iJoyStickMove, kAny, kAnyMax },
    { "iJoyStickPrimaryButton", &ProgramState::iJoyStickPrimaryButton, kAny, kAnyMax },
    { "iJoyStickSecondaryButton", &ProgramState::iJoyStickSecondaryButton, kAny, kAnyMax },
    { "iJoyStickThirdButton", &ProgramState::iJoyStickThirdButton, kAny, kAnyMax },
    { "iJoyStickForthButton", &ProgramState::iJoyStickForthButton, kAny, kAnyMax },
    { "iMouseImmersive", &ProgramState::iMouseImmersive, 0, 1 },
    { "iMouseFail", &ProgramState::iMouseFail, 0, 1 },
    { "iMouseText", &ProgramState::iMouseText, 0, 2 },
    { "iMouseValid", &ProgramState::iMouseValid, 0, 1 },
    { "iKeyboardImmersive", &ProgramState::iKeyboardImmersive, 0, 1 },
    { "iKeyboardFail", &ProgramState::iKeyboardFail, 0, 1 },
    { "iKeyboardText", &ProgramState::iKeyboardText, 0, 2 },
    { "iKeyboardValid", &ProgramState::iKeyboardValid, 0, 1 },
    { "iJoyStickImmersive", &ProgramState::iJoyStickImmersive, 0, 1 },
    { "iJoyStickFail", &ProgramState::iJoyStickFail, 0, 1 },
    { "iJoyStickText", &ProgramState::iJoyStickText, 0, 2 },
    { "iJoyStickValid", &ProgramState::iJoyStickValid, 0, 1 },
    { "iCaptureScreen", &ProgramState::iCaptureScreen, 0, 2 },
} };

// Far above any settings file; a huge file is refused rather than read.
constexpr size_t kMaxSettingsFileBytes = size_t { 4 } << 20;

const char* const kNotLoaded = " The settings were not loaded.";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

class StringWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

std::span<const ProgramSetting> programSettings() { return kSettings; }

std::filesystem::path defaultSettingsPath(const std::filesystem::path& programFolder)
{
    return programFolder / kDefaultSettingsFileName;
}

void applyDefaultSettingsText(ProgramState& state, std::string_view text, const std::string& sourceName)
{
    pugi::xml_document document;
    try {
        parseXmlText(document, text, sourceName);
    } catch (const Error& error) {
        throw Error(error.what() + std::string(kNotLoaded));
    }
    const pugi::xml_node root = document.document_element();

    // Everything is checked before anything is stored, so a bad value
    // never leaves half the settings from the file in force.
    ProgramState read = state;
    for (const ProgramSetting& setting : kSettings) {
        const std::optional<std::string_view> value = attributeText(root, setting.name);
        if (!value)
            throw Error(quoted(sourceName) + " has no " + setting.name + " value." + kNotLoaded);
        const std::optional<int32_t> number = parseInt32(*value);
        if (!number)
            throw Error(quoted(sourceName) + ": " + setting.name + "=" + quoted(std::string(*value))
                + " is not an integer." + kNotLoaded);
        if (*number < setting.minimum || *number > setting.maximum)
            throw Error(quoted(sourceName) + ": " + setting.name + "=" + quoted(std::string(*value))
                + " is out of range; it must be from " + std::to_string(setting.minimum) + " to "
                + std::to_string(setting.maximum) + "." + kNotLoaded);
        read.*setting.variable = *number;
    }
    for (const ProgramSetting& setting : kSettings)
        state.*setting.variable = read.*setting.variable;
}

void loadDefaultSettings(ProgramState& state, const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw Error(kSettingsNotFoundAtLoad);
    const std::string text = readTextFile(file, kMaxSettingsFileBytes);
    applyDefaultSettingsText(state, text, file.filename().string());
}

std::string updatedDefaultSettingsText(std::string_view text, const ProgramState& state, const std::string& sourceName)
{
    // The plain parse gives the operator the same message as loading does.
    pugi::xml_document document;
    try {
        parseXmlText(document, text, sourceName);
    } catch (const Error& error) {
        throw Error(error.what() + std::string(" Nothing was saved."));
    }

    // Parse again keeping comments, declarations and layout whitespace, so
    // that writing back changes nothing but the settings.
    constexpr unsigned kKeepAll = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi
        | pugi::parse_doctype | pugi::parse_ws_pcdata;
    document.reset();
    if (!document.load_buffer(text.data(), text.size(), kKeepAll, pugi::encoding_utf8))
        throw Error(quoted(sourceName) + " could not be read. Nothing was saved.");

    pugi::xml_node root = document.document_element();
    pugi::xml_attribute previous;
    for (const ProgramSetting& setting : kSettings) {
        pugi::xml_attribute attribute = root.attribute(setting.name);
        // A missing setting goes where the file order puts it.
        if (!attribute)
            attribute
                = previous ? root.insert_attribute_after(setting.name, previous) : root.prepend_attribute(setting.name);
        attribute.set_value(std::to_string(state.*setting.variable).c_str());
        previous = attribute;
    }

    // Top-level nodes one to a line; inside the root the file keeps its own layout.
    StringWriter writer;
    for (const pugi::xml_node& node : document.children()) {
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        writer.text += '\n';
    }
    return withCrLf(writer.text);
}

void saveDefaultSettings(const ProgramState& state, const std::filesystem::path& file, FileSync sync)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw Error(kSettingsNotFoundAtSave);
    const std::string text = readTextFile(file, kMaxSettingsFileBytes);
    writeFileAtomically(file, updatedDefaultSettingsText(text, state, file.filename().string()), sync);
}

std::string defaultSettingsText(const ProgramState& state)
{
    return updatedDefaultSettingsText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DefaultSettings/>\n", state, kDefaultSettingsFileName);
}

} // namespace gestalo::core
