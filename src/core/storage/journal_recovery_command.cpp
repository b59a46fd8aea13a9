#include "core/storage/journal_recovery_command.h"

#include "core/base/error.h"
#include "core/storage/journal_recovery.h"
#include "core/storage/project_paths.h"

namespace gestalo::core {

namespace fs = std::filesystem;

std::optional<int> runRecoverCommand(const std::vector<std::string>& arguments, const fs::path& root,
    const fs::path& systemProfile, std::ostream& out, std::ostream& err)
{
    if (arguments.empty() || arguments[0] != "recover")
        return std::nullopt;
    if (arguments.size() == 1) {
        for (const fs::path& journal : interruptedJournals(root))
            out << journal.string() << '\n';
        return 0;
    }
    if (arguments.size() != 3) {
        err << "Usage: gestalo-gui recover [JOURNAL FOLDER]\n";
        return 2;
    }
    try {
        const ProjectPaths paths = ProjectPaths::forChosenPath(arguments[2]);
        std::error_code ec;
        // A script must not replace a saved project by mistake.
        if (fs::exists(paths.xmlFile(), ec))
            throw Error("\"" + paths.xmlFile().string() + "\" exists already; choose another folder.");
        const SaveOutcome outcome = recoverToProject(arguments[1], arguments[2], systemProfile);
        out << outcome.message << '\n';
        return 0;
    } catch (const Error& e) {
        err << e.what() << '\n';
        return 1;
    }
}

} // namespace gestalo::core
