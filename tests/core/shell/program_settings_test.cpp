#include "core/shell/program_settings.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/program_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

using namespace gestalo::core;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

std::vector<int> settingsOf(const ProgramState& state)
{
    std::vector<int> values;
    for (const ProgramSetting& setting : programSettings())
        values.push_back(state.*setting.variable);
    return values;
}

// A state whose every setting differs from its start value and stays in range.
ProgramState changedState()
{
    ProgramState state;
    state.CompressionQuality = 55;
    state.iOOA = 0;
    state.iLeftMouseDown = 0;
    state.iLeftMouseUp = 0;
    state.iRightMouseDown = 2;
    state.iRightMouseUp = 0;
    state.iMiddleMouseDown = 0;
    state.iMiddleMouseUp = -3;
    state.iMouseMove = 1;
    state.iKeyDown = 0;
    state.iKeyUp = 0;
    state.iTimerSpeed = 100;
    state.iCapturesPerEvent = 0;
    state.iCaptureJoyStick = 1;
    state.iJoyStickMove = 1;
    state.iJoyStickPrimaryButton = 0;
    state.iJoyStickSecondaryButton = 0;
    state.iJoyStickThirdButton = 1;
    state.iJoyStickForthButton = 1;
    state.iMouseImmersive = 1;
    state.iMouseFail = 1;
    state.iMouseText = 2;
    state.iMouseValid = 0;
    state.iKeyboardImmersive = 1;
    state.iKeyboardFail = 1;
    state.iKeyboardText = 2;
    state.iKeyboardValid = 0;
    state.iJoyStickImmersive = 1;
    state.iJoyStickFail = 1;
    state.iJoyStickText = 1;
    state.iJoyStickValid = 0;
    state.iCaptureScreen = 2;
    return state;
}

// A settings root with the start values, one attribute replaced or (nullopt) left out.
std::string settingsTextWith(const std::string& name, std::optional<std::string> value)
{
    std::string text = "<DefaultSettings";
    const ProgramState start;
    for (const ProgramSetting& setting : programSettings()) {
        if (setting.name != name)
            text.append(" ").append(setting.name).append("=\"").append(std::to_string(start.*setting.variable)) += '"';
        else if (value)
            text.append(" ").append(name).append("=\"").append(*value) += '"';
    }
    return text + "/>";
}

class ProgramSettingsFileTest : public testing::Test {
protected:
    ProgramSettingsFileTest()
    {
        std::random_device random;
        folder = fs::temp_directory_path() / ("gestalo_settings_" + std::to_string(random()));
        fs::create_directories(folder);
        file = defaultSettingsPath(folder);
    }
    ~ProgramSettingsFileTest() override { fs::remove_all(folder); }

    void write(const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::string read() const { return readTextFile(file, 1 << 20); }

    fs::path folder;
    fs::path file;
};

} // namespace

TEST(ProgramSettingsTest, TheShippedFileHoldsTheStartValuesInFileForm)
{
    const fs::path shipped = fs::path(GESTALO_TESTS_DIR) / "../resources/DefaultSettings.ini";
    const std::string text = readTextFile(shipped, 1 << 20);
    EXPECT_EQ(text, defaultSettingsText(ProgramState {}));

    ProgramState state = changedState();
    applyDefaultSettingsText(state, text, "DefaultSettings.ini");
    EXPECT_EQ(settingsOf(state), settingsOf(ProgramState {}));
}

TEST(ProgramSettingsTest, NewFileListsEverySettingInOrderWithCrLf)
{
    EXPECT_EQ(defaultSettingsText(changedState()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<DefaultSettings CompressionQuality=\"55\" iOOA=\"0\" iLeftMouseDown=\"0\" iLeftMouseUp=\"0\" "
        "iRightMouseDown=\"2\" iRightMouseUp=\"0\" iMiddleMouseDown=\"0\" iMiddleMouseUp=\"-3\" iMouseMove=\"1\" "
        "iKeyDown=\"0\" iKeyUp=\"0\" iTimerSpeed=\"100\" iCapturesPerEvent=\"0\" iCaptureJoyStick=\"1\" "
        "iJoyStickMove=\"1\" iJoyStickPrimaryButton=\"0\" iJoyStickSecondaryButton=\"0\" iJoyStickThirdButton=\"1\" "
        "iJoyStickForthButton=\"1\" iMouseImmersive=\"1\" iMouseFail=\"1\" iMouseText=\"2\" iMouseValid=\"0\" "
        "iKeyboardImmersive=\"1\" iKeyboardFail=\"1\" iKeyboardText=\"2\" iKeyboardValid=\"0\" "
        "iJoyStickImmersive=\"1\" iJoyStickFail=\"1\" iJoyStickText=\"1\" iJoyStickValid=\"0\" "
        "iCaptureScreen=\"2\"/>\r\n");
}

TEST_F(ProgramSettingsFileTest, SavedSettingsLoadBackUnchanged)
{
    write(defaultSettingsText(ProgramState {}));
    saveDefaultSettings(changedState(), file, FileSync::None);

    ProgramState loaded;
    loadDefaultSettings(loaded, file);
    EXPECT_EQ(settingsOf(loaded), settingsOf(changedState()));
}

TEST_F(ProgramSettingsFileTest, SavingKeepsEverythingButTheSettings)
{
    write("<?xml version=\"1.0\"?>\n"
          "<!-- kept -->\n"
          "<Settings Owner='lab 2' iOOA=\"1\" CompressionQuality=\"10\">\n"
          "\t<Note kind=\"x\">caf\xe9 &amp; more</Note>\n"
          "</Settings>\n");
    ProgramState state;
    state.iOOA = 0;
    state.iJoyStickMove = 1;
    saveDefaultSettings(state, file, FileSync::None);

    // The settings already there keep their places; the missing ones follow
    // the file order around them.
    std::string settings;
    for (const ProgramSetting& setting : programSettings()) {
        if (std::string(setting.name) == "CompressionQuality" || std::string(setting.name) == "iOOA")
            continue;
        settings.append(" ").append(setting.name).append("=\"").append(std::to_string(state.*setting.variable)) += '"';
    }
    EXPECT_EQ(read(),
        "<?xml version=\"1.0\"?>\r\n"
        "<!-- kept -->\r\n"
        "<Settings Owner=\"lab 2\" iOOA=\"0\""
            + settings
            + " CompressionQuality=\"80\">\r\n"
              "\t<Note kind=\"x\">caf\xe9 &amp; more</Note>\r\n"
              "</Settings>\r\n");

    ProgramState loaded = changedState();
    loadDefaultSettings(loaded, file);
    EXPECT_EQ(settingsOf(loaded), settingsOf(state));
}

TEST_F(ProgramSettingsFileTest, SavingUnchangedSettingsRewritesTheSameBytes)
{
    const std::string text = defaultSettingsText(changedState());
    write(text);
    saveDefaultSettings(changedState(), file, FileSync::None);
    EXPECT_EQ(read(), text);
}

TEST_F(ProgramSettingsFileTest, MissingFileIsReportedAndChangesNothing)
{
    ProgramState state = changedState();
    try {
        loadDefaultSettings(state, file);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "DefaultSettings.ini not found.");
    }
    EXPECT_EQ(settingsOf(state), settingsOf(changedState()));

    try {
        saveDefaultSettings(state, file, FileSync::None);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "DefaultSettings.ini not found. Industrial settings are applyied!");
    }
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProgramSettingsFileTest, SavingOverAFileThatIsNotXmlLeavesItAlone)
{
    const std::string broken = "<DefaultSettings iOOA=\"1\"";
    write(broken);
    try {
        saveDefaultSettings(ProgramState {}, file, FileSync::None);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("\"DefaultSettings.ini\" is not well-formed XML"));
        EXPECT_THAT(error.what(), HasSubstr("Nothing was saved."));
    }
    EXPECT_EQ(read(), broken);
}

TEST_F(ProgramSettingsFileTest, SwitchesTakeAnyIntegerAndAreWrittenBack)
{
    // "1 records, anything else does not": every integer means something.
    write(settingsTextWith("iJoyStickMove", "-7"));
    ProgramState state;
    loadDefaultSettings(state, file);
    EXPECT_EQ(state.iJoyStickMove, -7);

    saveDefaultSettings(state, file, FileSync::None);
    EXPECT_THAT(read(), HasSubstr(" iJoyStickMove=\"-7\" "));
}

struct MalformedCase {
    const char* label;
    std::string text;
    const char* message;
};

class MalformedSettingsTest : public testing::TestWithParam<MalformedCase> { };

TEST_P(MalformedSettingsTest, IsRefusedWithItsMessageAndKeepsEveryValue)
{
    ProgramState state = changedState();
    try {
        applyDefaultSettingsText(state, GetParam().text, "DefaultSettings.ini");
        FAIL() << "accepted";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
        EXPECT_THAT(error.what(), HasSubstr("The settings were not loaded."));
    }
    EXPECT_EQ(settingsOf(state), settingsOf(changedState()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedSettingsTest,
    testing::Values(MalformedCase { "empty", "", "\"DefaultSettings.ini\" is not well-formed XML" },
        MalformedCase { "unclosed", "<DefaultSettings iOOA=\"1\">", "is not well-formed XML" },
        MalformedCase { "only_a_comment", "<!-- nothing -->", "is not well-formed XML" },
        MalformedCase { "missing_first", settingsTextWith("CompressionQuality", std::nullopt),
            "\"DefaultSettings.ini\" has no CompressionQuality value." },
        // A fault in the last attribute must not leave the earlier ones applied.
        MalformedCase {
            "missing_last", settingsTextWith("iCaptureScreen", std::nullopt), "has no iCaptureScreen value." },
        MalformedCase { "word", settingsTextWith("iOOA", "two"), "iOOA=\"two\" is not an integer." },
        MalformedCase { "empty_value", settingsTextWith("iKeyUp", ""), "iKeyUp=\"\" is not an integer." },
        MalformedCase { "decimal", settingsTextWith("iTimerSpeed", "2.5"), "iTimerSpeed=\"2.5\" is not an integer." },
        MalformedCase { "blank", settingsTextWith("iMouseMove", " 1"), "iMouseMove=\" 1\" is not an integer." },
        MalformedCase { "trailing", settingsTextWith("iCaptureScreen", "1x"), "is not an integer." },
        MalformedCase { "too_big", settingsTextWith("iLeftMouseDown", "4294967296"), "is not an integer." },
        MalformedCase { "quality_zero", settingsTextWith("CompressionQuality", "0"),
            "CompressionQuality=\"0\" is out of range; it must be from 1 to 100." },
        MalformedCase { "quality_high", settingsTextWith("CompressionQuality", "101"), "from 1 to 100." },
        MalformedCase { "ooa", settingsTextWith("iOOA", "3"), "iOOA=\"3\" is out of range; it must be from 0 to 2." },
        MalformedCase { "ooa_negative", settingsTextWith("iOOA", "-1"), "from 0 to 2." },
        MalformedCase { "screen", settingsTextWith("iCaptureScreen", "3"), "iCaptureScreen=\"3\" is out of range" },
        MalformedCase { "delay", settingsTextWith("iTimerSpeed", "101"), "from 0 to 100." },
        MalformedCase { "captures", settingsTextWith("iCapturesPerEvent", "-1"), "from 0 to 100." },
        MalformedCase { "text_flag", settingsTextWith("iKeyboardText", "3"), "iKeyboardText=\"3\" is out of range" },
        MalformedCase { "valid_flag", settingsTextWith("iJoyStickValid", "2"), "from 0 to 1." }),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.label); });
