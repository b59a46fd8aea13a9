#pragma once

// Small task-model trees written as indented text, and the header every
// writer test uses.

#include "core/editor/task_model_save.h"
#include "core/storage/tree_text.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::testing_support {

// Two blanks per level stand for the TABs of the tree-text form.
inline std::unique_ptr<core::TreeNode> treeFrom(std::string_view indented)
{
    std::string text;
    bool lineStart = true;
    for (size_t i = 0; i < indented.size(); ++i) {
        if (lineStart && indented.substr(i, 2) == "  ") {
            text += '\t';
            ++i;
            continue;
        }
        lineStart = indented[i] == '\n';
        text += indented[i];
    }
    return core::parseTreeText(text, "test");
}

inline core::TaskModelHeader testHeader()
{
    core::TaskModelHeader header;
    header.LabelID = "c1";
    header.LabelName = "Shop";
    header.LabelDescription = "desc";
    header.LabelCaptureArea = "x=\"0\" y=\"0\" w=\"800\" h=\"600\"";
    header.LabelResolution = "resw=\"1920\" resh=\"1080\"";
    header.XMLScreenDiagonal = 22.0;
    header.ActiveTaskModelpath = "/models/shop.usi";
    header.simulationHeader = "<simulation id=\"c1\" name=\"Shop\"  x=\"0\" y=\"0\" w=\"800\" h=\"600\" "
                              "description=\"desc\" resw=\"1920\" resh=\"1080\">";
    return header;
}

inline const std::string kTaskModelHeaderLine = "<taskmodel id=\"c1\" name=\"Shop\" description=\"desc\" x=\"0\" "
                                                "y=\"0\" w=\"800\" h=\"600\" resw=\"1920\" resh=\"1080\" diag=\"22\" "
                                                "path=\"shop.usi\" >";
inline const std::string kScenarioHeaderLine = "<scenario id=\"c1\" name=\"Shop\" description=\"desc\" x=\"0\" "
                                               "y=\"0\" w=\"800\" h=\"600\" resw=\"1920\" resh=\"1080\" diag=\"22\" "
                                               "path=\"shop.usi\" >";

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Empty when the text is well-formed, otherwise pugixml's reason.
inline std::string xmlProblem(const std::string& text)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_string(text.c_str());
    return result ? std::string() : std::string(result.description()) + " at offset " + std::to_string(result.offset);
}

} // namespace gestalo::testing_support
