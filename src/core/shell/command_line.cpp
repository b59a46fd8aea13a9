#include "core/shell/command_line.h"

#include "core/storage/number_text.h"

#include <iterator>
#include <optional>

namespace gestalo::core {

namespace {

StartupCommand message(std::string text)
{
    StartupCommand command;
    command.action = StartupAction::Message;
    command.message = std::move(text);
    return command;
}

StartupCommand captureCommand(const std::vector<std::string>& arguments, platform::Size screen)
{
    StartupCommand command;
    command.action = StartupAction::Capture;
    if (arguments.size() >= 2 && arguments[1] == "fullscreen") {
        command.fullScreen = true;
        command.W = screen.width;
        command.H = screen.height;
        return command;
    }
    if (arguments.size() < 5)
        return message(std::string(kNotEnoughCaptureParametersMessage));

    struct Field {
        const char* what;
        int* value;
    };
    const Field fields[] = {
        { "left edge X", &command.X },
        { "top edge Y", &command.Y },
        { "width W", &command.W },
        { "height H", &command.H },
    };
    for (size_t i = 0; i < std::size(fields); ++i) {
        const std::string& text = arguments[i + 1];
        const std::optional<int32_t> value = parseInt32(text);
        if (!value)
            return message("Cannot capture screen: the " + std::string(fields[i].what) + " \"" + text
                + "\" is not a whole number.");
        *fields[i].value = *value;
    }
    // An empty or inverted area would record nothing and confuse the area form.
    if (command.W < 1 || command.H < 1)
        return message("Cannot capture screen: the width and height must be at least 1 pixel.");
    return command;
}

} // namespace

StartupCommand parseCommandLine(const std::vector<std::string>& arguments, platform::Size screen)
{
    if (arguments.empty())
        return {};
    const std::string& keyword = arguments[0];
    if (keyword == "open" || keyword == "edit") {
        const bool edit = keyword == "edit";
        if (arguments.size() < 2 || arguments[1].empty())
            return message(
                std::string(edit ? "Cannot edit project" : "Cannot open project") + ": no project file was given.");
        if (edit && (arguments.size() < 3 || arguments[2].empty()))
            return message("Cannot edit project: no task model file was given.");
        StartupCommand command;
        command.action = edit ? StartupAction::Edit : StartupAction::Open;
        command.projectFile = arguments[1];
        if (edit)
            command.taskModelFile = arguments[2];
        return command;
    }
    if (keyword == "capture")
        return captureCommand(arguments, screen);
    return {};
}

} // namespace gestalo::core
