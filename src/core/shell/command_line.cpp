#include "core/shell/command_line.h"

#include "core/base/number_text.h"
#include "core/capture/event_records.h"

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
    for (size_t i = 0; i < std::size(fields); ++i) {
        const bool origin = i < 2;
        const int value = *fields[i].value;
        // The area form and the pointer confinement only work on the screen;
        // an empty area would record nothing.
        if (origin ? value >= 0 : value >= 1)
            continue;
        return message("Cannot capture screen: the " + std::string(fields[i].what) + " \"" + arguments[i + 1]
            + (origin ? "\" is off the screen, which starts at 0." : "\" must be at least 1 pixel."));
    }
    const int64_t right = int64_t { command.X } + command.W;
    const int64_t bottom = int64_t { command.Y } + command.H;
    if (screen.width > 0 && right > screen.width)
        return message("Cannot capture screen: the right edge X + W = " + decimal(right)
            + " is off the screen, which is " + decimal(screen.width) + " pixels wide.");
    if (screen.height > 0 && bottom > screen.height)
        return message("Cannot capture screen: the bottom edge Y + H = " + decimal(bottom)
            + " is off the screen, which is " + decimal(screen.height) + " pixels high.");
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
    StartupCommand none;
    none.message = "gestalo-gui: \"" + keyword + "\" is not a command (open, edit, capture); nothing is started.";
    return none;
}

std::optional<std::string> informationRequest(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    if (arguments[0] == "--version")
        return std::string(kVersionText) + "\n";
    if (arguments[0] != "--help")
        return std::nullopt;
    return "Usage: gestalo-gui [COMMAND]\n"
           "Records how a person operates a graphical program and annotates the recording.\n"
           "\n"
           "Commands, carried out about a second after start-up:\n"
           "  open PROJECT.xml          open a saved project\n"
           "  edit PROJECT.xml MODEL    open a project and load the task model MODEL into it\n"
           "  capture fullscreen        record the whole screen\n"
           "  capture X Y W H           record the area at X, Y (left, top) of W x H pixels;\n"
           "                            it must lie on the screen\n"
           "Keywords are case-sensitive. Any other first argument starts the program without a command.\n"
           "\n"
           "Answered at once, without a window:\n"
           "  recover                   list the recordings that were interrupted, one journal a line\n"
           "  recover JOURNAL FOLDER    write the interrupted recording JOURNAL as the project FOLDER\n"
           "  --help                    print this help and exit\n"
           "  --version                 print the version and exit\n";
}

} // namespace gestalo::core
