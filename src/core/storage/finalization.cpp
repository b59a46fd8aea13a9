#include "core/storage/finalization.h"

#include "core/base/error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace gestalo::core {

namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The value between the quotes of prefix + "\"" + value + "\"".
std::string quotedValue(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size() + 2)
        return {};
    return std::string(text.substr(prefix.size() + 1, text.size() - prefix.size() - 2));
}

// The number of a name a save gives an image ("0.jpg", "12.jpg"), or -1.
// Anything else in the folder is not ours to delete.
int64_t snapImageNumber(std::string_view name)
{
    constexpr std::string_view kExtension = ".jpg";
    if (name.size() <= kExtension.size() || !name.ends_with(kExtension))
        return -1;
    const std::string_view digits = name.substr(0, name.size() - kExtension.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    int64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool isPlainFileIn(int folder, const std::string& name)
{
    struct stat st { };
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

class UniqueFd {
public:
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { ::close(m_fd); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The snapshot images of the folder in number order, plain files only.
std::vector<std::string> snapImagesIn(int folder, const std::string& folderText)
{
    const int listing = ::dup(folder);
    DIR* raw = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!raw) {
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        throw Error("Cannot read the folder \"" + folderText + "\": " + std::strerror(error) + ".");
    }
    std::unique_ptr<DIR, DirCloser> dir(raw);
    std::vector<std::pair<int64_t, std::string>> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const int64_t number = snapImageNumber(name);
        if (number >= 0 && isPlainFileIn(folder, name))
            found.emplace_back(number, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& [number, name] : found)
        names.push_back(std::move(name));
    return names;
}

} // namespace

std::string finalizeSummary(size_t unused, size_t total)
{
    return std::to_string(unused) + " of " + std::to_string(total)
        + " screenshots are named by no event and will be deleted";
}

std::string finalizationRefusal(bool captureOpen, const OpenProject& project)
{
    if (!captureOpen)
        return "Open a project to finalize it!";
    if (!project.hasFolder())
        return "Save the capture as a project before finalizing it!";
    return {};
}

void RemoveDuplicates(std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(lowerCase(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keyed.erase(
        std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        keyed.end());
    names.clear();
    for (auto& [key, name] : keyed)
        names.push_back(std::move(name));
}

std::vector<std::string> GetUsedImages(const TreeNode& eventTree)
{
    std::vector<std::string> used;
    eventTree.forEachDescendant([&](const TreeNode& node, int) {
        const std::string_view text = node.text();
        if (text.starts_with("before="))
            used.push_back(quotedValue(text, "before="));
        else if (text.starts_with("after="))
            used.push_back(quotedValue(text, "after="));
    });
    RemoveDuplicates(used);
    return used;
}

FinalizeResult FinalizeProject(const ProjectPaths& paths, const TreeNode& eventTree, const ConfirmDeletion& confirm)
{
    const std::filesystem::path images = paths.imagesFolder();
    const std::string imagesText = images.string();
    // Held open for the whole run: every deletion happens in this very folder,
    // even if the path is swapped for a link while a question is open.
    const int opened = ::open(images.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw Error("The project has no images folder \"" + imagesText + "\".");
        if (error == ELOOP || error == ENOTDIR)
            throw Error("\"" + imagesText + "\" is not a folder of the project; nothing was deleted.");
        throw Error("Cannot read the folder \"" + imagesText + "\": " + std::strerror(error) + ".");
    }
    const UniqueFd folder(opened);

    std::vector<std::string> used = GetUsedImages(eventTree);
    for (std::string& name : used)
        name = lowerCase(name);

    FinalizeResult result;
    std::vector<std::string> unused;
    const std::vector<std::string> all = snapImagesIn(folder.get(), imagesText);
    result.total = all.size();
    for (const std::string& name : all) {
        if (!std::binary_search(used.begin(), used.end(), lowerCase(name)))
            unused.push_back(name);
    }
    if (unused.empty())
        return result;
    if (!confirm || !confirm(finalizeSummary(unused.size(), result.total))) {
        result.kept = std::move(unused);
        return result;
    }
    for (const std::string& name : unused) {
        const std::string path = (images / name).string();
        // The file may have changed while the question was open.
        if (!isPlainFileIn(folder.get(), name)) {
            result.failures.push_back("Cannot delete " + path + ": it is no longer a plain file.");
            continue;
        }
        if (::unlinkat(folder.get(), name.c_str(), 0) != 0) {
            result.failures.push_back("Cannot delete " + path + ": " + std::strerror(errno) + ".");
            continue;
        }
        result.deleted.push_back(name);
    }
    return result;
}

void releaseDeletedImages(BitmapList& list, const std::vector<std::string>& deleted)
{
    if (deleted.empty())
        return;
    std::vector<std::string> sorted = deleted;
    std::sort(sorted.begin(), sorted.end());
    for (TSnap& snap : list) {
        if (std::binary_search(sorted.begin(), sorted.end(), snap.FileName))
            snap.SnapShoot = SnapImage::fromJpeg({});
    }
}

} // namespace gestalo::core
